/*
 * Fills buffers from getrandom, looping over short reads and retrying on EINTR; any other failure
 * is reported to the caller.
 */
#include "core/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace talmir {

bool os_random_bytes(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // Flags 0 reads the urandom source, blocking only until it has first been initialised.
    ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::uint64_t os_random_u64() {
  std::uint64_t value = 0;
  if (!os_random_bytes({reinterpret_cast<std::uint8_t*>(&value), sizeof value}))
    throw std::runtime_error("the operating system's random source failed");
  return value;
}

}  // namespace talmir
