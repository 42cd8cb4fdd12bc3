/*
 * Tracks backend children from start to reaping. A start registers its child under the lock and
 * marks it held; while held, later starts' opportunistic reaping skips it, so only finish_hold
 * collects its exit status. take_all hands every handle to the stopper, after which finish_hold
 * finds nothing and leaves the reaping to it. ChildHandle owns the pidfd and closes it on
 * destruction or move assignment.
 */
#include "app/app_state.hpp"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace talmir::app {

namespace {

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  // syscall returns -1 on failure, so a kernel without the call and a refused open both leave the
  // handle on the plain pid.
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Collects the child's exit status if it has ended; the wait status then, else nullopt.
std::optional<int> try_reap(pid_t pid) {
  int status = 0;
  pid_t r;
  do r = waitpid(pid, &status, WNOHANG);
  while (r < 0 && errno == EINTR);
  // WNOHANG makes waitpid return 0 while the child still runs and -1 on other errors; only a match
  // with pid counts as reaped.
  if (r == pid) return status;
  return std::nullopt;
}

}  // namespace

ChildHandle::ChildHandle(pid_t pid) : pid_(pid), pidfd_(open_pidfd(pid)) {}

ChildHandle::ChildHandle(ChildHandle&& other) noexcept : pid_(other.pid_), pidfd_(std::exchange(other.pidfd_, -1)) {}

ChildHandle& ChildHandle::operator=(ChildHandle&& other) noexcept {
  if (this != &other) {
    if (pidfd_ >= 0) close(pidfd_);
    pid_ = other.pid_;
    pidfd_ = std::exchange(other.pidfd_, -1);
  }
  return *this;
}

ChildHandle::~ChildHandle() {
  if (pidfd_ >= 0) close(pidfd_);
}

void ChildHandle::kill() const {
#ifdef SYS_pidfd_send_signal
  if (pidfd_ >= 0) {
    syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
    return;
  }
#endif
  ::kill(pid_, SIGKILL);
}

void BackendProcesses::reap_ended_locked() {
  std::erase_if(entries_, [](const Entry& e) { return !e.in_hold && try_reap(e.child.pid()); });
}

std::optional<int> BackendProcesses::finish_hold(pid_t pid) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(entries_.begin(), entries_.end(), [pid](const Entry& e) { return e.child.pid() == pid; });
  if (it == entries_.end()) return std::nullopt;
  it->in_hold = false;
  std::optional<int> status = try_reap(pid);
  if (status) entries_.erase(it);
  return status;
}

std::vector<ChildHandle> BackendProcesses::take_all() {
  std::lock_guard lock(mutex_);
  std::vector<ChildHandle> taken;
  taken.reserve(entries_.size());
  for (Entry& e : entries_) taken.push_back(std::move(e.child));
  entries_.clear();
  return taken;
}

std::vector<pid_t> BackendProcesses::pids() const {
  std::lock_guard lock(mutex_);
  std::vector<pid_t> out;
  for (const Entry& e : entries_) out.push_back(e.child.pid());
  return out;
}

}  // namespace talmir::app
