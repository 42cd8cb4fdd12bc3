// The asynchronous task pool and the hand-off of work to the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/tasks.hpp"

namespace talmir::platform {

// Worker threads, created with the first task. A task that blocks (a backend start holds its
// worker for seconds) never blocks the main thread; the pool grows when every worker is busy.
class TaskPool final : public TaskSpawner {
 public:
  TaskPool() = default;
  ~TaskPool() override;
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> task) override;

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// Runs `fn` on the main thread from the main loop; callable from any thread.
void run_on_main(std::function<void()> fn);
// Runs `fn` on the main thread and waits for it to finish; from the main thread it runs at once.
void run_on_main_and_wait(const std::function<void()>& fn);
bool on_main_thread();

}  // namespace talmir::platform
