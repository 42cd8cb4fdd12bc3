/*
 * Tests the Flask back-end start against a fake python3 on PATH that records its arguments and
 * then sleeps or exits. They check what start_flask_server returns and which child ids AppState
 * holds. They also check how kill_backends and window events end those children, and which texts
 * describe_wait_status gives for raw wait statuses.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/backend.hpp"

namespace talmir::app {
namespace {

namespace fs = std::filesystem;

// Signal 0 only probes; ESRCH means no process with that pid is left, not even a zombie.
bool process_gone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

// A temp dir with bin/python3 (a shell script standing in for the interpreter), PATH pointing at bin,
// and a locator whose resource directory is <dir>/target/release.
class AppBackendStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid in the name keeps test processes running at the same time apart.
    dir_ = fs::temp_directory_path() / ("talmir-app-backend-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "bin");
    if (const char* path = std::getenv("PATH")) saved_path_ = path;
    // PATH holds only the fake's directory, so looking up python3 finds the fake or nothing.
    setenv("PATH", (dir_ / "bin").c_str(), 1);
  }
  void TearDown() override {
    kill_backends(state_);
    if (saved_path_) setenv("PATH", saved_path_->c_str(), 1);
    fs::remove_all(dir_);
  }

  // The fake interpreter records its arguments in <dir>/bin/args, then runs `body`.
  void fake_python(const std::string& body) {
    const fs::path script = dir_ / "bin/python3";
    // Arguments go to a temporary file that is then renamed into place, so recorded_args never
    // reads a half-written file.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/args.tmp\"\n"
                          << "/bin/mv \"${0%/*}/args.tmp\" \"${0%/*}/args\" 2>/dev/null\n"
                          << body << "\n";
    // owner_all replaces all permission bits, making the script executable by its owner.
    fs::permissions(script, fs::perms::owner_all);
  }

  // The arguments the fake received, once it has written them.
  std::string recorded_args() {
    const fs::path args = dir_ / "bin/args";
    // Polls up to 1000 times at 10 ms, about ten seconds, for the fake to write its arguments.
    for (int i = 0; i < 1000 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ostringstream text;
    text << std::ifstream(args).rdbuf();
    return text.str();
  }

  ResourceLocator locator() const { return ResourceLocator({dir_ / "target/release/node", std::nullopt, "pkg"}); }

  fs::path dir_;
  std::optional<std::string> saved_path_;
  AppState state_;
};

TEST_F(AppBackendStart, RunningChildIsHeldUntilKilled) {
  fake_python("exec /bin/sleep 60");
  Result<std::string> outcome = start_flask_server(state_, locator());
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome.value(), "Flask server started");
  // The script path under the resource directory is passed as the only argument.
  EXPECT_EQ(recorded_args(), (dir_ / "target/release/rivadovevez_app.py").string() + "\n");

  const std::vector<pid_t> held = state_.backend_process.pids();
  ASSERT_EQ(held.size(), 1u);
  kill_backends(state_);
  EXPECT_TRUE(state_.backend_process.pids().empty());
  EXPECT_TRUE(process_gone(held[0]));  // killed and reaped: not even a zombie is left
}

TEST_F(AppBackendStart, CloseDuringTheHoldStopsTheChildAndTheStartSucceeds) {
  fake_python("exec /bin/sleep 60");
  std::optional<Result<std::string>> outcome;
  // The start runs on its own thread because it blocks while it holds the child.
  std::thread start([&] { outcome.emplace(start_flask_server(state_, locator())); });
  std::vector<pid_t> held;
  while ((held = state_.backend_process.pids()).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  on_window_event(state_, {WindowEventKind::Focused});
  // A focus event leaves the held child untouched.
  EXPECT_EQ(state_.backend_process.pids(), held);
  on_window_event(state_, {WindowEventKind::CloseRequested});
  // A close request kills the child while the start is still waiting, and the start then still
  // reports success.
  EXPECT_TRUE(process_gone(held[0]));
  start.join();
  ASSERT_TRUE(*outcome);
  EXPECT_EQ(outcome->value(), "Flask server started");
  EXPECT_TRUE(state_.backend_process.pids().empty());
}

TEST_F(AppBackendStart, ChildEndingDuringTheHoldIsAFailure) {
  fake_python("exit 2");
  Result<std::string> outcome = start_flask_server(state_, locator());
  ASSERT_FALSE(outcome);
  // exit 2 ends the fake right after it records its arguments, so the hold sees the child end and
  // reports its status.
  EXPECT_EQ(outcome.error(), "Flask server exited during start-up: exit status: 2");
  EXPECT_TRUE(state_.backend_process.pids().empty());
}

TEST_F(AppBackendStart, FailuresBeforeAnyChild) {
  // PATH holds no python3 at all.
  Result<std::string> missing = start_flask_server(state_, locator());
  ASSERT_FALSE(missing);
  // With no python3 on PATH the spawn fails with error 2 before any child exists.
  EXPECT_EQ(missing.error(), "Failed to start Flask server: No such file or directory (os error 2)");

  // With no resource directory in the locator, the start fails on resolving the path before any
  // spawn.
  Result<std::string> unresolved = start_flask_server(state_, ResourceLocator({std::nullopt, "/appdir", "pkg"}));
  ASSERT_FALSE(unresolved);
  EXPECT_EQ(unresolved.error(), "Failed to resolve resource path");
  EXPECT_TRUE(state_.backend_process.pids().empty());

  testing::internal::CaptureStderr();
  // launch_backend_at_startup prints the failure to standard error instead of returning it, adding
  // its own prefix to the error's.
  launch_backend_at_startup(state_, locator());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to start Flask server: Failed to start Flask server: No such file or directory (os error 2)\n");
}

TEST(AppWaitStatus, Texts) {
  // Raw wait statuses: exit code in bits 8 to 15, terminating signal in the low 7 bits, 0x80 as
  // the core-dump flag; for example 2 << 8 is 512, read as exit status 2.
  const std::pair<int, const char*> cases[] = {
      {0, "exit status: 0"},
      {2 << 8, "exit status: 2"},
      {SIGKILL, "signal: 9 (SIGKILL)"},
      {SIGSEGV | 0x80, "signal: 11 (SIGSEGV) (core dumped)"},
  };
  for (auto [status, text] : cases) EXPECT_EQ(describe_wait_status(status), text) << status;
}

}  // namespace
}  // namespace talmir::app
