/*
 * Tests two checks on what a page may reach. is_local_url compares a URL's origin with the app's
 * own origin. find_remote_rule picks the first rule that fits a window label and a URL. When no
 * rule fits, the message names the window, the URL or both, and ends with the two documentation
 * links.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bridge/access.hpp"
#include "bridge/doc_links.hpp"

namespace talmir::bridge {
namespace {

TEST(BridgeAccess, LocalityComparesSchemeHostAndPort) {
  struct Case {
    const char* url;
    bool local;
  };
  const Case cases[] = {
      {"zorva://localhost/index.html", true},
      {"zorva://localhost", true},
      {"zorva://localhost/a/b?c#d", true},
      {"zorva://localhost:8080/", false},
      {"zorva://example.com/", false},
      {"http://localhost:5003/", false},
      {"http://localhost/", false},
      {"about:blank", false},
      {"", false},
      {"not a url", false},
  };
  // Only an exact match of scheme, host and port counts, so an explicit port, another host or
  // another scheme is not local.
  for (const Case& c : cases) EXPECT_EQ(is_local_url("zorva://localhost", c.url), c.local) << c.url;
  // A URL with no host is never local, even when it is identical to the base.
  EXPECT_FALSE(is_local_url("mailto:someone", "mailto:someone"));
}

TEST(BridgeAccess, RuleScanFindsTheFirstRuleMatchingWindowAndDomain) {
  const std::string links =
      ". See " + std::string(kRemoteAccessDocLink) + " and " + std::string(kRemoteAccessConfigDocLink);
  const std::vector<RemoteIpcRule> rules = {
      {"https", "example.com", {"main"}, {"a"}, false},
      {std::nullopt, "example.com", {"main"}, {"b"}, true},
      {std::nullopt, "other.org", {"side"}, {}, true},
      {std::nullopt, "127.0.0.1", {"main"}, {}, true},
  };
  struct Case {
    std::vector<RemoteIpcRule> rules;
    const char* label;
    const char* url;
    const char* plugin_of_rule;  // null when the scan fails
    std::string error;
  };
  // The first rule that lists the label and accepts the URL wins. On failure, the window part
  // appears when no rule lists the label, and the URL part appears when no rule accepts the URL;
  // for example, other with example.com names only the window.
  const Case cases[] = {
      {rules, "main", "https://example.com/x", "a", ""},
      {rules, "main", "http://example.com/x", "b", ""},
      {rules, "main", "http://127.0.0.1/", nullptr, "Scope not defined for URL `http://127.0.0.1/`" + links},
      {rules, "main", "http://other.org/", nullptr, "Scope not defined for URL `http://other.org/`" + links},
      {rules, "other", "http://example.com/", nullptr, "Scope not defined for window `other`" + links},
      {rules, "other", "http://nowhere.net/", nullptr,
       "Scope not defined for window `other` and URL `http://nowhere.net/`" + links},
      {{},
       "main",
       "http://localhost:5003/",
       nullptr,
       "Scope not defined for window `main` and URL `http://localhost:5003/`" + links},
      {rules, "side", "", nullptr, "Scope not defined for URL ``" + links},
  };
  for (const Case& c : cases) {
    Result<RemoteIpcRule> found = find_remote_rule(c.rules, c.label, c.url);
    if (c.plugin_of_rule) {
      ASSERT_TRUE(found) << c.url << ": " << found.error();
      EXPECT_EQ(found.value().plugins, std::vector<std::string>{c.plugin_of_rule}) << c.url;
    } else {
      ASSERT_FALSE(found) << c.url;
      EXPECT_EQ(found.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace talmir::bridge
