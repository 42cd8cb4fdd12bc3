/*
 * Creates the per-run invoke key: 16 bytes from os_random_bytes, rendered as Z85 text.
 */
#include "bridge/invoke_key.hpp"

#include <array>
#include <stdexcept>
#include <string_view>

#include "core/random.hpp"

namespace talmir::bridge {
namespace {

constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kZ85Alphabet.size() == 85);

}  // namespace

std::string z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) throw std::invalid_argument("z85_encode: length is not a multiple of 4");
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 24 | std::uint32_t{bytes[i + 1]} << 16 |
                          std::uint32_t{bytes[i + 2]} << 8 | std::uint32_t{bytes[i + 3]};
    char digits[5];
    for (int d = 4; d >= 0; --d) {
      // Digits fill from the right, so the most significant comes first: the group 00 00 00 01
      // gives "00001". Five digits are enough because 85^5 exceeds 2^32.
      digits[d] = kZ85Alphabet[group % 85];
      group /= 85;
    }
    out.append(digits, 5);
  }
  return out;
}

std::optional<std::string> generate_invoke_key() {
  // Sixteen bytes make four groups, hence 20 characters and no length exception.
  std::array<std::uint8_t, 16> bytes{};
  if (!os_random_bytes(bytes)) return std::nullopt;
  return z85_encode(bytes);
}

}  // namespace talmir::bridge
