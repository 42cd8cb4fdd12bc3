// The native side of the page bridge: decodes a posted message, checks the invoke key and the
// page's locality, and routes the call to the page-load hook, the built-in operations, the plugin
// registry or the shell's own command table.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/reply.hpp"
#include "core/window_port.hpp"

namespace talmir::bridge {

struct RemoteIpcRule {
  std::optional<std::string> scheme;
  std::string domain;
  std::vector<std::string> windows;
  std::vector<std::string> plugins;
  bool enable_builtin_api = false;
};

// The shell's command table: given the command name and the arguments object.
using CommandHandler = std::function<void(const std::string& cmd, Json args, ReplyTarget reply)>;
// The built-in operation dispatcher: given the arguments object with "module" added.
using BuiltinHandler = std::function<void(Json args, ReplyTarget reply)>;
// Told about every page load ("__initialized").
using PageLoadHook = std::function<void(const WindowRef& window, const std::string& url)>;
// One line for standard error (without the line feed).
using LineSink = std::function<void(std::string_view line)>;

struct BridgeOptions {
  std::string invoke_key;
  std::string base_url;  // "zorva://localhost"
  std::vector<RemoteIpcRule> remote_rules;
  CommandHandler commands;
  BuiltinHandler builtins;
  PageLoadHook page_load;
  LineSink log_error;
};

class Bridge {
 public:
  explicit Bridge(BridgeOptions options);
  // Handles one text posted by a page of `window`; runs on the main thread.
  void on_ipc_message(const WindowRef& window, std::string_view text);

 private:
  void log_error(std::string_view line) const;
  void dispatch_plugin(const std::string& cmd, Json args, ReplyTarget reply, const RemoteIpcRule* rule);

  BridgeOptions options_;
  std::mutex rules_mutex_;
  std::mutex plugins_mutex_;
  // Plugins by name, each given the command after "|". No plugin is registered in this program.
  std::map<std::string, CommandHandler, std::less<>> plugins_;
};

}  // namespace talmir::bridge
