/*
 * Turns a request URI into an asset key, finds the stored file with fallbacks, and picks the type
 * it is served with. request_path strips the query, the fragment, the app base URL and the leading
 * character, then percent-decodes the rest. lookup puts "/" back in front through key_of and tries
 * a chain of keys that ends at the start page. content_type prefers a GIO content sniff over the
 * file suffix.
 */
#include "assets/request.hpp"

#include <gio/gio.h>

#include <array>
#include <memory>
#include <utility>

#include "config/config.hpp"
#include "core/utf8.hpp"

namespace talmir::assets {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view suffix_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {"bin", "application/octet-stream"},
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  // The suffix is whatever follows the last dot anywhere in the path, or the whole path when there
  // is no dot: "/app.mjs" gives "mjs" and text/javascript, while "/data" matches no entry and
  // falls to text/html.
  const auto dot = path.rfind('.');
  const auto suffix = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [s, type] : kTypes)
    if (s == suffix) return type;
  return "text/html";
}

// The type GIO finds in the content, or nothing when it finds nothing definite.
std::optional<std::string> detect_type(std::string_view body) {
  if (body.empty()) return std::nullopt;  // no signature to go by
  gboolean uncertain = FALSE;
  // The caller owns the returned string, and the unique_ptr releases it with g_free.
  std::unique_ptr<gchar, decltype(&g_free)> guess(
      g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(body.data()), body.size(), &uncertain), g_free);
  if (!guess || uncertain) return std::nullopt;
  std::unique_ptr<gchar, decltype(&g_free)> mime(g_content_type_get_mime_type(guess.get()), g_free);
  if (!mime || g_content_type_is_unknown(guess.get())) return std::nullopt;
  return std::string(mime.get());
}

std::string key_of(std::string_view path) {
  std::string key(path.starts_with('/') ? "" : "/");
  key += path;
  return key;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both following characters must be hex digits: "%41" becomes "A", while "%zz" or a "%4" at
    // the end is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  // Decoded bytes may form ill-formed UTF-8, so they pass through utf8_lossy before being used as
  // a key.
  return utf8_lossy(bytes);
}

std::string request_path(std::string_view uri) {
  // Trace: "<base>/a%20b/?x=1" loses "?x=1", then the base, then the trailing slash, giving
  // "/a%20b". That decodes to "/a b" and is returned as "a b".
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string_view path;
  // A URI that does not start with the base leaves path empty and so gets "index.html".
  if (uri.starts_with(config::app_base_url)) path = uri.substr(config::app_base_url.size());
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty()) return "index.html";
  // Drop the first character, all of it: the text is well-formed UTF-8 here.
  const int first = utf8_sequence_length(decoded);
  return decoded.substr(static_cast<std::size_t>(first));
}

std::optional<FoundFile> lookup(const AssetTable& table, std::string_view path,
                                const std::function<void(std::string_view)>& log_error) {
  auto try_key = [&](std::string key) -> std::optional<FoundFile> {
    if (auto bytes = table.get(key)) return FoundFile{std::move(key), std::move(*bytes)};
    return std::nullopt;
  };
  // Because "/index.html" is tried last, a lookup returns nothing only when the start page itself
  // is absent or fails to decompress.
  if (auto found = try_key(key_of(path))) return found;
  const std::string p(path);
  // The line names only the ".html" fallback, although the "/index.html" tries follow if that one
  // misses too.
  if (log_error) log_error("Asset `" + p + "` not found; fallback to " + p + ".html");
  if (auto found = try_key(key_of(p + ".html"))) return found;
  if (auto found = try_key(key_of(p + "/index.html"))) return found;
  return try_key("/index.html");
}

std::string content_type(std::string_view path, std::string_view body) {
  if (!path.ends_with(".svg")) {
    // A text/plain verdict falls through to the suffix table, so a plain-text file named ".css" is
    // served as text/css.
    if (auto detected = detect_type(body); detected && *detected != "text/plain") return *detected;
  }
  return std::string(suffix_type(path));
}

}  // namespace talmir::assets
