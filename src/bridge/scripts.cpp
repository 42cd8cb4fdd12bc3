/*
 * Builds the four page initialisation scripts by copying each script text and splicing per-window
 * values in at its @NAME@ placeholders. Values that become JavaScript data go through
 * json_literal, so the handler name, the labels and the invoke key arrive as quoted literals or
 * arrays, while the optional pieces become empty text when their switch is off.
 */
#include "bridge/scripts.hpp"

#include <string_view>
#include <utility>

#include "bridge/reply.hpp"

namespace talmir::js {
extern const std::string_view bridge_ipc;
extern const std::string_view bridge_post_message;
extern const std::string_view bridge_window_metadata;
extern const std::string_view bridge_main;
}  // namespace talmir::js

namespace talmir::bridge {
namespace {

using Substitutions = std::vector<std::pair<std::string_view, std::string>>;

// Replaces every placeholder in one left-to-right pass, so inserted text is never scanned again.
std::string fill(std::string_view script, const Substitutions& values) {
  while (!script.empty() && (script.back() == '\n' || script.back() == ' ')) script.remove_suffix(1);
  std::string out;
  out.reserve(script.size());
  // At each position the placeholders are tried in list order and the first that matches is copied
  // in; with {"@A@", "x"}, "a@A@b" becomes "axb". Trailing line feeds and spaces of the script
  // were cut off just above.
  for (std::size_t i = 0; i < script.size();) {
    bool replaced = false;
    for (const auto& [placeholder, value] : values) {
      if (script.substr(i).starts_with(placeholder)) {
        out += value;
        i += placeholder.size();
        replaced = true;
        break;
      }
    }
    // Text that starts no placeholder, including a lone '@', is copied one byte at a time.
    if (!replaced) out.push_back(script[i++]);
  }
  return out;
}

}  // namespace

std::vector<std::string> page_scripts(const PageScriptOptions& options) {
  return {
      fill(js::bridge_ipc, {{"@HANDLER_NAME@", json_literal(options.handler_name)}}),
      fill(js::bridge_post_message, {}),
      fill(js::bridge_window_metadata, {{"@WINDOW_LABELS@", json_literal(options.window_labels)},
                                        {"@WINDOW_LABEL@", json_literal(options.window_label)}}),
      fill(js::bridge_main, {{"@FREEZE_PROTOTYPE@", options.freeze_prototype ? "Object.freeze(Object.prototype)" : ""},
                             {"@INVOKE_KEY@", json_literal(options.invoke_key)},
                             {"@GLOBAL_API@", options.global_api ? options.global_api_script : ""},
                             {"@EVENT_LISTENER@", options.event_listener_script},
                             {"@PAGE_FUNCTIONS@", options.page_functions_script},
                             {"@EVENT_DELIVERY@", options.event_delivery_script}}),
  };
}

std::string handler_name_for(std::size_t window_index) { return "zorvaIpc" + std::to_string(window_index); }

}  // namespace talmir::bridge
