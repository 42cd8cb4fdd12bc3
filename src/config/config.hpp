// The compiled-in configuration record: every setting of the shell, fixed for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/regex.hpp"

namespace talmir::config {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release, build;

  static std::optional<SemVer> parse(std::string_view text);
  std::string to_string() const;
  bool operator==(const SemVer&) const = default;
};

struct PackageInfo {
  std::string_view product_name = "TALMIR Vidozudezer Uroz";
  // The folder name used for installed resources ("lib/<package name>").
  std::string_view package_name = "talmir-contributor-node";
  std::string_view version = "1.0.0";
  std::string_view authors = "Brellwick";
  std::string_view description = "Ziravurozuv node application for earning by sharing resources";
};

struct Size {
  double width, height;
};

struct WindowConfig {
  std::string_view label = "main";
  std::string_view url = "index.html";  // app-relative; "index.html" stands for the base URL itself
  std::string_view title = "TALMIR Vidozudezer Uroz";
  Size inner_size{1600, 1000};
  std::optional<Size> min_inner_size = Size{1200, 800};
  std::optional<Size> max_inner_size{};
  bool center = true;
  bool resizable = true;
  bool maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false;
  bool visible = true, focus = true, decorations = true;
  bool transparent = false, always_on_top = false, content_protected = false, skip_taskbar = false;
  bool file_drop_enabled = true;
};

struct Config {
  PackageInfo package;
  std::string_view identifier = "com.brellwick.talmir-contributor";
  std::array<WindowConfig, 1> windows{WindowConfig{}};
  std::string_view csp =
      "default-src 'self'; connect-src 'self' http://localhost:5003; "
      "script-src 'self' 'unsafe-inline' 'unsafe-eval'; style-src 'self' 'unsafe-inline'";
  bool freeze_prototype = false;
  bool with_global_api = true;
  std::string_view pattern = "brownfield";
  std::array<std::string_view, 2> fs_scope_allow{"$APPDATA/*", "$HOME/.talmir-*/*"};
  std::string_view shell_open_pattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
  std::string_view frontend_dist = "../dist";  // a folder, so pages are served from the app base URL
};

// The record, and the values derived from it once.
const Config& get();
const SemVer& version();
const Regex& shell_open_regex();

// "zorva://localhost": the origin of the embedded pages.
inline constexpr std::string_view app_base_url = "zorva://localhost";
// The address a window configured with `url` opens.
std::string window_start_url(std::string_view url);

}  // namespace talmir::config
