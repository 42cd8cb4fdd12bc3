/*
 * Tests the base-directory helpers using an injected environment lookup and a real temporary
 * directory. fake_env turns a map into an EnvLookup that returns nullopt for unset names, so
 * data_location and home_dir can be checked without touching the process environment. The second
 * test creates nested directories and checks the mode of each new level.
 */
#include "core/base_dirs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>

namespace talmir {
namespace {

EnvLookup fake_env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(BaseDirs, DataLocation) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;
  } cases[] = {
      {{{"HOME", "/home/u"}}, "/home/u/.local/share"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}, "/data"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "relative/data"}}, "/home/u/.local/share"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}}, "/home/u/.local/share"},
  };
  // XDG_DATA_HOME is used only when it is absolute and non-empty; otherwise the data location is
  // $HOME/.local/share.
  for (const auto& c : cases) EXPECT_EQ(data_location(fake_env(c.env)), c.expected);
  // An empty HOME falls back to the user database.
  EXPECT_TRUE(home_dir(fake_env({{"HOME", ""}})).has_value());
}

TEST(BaseDirs, CreatesMissingParentsPrivately) {
  char tmpl[] = "/tmp/talmir-dirs-XXXXXX";
  // mkdtemp fills in the XXXXXX in place and returns null on failure, so the assertion stops the
  // test before any path is built from an unfilled template.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path root(tmpl);
  const auto dir = root / "a" / "b" / "com.example";
  EXPECT_EQ(create_private_dirs(dir), std::nullopt);
  // Every created level must have owner-only permissions, not just the last one.
  for (const auto& p : {root / "a", root / "a" / "b", dir}) {
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  EXPECT_EQ(create_private_dirs(dir), std::nullopt);  // existing: fine
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace talmir
