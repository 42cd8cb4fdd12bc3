// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <string>
#include <string_view>

namespace talmir {

// The length of the well-formed sequence at the start of non-empty `s`, or the length of its maximal
// ill-formed prefix (at least 1) as a negative number.
int utf8_sequence_length(std::string_view s);
bool valid_utf8(std::string_view text);
// `bytes` with each maximal ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace talmir
