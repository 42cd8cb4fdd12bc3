/*
 * Answers requests for embedded files: respond maps the URI to a path, looks the file up, and for
 * HTML pages with a policy configured fills in a policy built from the page, the table's hashes
 * and fresh nonces.
 */
#include "assets/asset_server.hpp"

#include "assets/request.hpp"
#include "assets/respond.hpp"
#include "config/config.hpp"
#include "core/random.hpp"
#include "core/utf8.hpp"

namespace talmir::assets {

namespace embedded {
extern const std::string_view icon_rgba;
}

Result<Response> respond(const AssetTable& table, std::string_view csp, std::string_view uri,
                         const std::function<void(std::string_view)>& log_error, const NonceSource& next_nonce) {
  const std::string path = request_path(uri);
  auto file = lookup(table, path, log_error);
  if (!file) return Error{std::string(kCouldNotGetFile)};

  // Non-HTML files and pages served with no policy go out as raw bytes, with no UTF-8 decoding.
  if (!file->is_html() || csp.empty()) {
    std::string type = content_type(path, file->bytes);
    return Response{std::move(file->bytes), std::move(type)};
  }

  std::string body = utf8_lossy(file->bytes);
  const std::string policy =
      policy_for_page(body, csp, table.global_hashes(), table.html_hashes(file->key), next_nonce);
  std::string type = content_type(path, body);
  // Only the first occurrence of the token is replaced; a page without it is served unchanged
  // apart from lossy decoding.
  if (auto at = body.find(kCspToken); at != std::string::npos) body.replace(at, kCspToken.size(), policy);
  return Response{std::move(body), std::move(type)};
}

Result<Response> serve(std::string_view uri, const std::function<void(std::string_view)>& log_error) {
  return respond(AssetTable::embedded(), config::get().csp, uri, log_error, os_random_u64);
}

std::span<const std::uint8_t> default_icon_rgba() {
  return {reinterpret_cast<const std::uint8_t*>(embedded::icon_rgba.data()), embedded::icon_rgba.size()};
}

}  // namespace talmir::assets
