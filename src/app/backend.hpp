// Starting and stopping the backend server (python3 rivadovevez_app.py).
#pragma once

#include <string>

#include "app/app_state.hpp"
#include "app/resource_path.hpp"
#include "core/result.hpp"
#include "core/window_event.hpp"

namespace talmir::app {

// Starts the backend as a child of the shell (same working directory, environment, standard streams
// and process group) and holds it in `state`. Blocks about 2 seconds: the start succeeds with
// "Flask server started" when the child is still running then, or was stopped by the shell meanwhile;
// a child that ended by itself makes it fail. Other failure texts: "Failed to resolve resource path",
// "Failed to start Flask server: <os error text>".
Result<std::string> start_flask_server(AppState& state, const ResourceLocator& resources);

// The start-up launch: runs start_flask_server and writes one line with the outcome, on standard
// output ("Flask server started successfully") or standard error ("Failed to start Flask server: ...").
void launch_backend_at_startup(AppState& state, const ResourceLocator& resources);

// Sends SIGKILL to every held backend, newest first, and reaps each. Takes the lock of
// `backend_process` (not async-signal-safe: call it from the main loop, not from a signal handler).
void kill_backends(AppState& state);

// The window-event listener: a close request kills every held backend; other events are ignored.
void on_window_event(AppState& state, const WindowEvent& event);

// A wait status as text: "exit status: N", or "signal: N (SIGNAME)" with " (core dumped)" when it did.
std::string describe_wait_status(int status);

}  // namespace talmir::app
