// The shell's managed state: the backend child processes it started and has not yet seen end.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>
#include <vector>

namespace talmir::app {

// One started child: its process id and, where the kernel provides one, a process file descriptor
// (closed with the handle). The handle never waits for the child; whoever reaps it takes the handle
// out of `BackendProcesses` first, so no two threads ever wait for the same process.
class ChildHandle {
 public:
  // Opens the process file descriptor of `pid` (none when the kernel has no pidfd_open).
  explicit ChildHandle(pid_t pid);
  ChildHandle(ChildHandle&& other) noexcept;
  ChildHandle& operator=(ChildHandle&& other) noexcept;
  ChildHandle(const ChildHandle&) = delete;
  ChildHandle& operator=(const ChildHandle&) = delete;
  ~ChildHandle();

  pid_t pid() const { return pid_; }
  int pidfd() const { return pidfd_; }  // -1 when there is none

  // SIGKILL through the process file descriptor when there is one, else by process id. Errors ignored.
  void kill() const;

 private:
  pid_t pid_;
  int pidfd_ = -1;
};

// Every backend the shell started that has not ended yet, oldest first, behind its own lock.
class BackendProcesses {
 public:
  // Reaps held children that have ended (without waiting), then appends `child` as the newest, marked
  // as still in its start-up hold so that no other start reaps it before its own start sees it end.
  // `spawn` runs under the lock, so a concurrent `take_all` sees either no child or the registered one;
  // it returns the new child's pid, or nullopt when it started none (then nothing is registered).
  template <class Spawn>
  std::optional<pid_t> spawn_and_register(Spawn&& spawn) {
    std::lock_guard lock(mutex_);
    reap_ended_locked();
    std::optional<pid_t> pid = spawn();
    if (pid) entries_.push_back(Entry{ChildHandle(*pid), true});
    return pid;
  }

  // Ends the start-up hold of `pid`. Returns nullopt when `pid` is no longer held (it was taken out to
  // be stopped) or when it is still running; otherwise the child has ended: it is reaped, dropped and
  // its wait status returned.
  std::optional<int> finish_hold(pid_t pid);

  // Takes every held handle out, oldest first, leaving the set empty.
  std::vector<ChildHandle> take_all();

  // The pids held now, oldest first.
  std::vector<pid_t> pids() const;

 private:
  struct Entry {
    ChildHandle child;
    bool in_hold;
  };
  void reap_ended_locked();

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

struct AppState {
  BackendProcesses backend_process;
};

}  // namespace talmir::app
