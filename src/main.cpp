// talmir-contributor-node: the desktop shell of the TALMIR node. Assembles the application in
// start-up order, builds it from the compiled-in configuration and runs it.
#include <memory>

#include "app/app_state.hpp"
#include "app/backend.hpp"
#include "app/commands.hpp"
#include "app/resource_path.hpp"
#include "app/setup.hpp"
#include "config/config.hpp"
#include "platform/application.hpp"
#include "platform/process.hpp"

using namespace talmir;

int main() {
  platform::prepare_standard_streams();

  platform::Application application;  // generates the run's invoke key
  application.manage(std::make_shared<app::AppState>());
  auto& state = application.state<app::AppState>();
  const auto resources = app::ResourceLocator::capture();  // captures APPDIR as assembled

  application.invoke_handler(app::command_table(application, state, resources));
  application.setup([&](platform::Application& app) { app::setup_hook(app, state, resources); });
  application.on_window_event([&](WindowPort&, const WindowEvent& event) { app::on_window_event(state, event); });
  platform::on_termination_signals([&](int) { app::kill_backends(state); });

  application.run(config::get());
  app::kill_backends(state);  // a page may have started one after the last close request
  platform::exit_success();
}
