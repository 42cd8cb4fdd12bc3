#include "config/config.hpp"

#include <gtest/gtest.h>

namespace talmir::config {
namespace {

TEST(Config, RecordValues) {
  const Config& c = get();
  EXPECT_EQ(c.package.product_name, "TALMIR Vidozudezer Uroz");
  EXPECT_EQ(c.package.package_name, "talmir-contributor-node");
  EXPECT_EQ(c.identifier, "com.brellwick.talmir-contributor");
  EXPECT_EQ(c.csp.size(), 143u);
  EXPECT_EQ(c.shell_open_pattern.size(), 42u);
  const WindowConfig& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "TALMIR Vidozudezer Uroz");
  EXPECT_EQ(w.inner_size.width, 1600);
  EXPECT_EQ(w.inner_size.height, 1000);
  ASSERT_TRUE(w.min_inner_size);
  EXPECT_EQ(w.min_inner_size->width, 1200);
  EXPECT_EQ(w.min_inner_size->height, 800);
  EXPECT_FALSE(w.max_inner_size);
  EXPECT_TRUE(w.center && w.resizable && w.visible && w.decorations);
  EXPECT_EQ(window_start_url(w.url), "zorva://localhost");
  EXPECT_EQ(window_start_url("other.html"), "zorva://localhost/other.html");
}

TEST(Config, VersionIsParsedOnce) {
  EXPECT_EQ(version(), (SemVer{1, 0, 0, "", ""}));
  EXPECT_EQ(&version(), &version());
  EXPECT_EQ(version().to_string(), "1.0.0");
}

TEST(SemVer, ParsesAndRejects) {
  auto v = SemVer::parse("2.10.3-rc.1+build.5");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->minor, 10u);
  EXPECT_EQ(v->pre_release, "rc.1");
  EXPECT_EQ(v->to_string(), "2.10.3-rc.1+build.5");
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.a.0", "1.0.0-", "1.0.0+", "1..0"})
    EXPECT_FALSE(SemVer::parse(bad)) << bad;
}

TEST(Config, OpenPatternIsUnicodeAware) {
  const Regex& re = shell_open_regex();
  EXPECT_TRUE(re.search("https://ab"));
  EXPECT_FALSE(re.search("https://a"));
  EXPECT_TRUE(re.search("mailto:ab"));
  EXPECT_TRUE(re.search("https://été"));  // \w covers Unicode letters
  EXPECT_FALSE(re.search("file:///etc/passwd"));
  EXPECT_FALSE(re.search("https://\xff\xfe"));
}

}  // namespace
}  // namespace talmir::config
