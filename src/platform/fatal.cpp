/*
 * Prints a fatal message to standard error, then exits with status 1.
 */
#include "platform/fatal.hpp"

#include <unistd.h>

#include "core/console.hpp"

namespace talmir::platform {

void fatal(std::string_view message) {
  write_line(STDERR_FILENO, message);
  _exit(1);
}

}  // namespace talmir::platform
