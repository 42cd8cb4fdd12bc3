// Serving the embedded files to the web view under "zorva://localhost", and the default window icon.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace talmir::assets {

struct Response {
  std::string body;
  std::string content_type;
};

// One request of the app scheme: request path, lookup with fallbacks, policy with fresh nonces,
// content type. Fails with "Could not get requested file." when nothing is found.
// `log_error` receives the fallback line without its line feed.
// Throws std::runtime_error only when the operating system's random source fails.
Result<Response> serve(std::string_view uri, const std::function<void(std::string_view)>& log_error);

inline constexpr std::string_view kCouldNotGetUri = "Could not get uri.";

// The default window icon: 32x32 RGBA, 4096 bytes.
std::span<const std::uint8_t> default_icon_rgba();

}  // namespace talmir::assets
