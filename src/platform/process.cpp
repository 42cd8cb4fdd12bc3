/*
 * Sets up the process before anything else runs and controls how it ends. Closed standard
 * descriptors are filled with /dev/null and SIGPIPE is ignored. Termination signals go through the
 * GLib main loop to a callback, then the process exits. Success exits flush stdio but run no exit
 * handlers.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace talmir::platform {

void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // fcntl fails only for a descriptor that is not open; open ones are left alone.
    if (fcntl(fd, F_GETFD) != -1) continue;
    int null = open("/dev/null", O_RDWR);
    // When fd was itself the lowest free descriptor, open already put /dev/null there, so it is
    // kept rather than closed.
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}

void on_termination_signals(std::function<void(int)> on_signal) {
  struct Handler {
    std::function<void(int)> fn;
    int signal;
  };
  auto shared = std::make_shared<std::function<void(int)>>(std::move(on_signal));
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add_full(
        G_PRIORITY_HIGH, signal,
        [](gpointer data) -> gboolean {
          auto* h = static_cast<Handler*>(data);
          h->fn(h->signal);
          // _exit skips stdio flushing, so buffered output is flushed first.
          std::fflush(nullptr);
          _exit(128 + h->signal);
        },
        std::make_unique<Handler>(Handler{*shared, signal}).release(),
        [](gpointer data) { std::unique_ptr<Handler>(static_cast<Handler*>(data)); });
  }
}

void exit_success() {
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace talmir::platform
