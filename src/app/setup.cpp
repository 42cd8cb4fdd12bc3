#include "app/setup.hpp"

#include <chrono>

#include "app/backend.hpp"

namespace talmir::app {

void setup_hook(AppHandle& app, AppState& state, const ResourceLocator& resources) {
  WindowRef main = app.window("main");
  app.tasks().spawn([&state, &resources] { launch_backend_at_startup(state, resources); });
  // The wait runs on the main loop instead of blocking the main thread, so the window stays live.
  app.run_later(std::chrono::seconds(3), [main] {
    if (main) main->evaluate_script(kBackendRedirectScript);
  });
}

}  // namespace talmir::app
