// The asynchronous task pool and the hand-off of work to the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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
  // Shared with the workers, so a worker still busy in a long task when the pool goes away keeps
  // what it touches alive; it stops once its task is done.
  struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> queue;
    std::size_t idle = 0;
    bool stopping = false;
  };
  static void work(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Runs `fn` on the main thread from the main loop; callable from any thread.
void run_on_main(std::function<void()> fn);
// Runs `fn` on the main thread and waits for it to finish; from the main thread it runs at once.
void run_on_main_and_wait(const std::function<void()>& fn);
bool on_main_thread();

}  // namespace talmir::platform
