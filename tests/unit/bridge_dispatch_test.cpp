#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/builtin.hpp"
#include "bridge/bridge.hpp"
#include "bridge/doc_links.hpp"
#include "bridge/message.hpp"

namespace talmir::bridge {
namespace {

constexpr const char* kKey = "K3y.0123456789abcdeX";

class FakeWindow : public WindowPort {
 public:
  FakeWindow(std::string label, std::optional<std::string> url) : label_(std::move(label)), url_(std::move(url)) {}
  const std::string& label() const override { return label_; }
  std::optional<std::string> current_url() const override { return url_; }
  void evaluate_script(std::string script) override { scripts.push_back(std::move(script)); }

  std::vector<std::string> scripts;

 private:
  std::string label_;
  std::optional<std::string> url_;
};

// A bridge whose command table, built-in dispatcher and page-load hook record what reaches them.
struct Harness {
  explicit Harness(std::vector<RemoteIpcRule> rules = {})
      : bridge(BridgeOptions{
            .invoke_key = kKey,
            .base_url = "zorva://localhost",
            .remote_rules = std::move(rules),
            .commands =
                [this](const std::string& cmd, Json args, ReplyTarget reply) {
                  calls.push_back("command " + cmd + " " + args.dump());
                  std::move(reply).respond(CommandResult::success("done"));
                },
            .builtins =
                [this](Json args, ReplyTarget reply) {
                  calls.push_back("builtin " + args.dump());
                  api::dispatch_builtin(std::move(args), std::move(reply));
                },
            .page_load = [this](const WindowRef& w,
                                const std::string& url) { calls.push_back("load " + w->label() + " " + url); },
            .log_error = [this](std::string_view line) { lines.emplace_back(line); },
        }) {}

  // Posts `body` (the fields after "callback":1,"error":2) from a window showing `url`.
  std::shared_ptr<FakeWindow> post(const std::string& body, std::optional<std::string> url,
                                   const std::string& key = kKey) {
    auto window = std::make_shared<FakeWindow>("main", std::move(url));
    std::string text = R"({"callback":1,"error":2,"__ZORVA_INVOKE_KEY__":)" + Json(key).dump();
    if (!body.empty()) text += "," + body;
    bridge.on_ipc_message(window, text + "}");
    return window;
  }

