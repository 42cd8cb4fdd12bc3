// From a request URI to a stored file: the request path, the lookup with its fallbacks, and the
// content type of what is served.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace talmir::assets {

// Decodes every "%XX" (two hexadecimal digits) to its byte; any other "%" stays as it is. The result is
// read as UTF-8, ill-formed sequences replaced by U+FFFD.
std::string percent_decode(std::string_view text);

// The asset path a request URI asks for, without its leading "/": query and fragment dropped, the
// part after "zorva://localhost" (nothing for any other URI) without one trailing "/", percent-decoded;
// "index.html" when that is empty.
std::string request_path(std::string_view uri);

struct FoundFile {
  std::string key;
  std::string bytes;
  bool is_html() const { return key.ends_with(".html"); }
};

// Finds the file for `path`: the path itself, then path + ".html" (after a line to `log_error`),
// then path + "/index.html", then "/index.html".
std::optional<FoundFile> lookup(const AssetTable& table, std::string_view path,
                                const std::function<void(std::string_view)>& log_error);

// The type `body` is served with: detected from its content unless `path` ends with ".svg", otherwise
// (or when detection finds nothing definite, or plain text) taken from the suffix of `path`.
std::string content_type(std::string_view path, std::string_view body);

}  // namespace talmir::assets
