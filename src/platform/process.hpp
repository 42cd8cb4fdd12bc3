// Process-wide set-up that comes before everything else, and the termination signals.
#pragma once

#include <functional>

namespace talmir::platform {

// Opens "/dev/null" in place of each standard stream that is not open, and ignores SIGPIPE so a
// write to a pipe whose reader has gone fails instead of ending the process.
void prepare_standard_streams();

// Calls `on_signal` on the main loop when SIGTERM, SIGINT or SIGHUP arrives, then ends the process
// as that signal asks (status 128 + the signal number).
void on_termination_signals(std::function<void(int signal)> on_signal);

// Ends the process with status 0 once the event loop is over; no exit handlers run.
[[noreturn]] void exit_success();

}  // namespace talmir::platform
