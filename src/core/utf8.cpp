/*
 * Validates and repairs UTF-8 one sequence at a time, with valid_utf8 and utf8_lossy both stepping
 * by the length utf8_sequence_length returns.
 */
#include "core/utf8.hpp"

namespace talmir {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

int utf8_sequence_length(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return 1;
  int length = 0;
  // Only the second byte has a lead-dependent range; lead 0xE0 needs 0xA0..0xBF, so "\xE0\x80"
  // stops at i = 1 and returns -1.
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    // A truncated sequence counts the bytes it has: "\xE2\x82" at the end of the text returns -2.
    if (static_cast<std::size_t>(i) >= s.size()) return -i;
    const auto c = static_cast<unsigned char>(s[i]);
    const bool ok = i == 1 ? c >= low && c <= high : continuation(c);
    if (!ok) return -i;
  }
  return length;
}

bool valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const int n = utf8_sequence_length(text);
    if (n < 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const int n = utf8_sequence_length(bytes);
    if (n > 0) {
      out.append(bytes.substr(0, n));
    } else {
      out.append(kReplacement);
    }
    // Ill-formed prefixes are skipped by their negated length, so a trailing "\xE2\x82" yields one
    // U+FFFD, not two.
    bytes.remove_prefix(n > 0 ? n : -n);
  }
  return out;
}

}  // namespace talmir
