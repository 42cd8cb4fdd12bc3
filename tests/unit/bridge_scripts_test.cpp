#include <gtest/gtest.h>

#include <regex>

#include "bridge/scripts.hpp"

namespace talmir::bridge {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

PageScriptOptions options() {
  PageScriptOptions o;
  o.handler_name = handler_name_for(0);
  o.invoke_key = "ab\"c'd\\e</script>fghij";
  o.window_labels = {"main", "side"};
  o.window_label = "main";
  return o;
}

TEST(BridgeScripts, FourScriptsWithTheKeyOnlyInTheMainScript) {
  const std::vector<std::string> scripts = page_scripts(options());
  ASSERT_EQ(scripts.size(), 4u);
  const std::regex placeholder("@[A-Z_]+@");
  const std::string key_literal = R"("ab\"c'd\\e</script>fghij")";
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    EXPECT_FALSE(scripts[i].empty()) << i;
    EXPECT_FALSE(std::regex_search(scripts[i], placeholder)) << scripts[i];
    EXPECT_EQ(count(scripts[i], key_literal), i == 3 ? 1u : 0u) << i;
  }
  EXPECT_EQ(scripts[0],
            "Object.defineProperty(window, 'ipc', {value: Object.freeze({postMessage:function(x){window.webkit."
            "messageHandlers[\"zorvaIpc0\"].postMessage(x)}})})");
  EXPECT_TRUE(
      scripts[1].starts_with("Object.defineProperty(window, '__ZORVA_POST_MESSAGE__', { value: (message) => "
                             "window.ipc.postMessage("));
  EXPECT_NE(scripts[2].find(R"(["main","side"].map()"), std::string::npos);
  EXPECT_NE(scripts[2].find(R"(__currentWindow: { label: "main" })"), std::string::npos);
  EXPECT_NE(scripts[3].find("const __ZORVA_INVOKE_KEY__ = " + key_literal), std::string::npos);
  EXPECT_EQ(scripts[3].find("Object.freeze(Object.prototype)"), std::string::npos);
}

TEST(BridgeScripts, InsertionsLandInOrderAndAreNotRescanned) {
  PageScriptOptions o = options();
  o.freeze_prototype = true;
  o.global_api_script = "/*global api @INVOKE_KEY@*/";
  o.event_listener_script = "/*listener*/";
  o.page_functions_script = "/*page functions*/";
  o.event_delivery_script = "/*delivery*/";
  const std::string main = page_scripts(o)[3];
  const std::vector<std::string> order = {"Object.freeze(Object.prototype)",
                                          "__ZORVA_PATTERN__",
                                          "__ZORVA_IPC__",
                                          "/*global api @INVOKE_KEY@*/",
                                          "/*listener*/",
                                          "window.__ZORVA__.transformCallback =",
                                          "window.__ZORVA_INVOKE__ = function",
                                          "/*page functions*/",
                                          "/*delivery*/",
                                          "window.__ZORVA_INVOKE__('__initialized', { url: window.location.href })"};
  std::size_t last = 0;
  for (const std::string& part : order) {
    const auto at = main.find(part);
    ASSERT_NE(at, std::string::npos) << part;
    EXPECT_GT(at, last) << part;
    last = at;
  }

  o.global_api = false;
  EXPECT_EQ(page_scripts(o)[3].find("/*global api"), std::string::npos);
}

TEST(BridgeScripts, HandlerNamesDifferPerWindow) {
  EXPECT_EQ(handler_name_for(0), "zorvaIpc0");
  EXPECT_NE(handler_name_for(1), handler_name_for(10));
}

}  // namespace
}  // namespace talmir::bridge
