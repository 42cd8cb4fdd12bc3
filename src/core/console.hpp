// The shell's console lines.
#pragma once

#include <string_view>

namespace talmir {

// Writes `text` and a line feed to `fd` in one write where the system allows, so a line is not
// interleaved with a child's output sharing the stream. Failures are ignored: the lines only inform.
void write_line(int fd, std::string_view text);

}  // namespace talmir
