// Unhandled failures: the message goes to standard error and the whole process ends at once,
// from any thread, without clean-up.
#pragma once

#include <string_view>

namespace talmir::platform {

[[noreturn]] void fatal(std::string_view message);

}  // namespace talmir::platform
