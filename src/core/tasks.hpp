// The asynchronous task pool as the display-free code sees it.
#pragma once

#include <functional>

namespace talmir {

class TaskSpawner {
 public:
  virtual ~TaskSpawner() = default;
  // Runs `task` detached on a worker thread; nothing waits for it.
  virtual void spawn(std::function<void()> task) = 0;
};

}  // namespace talmir
