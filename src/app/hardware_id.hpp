// The machine identifier of get_hardware_id: SHA-256 over host name, OS version and kernel release.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace talmir::app {

// Where the identifier's facts come from; each returns nullopt when its source fails.
struct HardwareSources {
  // The host name's bytes up to the first zero byte (not yet checked for UTF-8).
  std::function<std::optional<std::string>()> host_name;
  // A whole file's bytes.
  std::function<std::optional<std::string>(const char* path)> read_file;
  // The 65-byte release field of uname.
  std::function<std::optional<std::array<char, 65>>()> kernel_release;
};

HardwareSources system_hardware_sources();

// The parts that succeeded (host name, OS version, kernel release) joined with "|".
std::string hashed_text(const HardwareSources& sources);
// The first 32 lowercase hex digits of the SHA-256 digest of hashed_text.
std::string hardware_id(const HardwareSources& sources);
// hardware_id of the running system.
std::string get_hardware_id();

}  // namespace talmir::app
