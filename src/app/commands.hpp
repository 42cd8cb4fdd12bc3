// The shell's own command table: "get_hardware_id" and "start_flask_server".
#pragma once

#include "app/app_state.hpp"
#include "app/resource_path.hpp"
#include "bridge/bridge.hpp"
#include "core/app_handle.hpp"

namespace talmir::app {

// Matches the command name exactly: "get_hardware_id" answers at once with the identifier;
// "start_flask_server" runs on the task pool and answers when the start is done; any other name is
// rejected with "command <name> not found". Arguments are ignored. `app`, `state` and `resources`
// must outlive every call and every task it spawns.
bridge::CommandHandler command_table(AppHandle& app, AppState& state, const ResourceLocator& resources);

}  // namespace talmir::app
