/*
 * Tests the command table and the setup hook against fakes that record what they are asked to do.
 * FakeWindow keeps every script it is asked to evaluate. FakeApp queues spawned tasks and delayed
 * callbacks, so each test runs them by hand and in the order it chooses. Replies are checked by
 * looking for the callback call that a ReplyTarget writes into the main window. kUnresolvable
 * makes every backend start fail, so the tests can assert on the exact failure text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/hardware_id.hpp"
#include "app/setup.hpp"

namespace talmir::app {
namespace {

class FakeWindow : public WindowPort {
 public:
  const std::string& label() const override { return label_; }
  std::optional<std::string> current_url() const override { return "zorva://localhost/index.html"; }
  void evaluate_script(std::string script) override { scripts.push_back(std::move(script)); }
  std::vector<std::string> scripts;

 private:
  std::string label_ = "main";
};

// Tasks and timers are recorded, and run only when the test says so.
class FakeApp : public AppHandle, public TaskSpawner {
 public:
  TaskSpawner& tasks() override { return *this; }
  void spawn(std::function<void()> task) override { spawned.push_back(std::move(task)); }
  // Only the label "main" resolves; any other label yields nullptr, as a missing window would.
  WindowRef window(std::string_view label) override { return label == "main" ? main : nullptr; }
  // The delay is kept so a test can assert it (three seconds for the redirect), and the callback
  // fires only when a test calls the stored function.
  void run_later(std::chrono::milliseconds delay, std::function<void()> fn) override {
    timers.emplace_back(delay, std::move(fn));
  }

  std::shared_ptr<FakeWindow> main = std::make_shared<FakeWindow>();
  std::vector<std::function<void()>> spawned;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
};

// A locator with no executable path: every start fails at once without spawning anything.
const ResourceLocator kUnresolvable({std::nullopt, std::nullopt, "pkg"});

// Whether the one script sent calls callback `id` with `text` as a JSON string.
bool called_with(const std::vector<std::string>& scripts, bridge::CallbackId id, const std::string& text) {
  // For id 1 and text "x" this builds window["_1"]("x"); Json::dump adds the quotes and any
  // escapes. Because the match uses find, other text around the call is allowed.
  const std::string call = "window[\"_" + std::to_string(id) + "\"](" + bridge::Json(text).dump() + ")";
  return scripts.size() == 1 && scripts[0].find(call) != std::string::npos;
}

TEST(AppCommandTable, Dispatch) {
  FakeApp app;
  AppState state;
  bridge::CommandHandler table = command_table(app, state, kUnresolvable);
  const bridge::Json args = {{"ignored", true}};

  // ReplyTarget carries the window and two callback ids. A result goes to the first id (1 here),
  // and, as the loop below shows, an unknown command answers through the second.
  table("get_hardware_id", args, bridge::ReplyTarget(app.main, 1, 2));
  EXPECT_TRUE(called_with(app.main->scripts, 1, get_hardware_id()));

  // Command names must match exactly: a change of case, a trailing space or an extra suffix each
  // ends in the not-found reply.
  for (const std::string cmd : {"Get_Hardware_Id", "get_hardware_id ", "start_flask_server2"}) {
    app.main->scripts.clear();
    table(cmd, args, bridge::ReplyTarget(app.main, 3, 4));
    EXPECT_TRUE(called_with(app.main->scripts, 4, "command " + cmd + " not found")) << cmd;
  }

  app.main->scripts.clear();
  table("start_flask_server", args, bridge::ReplyTarget(app.main, 5, 6));
  EXPECT_TRUE(app.main->scripts.empty());  // answered by the task, not by the dispatcher
  ASSERT_EQ(app.spawned.size(), 1u);
  // Running the queued task is what produces the reply. It fails because kUnresolvable gives no
  // path, and the error goes to the second id, 6.
  app.spawned[0]();
  EXPECT_TRUE(called_with(app.main->scripts, 6, "Failed to resolve resource path"));
}

TEST(AppSetupHook, LaunchesTheBackendAndRedirectsAfterThreeSeconds) {
  FakeApp app;
  AppState state;
  // setup_hook only queues work: one task for the backend and one timer. Nothing reaches the
  // window until a test runs them.
  setup_hook(app, state, kUnresolvable);
  ASSERT_EQ(app.spawned.size(), 1u);
  ASSERT_EQ(app.timers.size(), 1u);
  EXPECT_EQ(app.timers[0].first, std::chrono::seconds(3));
  EXPECT_TRUE(app.main->scripts.empty());

  // The setup task has no reply target, so its failure can only be checked as a line on stderr.
  testing::internal::CaptureStderr();
  app.spawned[0]();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to start Flask server: Failed to resolve resource path\n");

  // Firing the timer sends the redirect script to the main window, even though the backend start
  // above has already failed.
  app.timers[0].second();
  EXPECT_EQ(app.main->scripts, std::vector<std::string>{"window.location.href = 'http://localhost:5003'"});
}

}  // namespace
}  // namespace talmir::app
