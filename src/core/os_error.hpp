// Operating-system error texts: the C library's message, then " (os error N)".
#pragma once

#include <string>

namespace talmir {

std::string os_error_text(int error_number);

}  // namespace talmir
