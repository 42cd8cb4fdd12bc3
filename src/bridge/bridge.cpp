/*
 * Receives each message a page posts and routes it. The text is decoded, the invoke key is
 * checked, and the page's current URL is classed as local or matched to a remote rule. Then
 * __initialized goes to the page-load hook, module calls to the built-in dispatcher, "plugin:"
 * commands to a registered plugin, and anything else to the shell's command table. Each call is
 * answered or refused through a ReplyTarget.
 */
#include "bridge/bridge.hpp"

#include <algorithm>
#include <iostream>
#include <utility>

#include "bridge/access.hpp"
#include "bridge/message.hpp"

namespace talmir::bridge {
namespace {

constexpr std::string_view kNotAllowed = "Not allowed by the scope";

// "plugin:foo|bar" → {"foo", "bar"}; every "plugin:" is removed before splitting at "|".
std::pair<std::string, std::string> split_plugin_command(std::string_view cmd) {
  constexpr std::string_view kPrefix = "plugin:";
  std::string rest;
  // Example: "plugin:foo|bar|baz" leaves rest as "foo|bar|baz" and returns {"foo", "bar"}; without
  // a "|" the command part is empty.
  for (std::size_t at; (at = cmd.find(kPrefix)) != std::string_view::npos; cmd.remove_prefix(at + kPrefix.size()))
    rest.append(cmd.substr(0, at));
  rest.append(cmd);
  const auto bar = rest.find('|');
  if (bar == std::string::npos) return {rest, ""};
  std::string command = rest.substr(bar + 1);
  command = command.substr(0, command.find('|'));
  return {rest.substr(0, bar), command};
}

}  // namespace

Bridge::Bridge(BridgeOptions options) : options_(std::move(options)) {}

void Bridge::log_error(std::string_view line) const {
  if (options_.log_error)
    options_.log_error(line);
  else
    std::cerr << line << std::endl;
}

void Bridge::on_ipc_message(const WindowRef& window, std::string_view text) {
  if (!window) return;
  Result<IpcMessage> decoded = decode_ipc_message(text);
  if (!decoded) {
    // A message that fails to decode gets no reply callback, since none could be read; the error
    // goes to the page console instead.
    window->evaluate_script(json_error_script(decoded.error()));
    return;
  }
  IpcMessage& message = decoded.value();

  if (!message.invoke_key) {
    log_error("received ipc message without a __ZORVA_INVOKE_KEY__");
    return;
  }
  if (*message.invoke_key != options_.invoke_key) {
    // The received text is shown escaped so a page cannot start a line of its own.
    log_error("received ipc message with an invalid __ZORVA_INVOKE_KEY__: " + json_literal(*message.invoke_key));
    return;
  }

  const std::optional<std::string> url = window->current_url();
  // A window without a current URL counts as remote and is matched against the rules with an empty
  // URL.
  const bool local = url && is_local_url(options_.base_url, *url);
  std::optional<RemoteIpcRule> rule;
  std::string scope_error;
  if (!local) {
    std::lock_guard lock(rules_mutex_);
    Result<RemoteIpcRule> found = find_remote_rule(options_.remote_rules, window->label(), url.value_or(""));
    if (found)
      rule = std::move(found.value());
    else
      scope_error = found.error();
  }

  // Page-load notices are handled before the scope refusal below, so they reach the hook whether
  // or not the page is in scope.
  if (message.cmd == "__initialized") {
    const Json& page_url = message.args.is_object() ? message.args.value("url", Json()) : Json();
    if (page_url.is_string() && options_.page_load) options_.page_load(window, page_url.get<std::string>());
    return;
  }

  ReplyTarget reply(window, message.callback, message.error);
  // From here on, every path uses up the reply exactly once, either by rejecting it or by handing
  // it on.
  if (!local && !rule) return std::move(reply).reject(std::move(scope_error));

  if (message.module) {
    if (rule && !rule->enable_builtin_api) return std::move(reply).reject(std::string(kNotAllowed));
    // The arguments are the envelope minus its own fields; the module name is added only when they
    // form an object.
    if (message.args.is_object()) message.args["module"] = *message.module;
    if (!options_.builtins)
      return std::move(reply).reject("The `" + *message.module +
                                     "` module is not enabled. You must enable one of its APIs in the allowlist.");
    return options_.builtins(std::move(message.args), std::move(reply));
  }

  if (message.cmd.starts_with("plugin:"))
    return dispatch_plugin(message.cmd, std::move(message.args), std::move(reply), rule ? &*rule : nullptr);

  if (!options_.commands) return std::move(reply).reject("command " + message.cmd + " not found");
  options_.commands(message.cmd, std::move(message.args), std::move(reply));
}

void Bridge::dispatch_plugin(const std::string& cmd, Json args, ReplyTarget reply, const RemoteIpcRule* rule) {
  auto [name, command] = split_plugin_command(cmd);
  // Local pages pass a null rule and may reach any plugin; a remote rule limits them to its
  // plugins list.
  if (rule && std::ranges::find(rule->plugins, name) == rule->plugins.end())
    return std::move(reply).reject(std::string(kNotAllowed));
  CommandHandler plugin;
  {
    std::lock_guard lock(plugins_mutex_);
    // The handler is copied out and called after the lock is released, so a handler that reaches
    // the registry again does not block on the same mutex.
    if (auto it = plugins_.find(name); it != plugins_.end()) plugin = it->second;
  }
  if (!plugin) return std::move(reply).reject("plugin " + name + " not found");
  plugin(command, std::move(args), std::move(reply));
}

}  // namespace talmir::bridge
