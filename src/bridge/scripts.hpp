// The scripts injected into every top-level page of a window, at document start, before the page's
// own scripts: the page-side half of the bridge.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace talmir::bridge {

struct PageScriptOptions {
  std::string handler_name;  // the window's script-message handler name
  std::string invoke_key;
  std::vector<std::string> window_labels;  // labels of all windows when this one is created
  std::string window_label;
  bool freeze_prototype = false;
  bool global_api = true;
  // Pieces inserted into the main bridge script, each at its own place. They run inside the main
  // script's function scope (so helpers they declare stay private to it) and reach the page
  // through `window`; later pieces see the functions declared by earlier ones.
  std::string global_api_script;      // global page API (inserted only when global_api is set)
  std::string event_listener_script;  // event listener support
  std::string page_functions_script;  // page functions, inside the core part after __ZORVA_INVOKE__
  std::string event_delivery_script;  // event delivery support
};

// The four initialisation scripts, in injection order: ipc definition, post-message definition,
// window metadata, main bridge script.
std::vector<std::string> page_scripts(const PageScriptOptions& options);

// A handler name unique to each window, usable inside window.webkit.messageHandlers["..."].
std::string handler_name_for(std::size_t window_index);

}  // namespace talmir::bridge
