#include "platform/task_pool.hpp"

#include <glib.h>

#include <future>
#include <memory>

namespace talmir::platform {

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  // Workers may be parked in long tasks; the process does not wait for them at exit.
  for (auto& worker : workers_) worker.detach();
}

void TaskPool::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  if (idle_ < queue_.size()) {
    workers_.emplace_back([this] { work(); });
  } else {
    ready_.notify_one();
  }
}

void TaskPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy_fn(gpointer data) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)); }

GThread* main_thread() {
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
  if (on_main_thread()) return fn();
  std::promise<void> done;
  run_on_main([&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace talmir::platform
