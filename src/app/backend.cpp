/*
 * Starts the python3 backend as a direct child and stops every started child on window close. A
 * start resolves the script, spawns under the BackendProcesses lock with default signal settings,
 * sleeps two seconds outside the lock, then asks finish_hold whether the child already ended.
 * Stopping takes all handles out of the shared state, so a start still sleeping then finds its pid
 * gone and reports success.
 */
#include "app/backend.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "core/console.hpp"
#include "core/os_error.hpp"

extern char** environ;

namespace talmir::app {

namespace {

constexpr const char* kScriptName = "rivadovevez_app.py";

// Sleeps the whole duration, resuming after interruptions by signals.
void sleep_fully(time_t seconds) {
  timespec remaining{seconds, 0};
  // nanosleep writes the time left into `remaining`, so each retry after EINTR sleeps only the
  // rest; any other error ends the wait early.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

// Spawn attributes that give the child the default signal set-up: the shell ignores SIGPIPE and its
// threads may block signals, neither of which the backend should inherit.
class DefaultSignals {
 public:
  DefaultSignals() {
    posix_spawnattr_init(&attr_);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~DefaultSignals() { posix_spawnattr_destroy(&attr_); }
  DefaultSignals(const DefaultSignals&) = delete;
  DefaultSignals& operator=(const DefaultSignals&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

}  // namespace

std::string describe_wait_status(int status) {
  if (WIFEXITED(status)) return "exit status: " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    std::string text = "signal: " + std::to_string(sig);
    // sigabbrev_np gives the name without its prefix, so a child killed by SIGKILL reads "signal:
    // 9 (SIGKILL)"; it is null for numbers with no name.
    if (const char* abbrev = sigabbrev_np(sig)) text += std::string(" (SIG") + abbrev + ")";
    if (WCOREDUMP(status)) text += " (core dumped)";
    return text;
  }
  return "wait status: " + std::to_string(status);
}

Result<std::string> start_flask_server(AppState& state, const ResourceLocator& resources) {
  const std::optional<std::filesystem::path> script = resources.resolve(kScriptName);
  if (!script) return Error{"Failed to resolve resource path"};

  const std::string script_path = script->string();
  std::string program = "python3";
  // posix_spawnp takes non-const char pointers, hence the mutable copy of the program name; both
  // strings must outlive the spawn.
  char* argv[] = {program.data(), const_cast<char*>(script_path.c_str()), nullptr};
  DefaultSignals attr;
  int spawn_error = 0;
  const std::optional<pid_t> pid = state.backend_process.spawn_and_register([&]() -> std::optional<pid_t> {
    pid_t child = 0;
    // posix_spawnp returns the error number itself rather than setting errno; it is kept for the
    // failure text.
    spawn_error = posix_spawnp(&child, "python3", nullptr, attr.get(), argv, environ);
    if (spawn_error != 0) return std::nullopt;
    return child;
  });
  if (!pid) return Error{"Failed to start Flask server: " + os_error_text(spawn_error)};

  // The lock is free during the hold, so a close request is never held up by a start.
  sleep_fully(2);

  // nullopt here means the child is still running or was already taken by kill_backends; both
  // count as success.
  if (std::optional<int> status = state.backend_process.finish_hold(*pid))
    return Error{"Flask server exited during start-up: " + describe_wait_status(*status)};
  return std::string("Flask server started");
}

void launch_backend_at_startup(AppState& state, const ResourceLocator& resources) {
  Result<std::string> outcome = start_flask_server(state, resources);
  if (outcome)
    write_line(STDOUT_FILENO, "Flask server started successfully");
  else
    write_line(STDERR_FILENO, "Failed to start Flask server: " + outcome.error());
}

void kill_backends(AppState& state) {
  std::vector<ChildHandle> children = state.backend_process.take_all();
  // Every child gets its signal before the first blocking wait, so one slow exit does not delay
  // killing the rest.
  for (auto it = children.rbegin(); it != children.rend(); ++it) it->kill();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    int status = 0;
    while (waitpid(it->pid(), &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void on_window_event(AppState& state, const WindowEvent& event) {
  if (event.kind == WindowEventKind::CloseRequested) kill_backends(state);
}

}  // namespace talmir::app
