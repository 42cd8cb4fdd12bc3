/*
 * Runs spawned tasks on detached worker threads that share one State through shared_ptr, and hands
 * closures to the main thread through GLib idle sources. spawn queues a task and starts a new
 * thread when fewer workers are idle than tasks are queued. Workers wait on the condition
 * variable, run one task with the lock released, and quit once stopping is set. The main thread is
 * whichever thread first calls on_main_thread.
 */
#include "platform/task_pool.hpp"

#include <glib.h>

#include <future>
#include <memory>

namespace talmir::platform {

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->ready.notify_all();
}

void TaskPool::spawn(std::function<void()> task) {
  std::lock_guard lock(state_->mutex);
  state_->queue.push_back(std::move(task));
  // Example: with two idle workers and three queued tasks after the push, a third thread is
  // started; with three idle, one of them is woken instead.
  if (state_->idle < state_->queue.size()) {
    std::thread([state = state_] { work(state); }).detach();
  } else {
    state_->ready.notify_one();
  }
}

void TaskPool::work(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  while (true) {
    ++state->idle;
    state->ready.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
    --state->idle;
    // Stopping is checked before the queue, so tasks still queued when the pool is destroyed are
    // dropped without running.
    if (state->stopping) break;
    auto task = std::move(state->queue.front());
    state->queue.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  // One-shot: the source is removed after the call, and destroy_fn then frees the heap-held
  // function.
  return G_SOURCE_REMOVE;
}

void destroy_fn(gpointer data) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)); }

GThread* main_thread() {
  // The static is initialised on the first call, so whichever thread calls first is taken as the
  // main thread.
  static GThread* const thread = g_thread_self();  // first called from main() during assembly
  return thread;
}

}  // namespace

bool on_main_thread() { return g_thread_self() == main_thread(); }

void run_on_main(std::function<void()> fn) {
  // Always queued on the main context, never run by the calling thread, even before the loop runs.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_once, std::make_unique<std::function<void()>>(std::move(fn)).release(), destroy_fn);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

void run_on_main_and_wait(const std::function<void()>& fn) {
  // Running directly avoids a deadlock: a queued closure could never run while the main thread
  // blocks on the future below.
  if (on_main_thread()) return fn();
  std::promise<void> done;
  // Capturing fn and done by reference relies on the wait below, which keeps both alive until the
  // closure has run.
  run_on_main([&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace talmir::platform
