// Unhandled failures: the message goes to standard error and the whole process ends at once,
// from any thread, without clean-up.
#pragma once

#include <string_view>

namespace talmir::platform {

[[noreturn]] void fatal(std::string_view message);

// Writes one line (a line feed is added) to a file descriptor with a single write; errors are ignored.
void write_line(int fd, std::string_view text);

}  // namespace talmir::platform
