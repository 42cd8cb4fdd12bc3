/*
 * Decides whether a page URL has the app's own origin and, if not, which remote rule covers it.
 * Both checks parse with GLib and scheme normalisation. The refusal text says which half of the
 * match failed.
 */
#include "bridge/access.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "bridge/doc_links.hpp"

namespace talmir::bridge {
namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

UriPtr parse_uri(std::string_view text) {
  // Copied so that g_uri_parse gets a NUL-terminated string, which a string_view need not provide.
  const std::string copy(text);
  return UriPtr(g_uri_parse(copy.c_str(), G_URI_FLAGS_SCHEME_NORMALIZE, nullptr));
}

// Two absent values count as equal; one absent and one present do not.
bool same_text(const char* a, const char* b) { return a && b ? std::string_view(a) == b : a == b; }

bool same_scheme(const char* a, const char* b) { return a && b && g_ascii_strcasecmp(a, b) == 0; }

std::string scope_failure(std::string subject) {
  return "Scope not defined for " + std::move(subject) + ". See " + std::string(kRemoteAccessDocLink) + " and " +
         std::string(kRemoteAccessConfigDocLink);
}

}  // namespace

bool is_local_url(std::string_view base_url, std::string_view url) {
  UriPtr base = parse_uri(base_url);
  UriPtr page = parse_uri(url);
  if (!base || !page || !g_uri_get_host(base.get())) return false;
  return same_scheme(g_uri_get_scheme(base.get()), g_uri_get_scheme(page.get())) &&
         same_text(g_uri_get_host(base.get()), g_uri_get_host(page.get())) &&
         g_uri_get_port(base.get()) == g_uri_get_port(page.get());
}

Result<RemoteIpcRule> find_remote_rule(std::span<const RemoteIpcRule> rules, std::string_view label,
                                       std::string_view url) {
  std::string scheme;
  std::optional<std::string> domain;  // the host name; unset for an IP address or no host
  if (UriPtr page = parse_uri(url)) {
    if (const char* s = g_uri_get_scheme(page.get())) scheme = s;
    const char* host = g_uri_get_host(page.get());
    // An IP-address host leaves domain unset, so no rule can match such a page by domain.
    if (host && *host && !g_hostname_is_ip_address(host)) domain = host;
  }

  bool window_matched = false, domain_matched = false;
  for (const RemoteIpcRule& rule : rules) {
    const bool matches_window = std::ranges::find(rule.windows, label) != rule.windows.end();
    // The domain comparison is exact and case-sensitive; a rule without a scheme accepts any
    // scheme.
    const bool matches_domain = domain && rule.domain == *domain && (!rule.scheme || *rule.scheme == scheme);
    if (matches_window && matches_domain) return rule;
    window_matched = window_matched || matches_window;
    domain_matched = domain_matched || matches_domain;
  }
  const std::string shown_url = "URL `" + std::string(url) + "`";
  const std::string shown_window = "window `" + std::string(label) + "`";
  // If any rule matched the window, the URL is named as out of scope; if only a domain matched,
  // the window is named; otherwise both are.
  if (window_matched) return Error{scope_failure(shown_url)};
  if (domain_matched) return Error{scope_failure(shown_window)};
  return Error{scope_failure(shown_window + " and " + shown_url)};
}

}  // namespace talmir::bridge