  std::vector<std::string> calls;
  std::vector<std::string> lines;
  Bridge bridge;
};

const std::string kLocal = "zorva://localhost/index.html";
const std::string kRemote = "http://localhost:5003/";
const std::string kLinks = std::string(kRemoteAccessDocLink) + " and " + std::string(kRemoteAccessConfigDocLink);

std::string rejected(const std::string& text) { return callback_script(2, Json(text)); }

TEST(BridgeDispatch, InvokeKeyChecksDropTheMessage) {
  Harness h;
  auto window = std::make_shared<FakeWindow>("main", kLocal);
  h.bridge.on_ipc_message(window, R"({"cmd":"get_hardware_id","callback":1,"error":2})");
  h.bridge.on_ipc_message(window, R"({"cmd":"get_hardware_id","callback":1,"error":2,"__ZORVA_INVOKE_KEY__":null})");
  h.post(R"("cmd":"get_hardware_id")", kLocal, "abc\nforged line\u0001");
  h.post(R"("cmd":"get_hardware_id")", kLocal, "");

  EXPECT_EQ(h.lines, (std::vector<std::string>{
                         "received ipc message without a __ZORVA_INVOKE_KEY__",
                         "received ipc message without a __ZORVA_INVOKE_KEY__",
                         R"(received ipc message with an invalid __ZORVA_INVOKE_KEY__: "abc\nforged line\u0001")",
                         R"(received ipc message with an invalid __ZORVA_INVOKE_KEY__: "")",
                     }));
  for (const std::string& line : h.lines) EXPECT_EQ(line.find(kKey), std::string::npos);
  EXPECT_TRUE(window->scripts.empty());
  EXPECT_TRUE(h.calls.empty());
}

TEST(BridgeDispatch, DecodingFailureGoesToTheConsoleOnly) {
  Harness h;
  auto window = std::make_shared<FakeWindow>("main", kLocal);
  h.bridge.on_ipc_message(window, "not json");
  h.bridge.on_ipc_message(window, R"({"cmd":"get_hardware_id","error":2})");
  EXPECT_EQ(window->scripts, (std::vector<std::string>{R"(console.error("JSON error: expected value"))",
                                                       R"(console.error("JSON error: missing field `callback`"))"}));
  EXPECT_TRUE(h.calls.empty() && h.lines.empty());
}

TEST(BridgeDispatch, RoutesCallsByPageAndRule) {
  const std::string scope_main_remote = "Scope not defined for window `main` and URL `" + kRemote + "`. See " + kLinks;
  const std::vector<RemoteIpcRule> no_rules;
  const std::vector<RemoteIpcRule> remote_rule = {{"http", "localhost", {"main"}, {"listed"}, false}};
  struct Case {
    const char* name;
    std::vector<RemoteIpcRule> rules;
    std::optional<std::string> url;
    std::string body;
    std::vector<std::string> calls;  // what reached the handlers
    std::vector<std::string> scripts;
  };
  const Case cases[] = {
      {"local command",
       no_rules,
       kLocal,
       R"("cmd":"Get_Hardware_Id","extra":true)",
       {R"(command Get_Hardware_Id {"extra":true})"},
       {callback_script(1, "done")}},
      {"local plugin", no_rules, kLocal, R"("cmd":"plugin:foo|bar")", {}, {rejected("plugin foo not found")}},
      {"local plugin prefix repeated",
       no_rules,
       kLocal,
       R"("cmd":"plugin:plugin:fo|plugin:o")",
       {},
       {rejected("plugin fo not found")}},
      {"local built-in ignores cmd",
       no_rules,
       kLocal,
       R"("cmd":"get_hardware_id","__zorvaModule":"Dialog","message":1)",
       {R"(builtin {"message":1,"module":"Dialog"})"},
       {rejected("The `Dialog` module is not enabled. You must enable one of its APIs in the allowlist.")}},
      {"remote command", no_rules, kRemote, R"("cmd":"get_hardware_id")", {}, {rejected(scope_main_remote)}},
      {"remote built-in",
       no_rules,
       kRemote,
       R"("cmd":"zorva","__zorvaModule":"App")",
       {},
       {rejected(scope_main_remote)}},
      {"remote plugin", no_rules, kRemote, R"("cmd":"plugin:foo|bar")", {}, {rejected(scope_main_remote)}},
      {"unreadable URL",
       no_rules,
       std::nullopt,
       R"("cmd":"get_hardware_id")",
       {},
       {rejected("Scope not defined for window `main` and URL ``. See " + kLinks)}},
      {"ruled built-in",
       remote_rule,
       kRemote,
       R"("cmd":"zorva","__zorvaModule":"App")",
       {},
       {rejected("Not allowed by the scope")}},
      {"ruled unlisted plugin",
       remote_rule,
       kRemote,
       R"("cmd":"plugin:foo")",
       {},
       {rejected("Not allowed by the scope")}},
      {"ruled listed plugin",
       remote_rule,
       kRemote,
       R"("cmd":"plugin:listed|x")",
       {},
       {rejected("plugin listed not found")}},
      {"ruled command",
       remote_rule,
       kRemote,
       R"("cmd":"start_flask_server")",
       {"command start_flask_server {}"},
       {callback_script(1, "done")}},
      {"local page load",
       no_rules,
       kLocal,
       R"("cmd":"__initialized","url":"zorva://localhost/")",
       {"load main zorva://localhost/"},
       {}},
      {"remote page load",
       no_rules,
       kRemote,
       R"("cmd":"__initialized","url":"http://localhost:5003/")",
       {"load main http://localhost:5003/"},
       {}},
      {"page load without url", no_rules, kLocal, R"("cmd":"__initialized","url":5)", {}, {}},
  };
  for (const Case& c : cases) {
    Harness h(c.rules);
    auto window = h.post(c.body, c.url);
    EXPECT_EQ(h.calls, c.calls) << c.name;
    EXPECT_EQ(window->scripts, c.scripts) << c.name;
    EXPECT_TRUE(h.lines.empty()) << c.name;
  }
}

TEST(BridgeReply, CallbackScriptFormat) {
  EXPECT_EQ(callback_script(7, Json::parse(R"({"a":1})")),
            "\n    if (window[\"_7\"]) {\n      window[\"_7\"]({\"a\":1})\n    } else {\n      console.warn(\"[ZORVA] "
            "Couldn't find callback id 7 in window. This happens when the page was reloaded while an asynchronous "
            "native operation was running.\")\n    }");
}

// The argument text of the callback call inside a reply script.
std::string value_text_of(const std::string& script) {
  const std::string call = "\"](";
  const auto start = script.find(call) + call.size();
  return script.substr(start, script.find(")\n    } else") - start);
}

// An object {"k":"<prefix>aaa…"} whose compact JSON text has exactly `size` bytes.
Json object_of_size(std::size_t size, const std::string& prefix) {
  Json j = {{"k", prefix}};
  j["k"] = prefix + std::string(size - j.dump().size(), 'a');
  return j;
}

TEST(BridgeReply, LargeObjectsAndArraysGoThroughJsonParse) {
  const std::string prefix = "it's \\ ";
  const Json exact = object_of_size(10240, prefix);
  ASSERT_EQ(exact.dump().size(), 10240u);
  EXPECT_TRUE(value_text_of(callback_script(1, exact)) == exact.dump());

  const Json over = object_of_size(10241, prefix);
  const std::string text = value_text_of(callback_script(1, over));
  EXPECT_TRUE(text.starts_with(R"(JSON.parse('{"k":"it\'s \\\\ aaa)")) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with(R"(aaa"}'))"));
  EXPECT_EQ(text.size(), 10241u + 3 + std::string("JSON.parse('')").size());

  const Json array = Json::array({std::string(10240, 'b')});
  EXPECT_TRUE(value_text_of(callback_script(1, array)).starts_with("JSON.parse('[\"bbb"));

  const Json long_string = std::string(20000, '\'');
  EXPECT_TRUE(value_text_of(callback_script(1, long_string)) == long_string.dump());
}

TEST(BridgeReply, RespondPicksTheIdAndReportsSerialisationFailures) {
  auto window = std::make_shared<FakeWindow>("main", kLocal);
  ReplyTarget(window, 10, 20).respond(CommandResult::success(42));
  ReplyTarget(window, 10, 20).reject("no");
  ReplyTarget(window, 10, 20).respond(CommandResult::success(Json(std::string("bad \xff byte"))));
  ASSERT_EQ(window->scripts.size(), 3u);
  EXPECT_EQ(window->scripts[0], callback_script(10, 42));
  EXPECT_EQ(window->scripts[1], callback_script(20, "no"));
  const std::string text = value_text_of(window->scripts[2]);
  EXPECT_TRUE(window->scripts[2].starts_with("\n    if (window[\"_20\"])"));
  EXPECT_TRUE(text.starts_with("\"failed to serialize the reply: invalid UTF-8 byte")) << text;
}

}  // namespace
}  // namespace talmir::bridge
