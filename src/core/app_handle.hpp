// The running application as the display-free code sees it: its task pool, its windows and the
// main loop's timers.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "core/tasks.hpp"
#include "core/window_port.hpp"

namespace talmir {

class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // The asynchronous task pool; its worker threads are created with the first task.
  virtual TaskSpawner& tasks() = 0;
  // The open window with this label, or null.
  virtual WindowRef window(std::string_view label) = 0;
  // Runs `fn` once on the main thread after `delay`, from the main loop (the thread stays responsive).
  virtual void run_later(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
};

}  // namespace talmir
