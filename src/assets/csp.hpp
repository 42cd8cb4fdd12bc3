// The content security policy sent with a served HTML page: the configured policy with a fresh nonce
// for each nonce token of the page, and the page's hashes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.hpp"

namespace talmir::assets {

inline constexpr std::string_view kScriptNonceToken = "__ZORVA_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNonceToken = "__ZORVA_STYLE_NONCE__";
inline constexpr std::string_view kCspToken = "__ZORVA_CSP__";

// Draws the random number behind one nonce.
using NonceSource = std::function<std::uint64_t()>;

class CspPolicy {
 public:
  // Directives separated by ";", each a name and its sources separated by single spaces; a later
  // directive of the same name replaces an earlier one.
  static CspPolicy parse(std::string_view text);

  // The sources of directive `name`, which is added without sources when absent.
  std::vector<std::string>& sources(std::string_view name);
  // Each directive as its name and sources joined by single spaces; directives joined by "; ".
  std::string render() const;

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> directives_;
};

// Replaces each `token` in `body`, one at a time, with a fresh nonce; returns the nonces in order.
std::vector<std::string> replace_nonce_tokens(std::string& body, std::string_view token, const NonceSource& next);

// Puts fresh nonces into the tokens of `body` and returns the policy text for it: `configured` with
// "'self'", the nonces and the hashes (`global` first, then `file`) added to "script-src" and
// "style-src" where the page has any.
std::string policy_for_page(std::string& body, std::string_view configured, std::span<const CspHash> global,
                            std::span<const CspHash> file, const NonceSource& next);

}  // namespace talmir::assets
