// The application object: state registry, command handler, set-up hook and window-event
// listeners, built from the configuration record into windows with web views, then run.
// This header is free of GTK so that the assembly in main() reads plainly.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "bridge/bridge.hpp"
#include "config/config.hpp"
#include "core/app_handle.hpp"
#include "core/window_event.hpp"

namespace talmir::platform {

class Application final : public AppHandle {
 public:
  // Creates the application object with its defaults; this generates the run's invoke key.
  Application();
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // State registry, keyed by type.
  template <class T>
  void manage(std::shared_ptr<T> state) {
    states_.emplace(std::type_index(typeid(T)), std::move(state));
  }
  template <class T>
  T& state() const {
    return *static_cast<T*>(states_.at(std::type_index(typeid(T))).get());
  }

  void invoke_handler(bridge::CommandHandler handler);
  void setup(std::function<void(Application&)> hook);
  void on_window_event(std::function<void(WindowPort&, const WindowEvent&)> listener);

  // Builds the windows from `config`, runs the set-up hook and then the event loop until the last
  // window is gone. Start-up failures end the process with their fatal messages.
  void run(const config::Config& config);

  TaskSpawner& tasks() override;
  WindowRef window(std::string_view label) override;
  void run_later(std::chrono::milliseconds delay, std::function<void()> fn) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace talmir::platform
