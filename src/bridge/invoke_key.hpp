// The per-run invoke key that every page message must carry, and the Z85 text encoding it uses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace talmir::bridge {

// Z85: each big-endian 32-bit group becomes five base-85 digits, most significant first. The input
// length must be a multiple of 4 (std::invalid_argument otherwise).
std::string z85_encode(std::span<const std::uint8_t> bytes);

// 16 bytes from the operating system's random source as 20 Z85 characters; nullopt when the random
// source fails.
std::optional<std::string> generate_invoke_key();

}  // namespace talmir::bridge
