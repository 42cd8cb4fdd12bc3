/*
 * Builds the Content-Security-Policy text for one served page. The configured text is parsed into
 * an ordered list of directives. Each nonce token in the body is replaced by a number from the
 * nonce source. The nonces and the matching global and per-file hashes are then appended to
 * script-src and style-src before the list is rendered back to text.
 */
#include "assets/csp.hpp"

#include <algorithm>

namespace talmir::assets {

namespace {

std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// Splits at every separator and keeps empty parts: "a;;b" gives {"a", "", "b"}, and an empty input
// gives one empty part.
std::vector<std::string> split(std::string_view s, char separator) {
  std::vector<std::string> parts;
  while (true) {
    const auto at = s.find(separator);
    parts.emplace_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

void add_to_directive(CspPolicy& policy, std::string_view directive, CspHash::Kind kind,
                      const std::vector<std::string>& nonces, std::span<const CspHash> global,
                      std::span<const CspHash> file) {
  std::vector<std::string_view> hashes;
  for (auto list : {global, file})
    for (const CspHash& h : list)
      if (h.kind == kind) hashes.push_back(h.source);
  // A page with neither nonces nor hashes of this kind leaves the directive exactly as configured,
  // without even adding 'self'.
  if (nonces.empty() && hashes.empty()) return;

  auto& sources = policy.sources(directive);
  // 'self' is added at most once and before the nonces, so a configured directive that already
  // lists it keeps it in its own position.
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) sources.emplace_back("'self'");
  for (const auto& nonce : nonces) sources.push_back("'nonce-" + nonce + "'");
  for (auto hash : hashes) sources.emplace_back(hash);
}

}  // namespace

CspPolicy CspPolicy::parse(std::string_view text) {
  CspPolicy policy;
  for (const auto& piece : split(text, ';')) {
    const auto directive = trim(piece);
    if (directive.empty()) continue;
    auto tokens = split(directive, ' ');
    // Drops the directive name; tokens is never empty, because split returns one part even when
    // there is no space.
    std::vector<std::string> sources(std::make_move_iterator(tokens.begin() + 1),
                                     std::make_move_iterator(tokens.end()));
    policy.sources(tokens.front()) = std::move(sources);
  }
  return policy;
}

std::vector<std::string>& CspPolicy::sources(std::string_view name) {
  auto it = std::find_if(directives_.begin(), directives_.end(), [&](const auto& d) { return d.first == name; });
  if (it != directives_.end()) return it->second;
  // A new directive goes to the end, so render keeps the configured order and puts directives
  // created by add_to_directive after it.
  return directives_.emplace_back(std::string(name), std::vector<std::string>{}).second;
}

std::string CspPolicy::render() const {
  std::string text;
  for (const auto& [name, sources] : directives_) {
    if (!text.empty()) text += "; ";
    text += name;
    text += ' ';
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (i) text += ' ';
      text += sources[i];
    }
  }
  return text;
}

std::vector<std::string> replace_nonce_tokens(std::string& body, std::string_view token, const NonceSource& next) {
  std::vector<std::string> nonces;
  // The search resumes after the inserted nonce, so nonce text is never scanned again. With next()
  // returning 42, "a__ZORVA_SCRIPT_NONCE__b" becomes "a42b" and the result is {"42"}.
  for (auto at = body.find(token); at != std::string::npos; at = body.find(token, at)) {
    nonces.push_back(std::to_string(next()));
    body.replace(at, token.size(), nonces.back());
    at += nonces.back().size();
  }
  return nonces;
}

std::string policy_for_page(std::string& body, std::string_view configured, std::span<const CspHash> global,
                            std::span<const CspHash> file, const NonceSource& next) {
  CspPolicy policy = CspPolicy::parse(configured);
  // Script tokens are replaced, and their nonces drawn, before any style token, which fixes the
  // order in which the nonce source is called.
  const auto script_nonces = replace_nonce_tokens(body, kScriptNonceToken, next);
  add_to_directive(policy, "script-src", CspHash::Kind::script, script_nonces, global, file);
  const auto style_nonces = replace_nonce_tokens(body, kStyleNonceToken, next);
  add_to_directive(policy, "style-src", CspHash::Kind::style, style_nonces, global, file);
  return policy.render();
}

}  // namespace talmir::assets
