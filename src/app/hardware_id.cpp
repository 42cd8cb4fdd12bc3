/*
 * Derives a stable machine identifier from facts gathered through a HardwareSources set of
 * callables, so the system readers can be swapped out. hashed_text collects the host name, the OS
 * version from release files and the kernel release, each only when its source succeeds and, for
 * the first two, is valid UTF-8; hardware_id hashes that text with GLib's SHA-256.
 */
#include "app/hardware_id.hpp"

#include <glib.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/utf8.hpp"

namespace talmir::app {

namespace {

// The value after `prefix` on the first line that starts with it, double quotes removed.
std::optional<std::string> release_value(const std::string& text, std::string_view prefix) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    // A carriage return is stripped only on lines ended by a line feed; e.g.
    // `VERSION_ID="22.04"\r\n` with prefix VERSION_ID= yields 22.04.
    if (end != std::string::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(prefix)) {
      std::string value;
      for (char c : line.substr(prefix.size()))
        if (c != '"') value += c;
      return value;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> os_version(const HardwareSources& sources) {
  // os-release is tried first; a missing, non-UTF-8 or prefix-less file moves on to lsb-release.
  for (auto [path, prefix] : {std::pair{"/etc/os-release", "VERSION_ID="}, {"/etc/lsb-release", "DISTRIB_RELEASE="}}) {
    std::optional<std::string> text = sources.read_file(path);
    if (!text || !valid_utf8(*text)) continue;
    if (std::optional<std::string> value = release_value(*text, prefix)) return value;
  }
  return std::nullopt;
}

// Each byte as the code point of its value: 0x80..0xFF become two-byte UTF-8; zero bytes are skipped.
std::string widen_release(const std::array<char, 65>& field) {
  std::string out;
  for (char c : field) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) continue;
    if (b < 0x80) {
      out += c;
    } else {
      // E.g. byte 0xE9 becomes 0xC3 0xA9: the top two bits go into the lead byte, the low six into
      // the continuation byte.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> system_host_name() {
  // The limit is positive on Linux; 255 is the POSIX ceiling should the system report none.
  const long limit = sysconf(_SC_HOST_NAME_MAX);
  std::vector<char> buffer(limit > 0 ? static_cast<size_t>(limit) : 255, '\0');
  if (gethostname(buffer.data(), buffer.size()) != 0) return std::nullopt;
  // gethostname need not write a zero byte when the name is truncated, so the search is bounded by
  // the buffer's end.
  const auto zero = std::find(buffer.begin(), buffer.end(), '\0');
  return std::string(buffer.begin(), zero);
}

std::optional<std::string> system_read_file(const char* path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, nullptr)) return std::nullopt;
  std::string text(contents, length);
  g_free(contents);
  return text;
}

std::optional<std::array<char, 65>> system_kernel_release() {
  utsname names{};
  if (uname(&names) != 0) return std::nullopt;
  std::array<char, 65> release{};
  // uname's release field must be exactly 65 bytes for the whole-array copy to fit.
  static_assert(sizeof names.release == 65);
  std::memcpy(release.data(), names.release, release.size());
  return release;
}

}  // namespace

HardwareSources system_hardware_sources() { return {system_host_name, system_read_file, system_kernel_release}; }

std::string hashed_text(const HardwareSources& sources) {
  std::vector<std::string> parts;
  if (std::optional<std::string> host = sources.host_name(); host && valid_utf8(*host)) parts.push_back(*host);
  if (std::optional<std::string> version = os_version(sources)) parts.push_back(*version);
  if (std::optional<std::array<char, 65>> release = sources.kernel_release()) parts.push_back(widen_release(*release));

  std::string text;
  // Failed parts leave no placeholder, so e.g. a missing OS version gives "host|6.1.0" rather than
  // "host||6.1.0".
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += '|';
    text += parts[i];
  }
  return text;
}

std::string hardware_id(const HardwareSources& sources) {
  const std::string text = hashed_text(sources);
  std::unique_ptr<GChecksum, void (*)(GChecksum*)> checksum(g_checksum_new(G_CHECKSUM_SHA256), g_checksum_free);
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  // The checksum string is 64 hex digits; the unique_ptr frees the checksum after the returned
  // string has been built from it.
  return std::string(g_checksum_get_string(checksum.get()), 32);
}

std::string get_hardware_id() { return hardware_id(system_hardware_sources()); }

}  // namespace talmir::app
