// The one-time set-up hook: starts the backend and, 3 seconds later, sends window "main" to it.
#pragma once

#include "app/app_state.hpp"
#include "app/resource_path.hpp"
#include "core/app_handle.hpp"

namespace talmir::app {

// The script that moves the window to the backend's page.
inline constexpr const char* kBackendRedirectScript = "window.location.href = 'http://localhost:5003'";

// Places the start-up launch on the task pool and schedules the redirect of window "main" on the main
// loop 3 seconds from now; returns at once. `state` and `resources` must outlive the launch task.
void setup_hook(AppHandle& app, AppState& state, const ResourceLocator& resources);

}  // namespace talmir::app
