// Random values from the operating system's random source (getrandom).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace talmir {

// Fills `out` completely; false when the random source cannot deliver.
bool os_random_bytes(std::span<std::uint8_t> out);
// A random unsigned 64-bit number from the operating system's source; throws when it fails.
std::uint64_t os_random_u64();

}  // namespace talmir
