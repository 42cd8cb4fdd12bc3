/*
 * Writes console lines, resending the rest after a partial write and stopping on an error or a
 * zero-byte write.
 */
#include "core/console.hpp"

#include <unistd.h>

#include <string>

namespace talmir {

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

}  // namespace talmir
