// What the display-free code sees of a window: its label, the address its page shows, and a way to
// run a script in that page. The platform layer implements it; tests fake it.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace talmir {

class WindowPort {
 public:
  virtual ~WindowPort() = default;
  virtual const std::string& label() const = 0;
  // The web view's current URL, read on the main thread; nullopt when it cannot be read.
  virtual std::optional<std::string> current_url() const = 0;
  // Runs `script` in the window's page, its result ignored. Callable from any thread: a call from a
  // worker is handed to the main thread. A script for a window that is gone is dropped; a script
  // requested before the first page load commits waits for it.
  virtual void evaluate_script(std::string script) = 0;
};

using WindowRef = std::shared_ptr<WindowPort>;

}  // namespace talmir
