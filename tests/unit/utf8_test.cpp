#include "core/utf8.hpp"

#include <gtest/gtest.h>

namespace talmir {
namespace {

TEST(Utf8, LossyDecodingAndValidity) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain \u00E9\u20AC\U0001F600", "plain \u00E9\u20AC\U0001F600"},
      {std::string_view("nul\0ok", 6), std::string_view("nul\0ok", 6)},
      {"a\x80z", "a\uFFFDz"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong lead
      {"\xE2\x82z", "\uFFFDz"},                          // truncated sequence counts once
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98", "\uFFFD"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(utf8_lossy(in), out) << in;
    EXPECT_EQ(valid_utf8(in), in == out) << in;
  }
}

}  // namespace
}  // namespace talmir
