/*
 * Builds the shell's command handler: a closure holding references to the app, state and
 * resources, answering each call through its ReplyTarget either at once or from a pool task.
 */
#include "app/commands.hpp"

#include <memory>

#include "app/backend.hpp"
#include "app/hardware_id.hpp"

namespace talmir::app {

bridge::CommandHandler command_table(AppHandle& app, AppState& state, const ResourceLocator& resources) {
  return [&app, &state, &resources](const std::string& cmd, bridge::Json, bridge::ReplyTarget reply) {
    if (cmd == "get_hardware_id") {
      std::move(reply).respond(bridge::CommandResult::success(get_hardware_id()));
    } else if (cmd == "start_flask_server") {
      // The task must be copyable; the move-only reply rides in a shared pointer.
      auto target = std::make_shared<bridge::ReplyTarget>(std::move(reply));
      // The backend start sleeps about two seconds, so it runs on the pool to keep the calling
      // thread free; the reply is sent from the task.
      app.tasks().spawn([&state, &resources, target] {
        Result<std::string> outcome = start_flask_server(state, resources);
        if (outcome)
          std::move(*target).respond(bridge::CommandResult::success(outcome.value()));
        else
          std::move(*target).reject(outcome.error());
      });
    } else {
      std::move(reply).reject("command " + cmd + " not found");
    }
  };
}

}  // namespace talmir::app
