/*
 * Parses and prints semantic versions and holds the configuration record with the values derived
 * from it. get, version and shell_open_regex each build their value once in a function-local
 * static, so the first call is where a malformed version or pattern throws, and every later call
 * returns the same object.
 */
#include "config/config.hpp"

#include <charconv>
#include <stdexcept>

namespace talmir::config {

namespace {

// A numeric identifier of a version: digits only, no leading zero unless it is "0".
std::optional<std::uint64_t> numeric_part(std::string_view s) {
  // Leading zeros are rejected ("01"), and from_chars fails on a value above 2^64-1 and the end
  // check on trailing non-digits, as in "1a".
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool valid_identifiers(std::string_view s) {
  if (s.empty()) return false;
  std::size_t start = 0;
  while (true) {
    auto dot = s.find('.', start);
    auto part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer v;
  // The build part is cut off first and the pre-release next, so in "1.2.3-rc.1+b-5" the build is
  // "b-5" and the pre-release "rc.1"; a dash inside the build never splits it.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = text.substr(plus + 1);
    if (!valid_identifiers(v.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre_release = text.substr(dash + 1);
    if (!valid_identifiers(v.pre_release)) return std::nullopt;
    text = text.substr(0, dash);
  }
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto n = numeric_part(text.substr(0, dot));
    if (!n) return std::nullopt;
    *fields[i] = *n;
    text = i < 2 ? text.substr(dot + 1) : std::string_view{};
  }
  return v;
}

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!pre_release.empty()) s += '-' + pre_release;
  if (!build.empty()) s += '+' + build;
  return s;
}

const Config& get() {
  static const Config config;
  return config;
}

const SemVer& version() {
  static const SemVer v = [] {
    auto parsed = SemVer::parse(get().package.version);
    if (!parsed) throw std::logic_error("the configured version is not a semantic version");
    return *parsed;
  }();
  return v;
}

const Regex& shell_open_regex() {
  static const Regex regex(get().shell_open_pattern);
  return regex;
}

std::string window_start_url(std::string_view url) {
  if (url == "index.html") return std::string(app_base_url);
  std::string base(app_base_url);
  if (!url.empty() && url.front() != '/') base += '/';
  return base + std::string(url);
}

}  // namespace talmir::config
