#include "platform/fatal.hpp"

#include <unistd.h>

#include <string>

namespace talmir::platform {

void write_line(int fd, std::string_view text) {
  std::string line(text);
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

void fatal(std::string_view message) {
  write_line(STDERR_FILENO, message);
  _exit(1);
}

}  // namespace talmir::platform
