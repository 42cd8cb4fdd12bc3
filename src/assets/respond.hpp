// The request handling behind `serve`, with the table, the configured policy and the nonce source
// passed in.
#pragma once

#include <functional>
#include <string_view>

#include "assets/asset_server.hpp"
#include "assets/asset_table.hpp"
#include "assets/csp.hpp"
#include "core/result.hpp"

namespace talmir::assets {

inline constexpr std::string_view kCouldNotGetFile = "Could not get requested file.";

// Answers `uri` from `table`. HTML files get a policy built from `csp` (none when `csp` is empty)
// in their first "__ZORVA_CSP__".
Result<Response> respond(const AssetTable& table, std::string_view csp, std::string_view uri,
                         const std::function<void(std::string_view)>& log_error, const NonceSource& next_nonce);

}  // namespace talmir::assets
