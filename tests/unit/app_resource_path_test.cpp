/*
 * Tests how the resource directory and resource file paths are found from an executable path, an
 * optional appdir value and a package name. The fixture builds a temporary tree with bin beside
 * lib/<package>, so the rule that looks for lib beside bin has a real directory to find. The
 * build-directory and fallback rows use paths that need not exist. map_resource_name is checked on
 * its own, and the last test runs against the real test binary.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/resource_path.hpp"

namespace talmir::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPackage = "talmir-contributor-node";

// A temporary tree: <root>/opt/x/bin/node and <root>/opt/x/lib/<package>/.
class AppResourceDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // Putting the process id in the name keeps concurrent test processes from sharing one tree.
    root_ = fs::temp_directory_path() / ("talmir-app-res-" + std::to_string(getpid()));
    fs::create_directories(root_ / "opt/x/bin");
    fs::create_directories(root_ / "opt/x/lib" / kPackage);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(AppResourceDir, ResolutionOrder) {
  struct Case {
    const char* name;
    std::optional<fs::path> executable;
    std::optional<std::string> appdir;
    std::optional<fs::path> expected;
  };
  // resource_dir returns the existing lib directory in canonical form, and the temporary root may
  // go through a symlink, so the expectation is canonicalised too.
  const fs::path installed = fs::canonical(root_ / "opt/x/lib" / kPackage);
  // The rows trace the order. A parent folder named exactly target/release or target/debug is
  // returned as it stands. Otherwise lib/<package> beside the executable's bin is used if it
  // exists, then <appdir>/usr/lib/<package>, then /usr/lib/<package>. With no executable the
  // result is nullopt, even when appdir is set.
  const Case cases[] = {
      {"release build dir", "/src/app/target/release/node", "/appdir", "/src/app/target/release"},
      {"debug build dir", "/src/app/target/debug/node", std::nullopt, "/src/app/target/debug"},
      {"not quite a build dir", "/src/target/releases/node", std::nullopt, fs::path("/usr/lib") / kPackage},
      {"lib beside bin wins over APPDIR", root_ / "opt/x/bin/node", "/appdir", installed},
      {"APPDIR without lib beside bin", root_ / "opt/bin/node", "/appdir", fs::path("/appdir/usr/lib") / kPackage},
      {"nothing else", root_ / "opt/bin/node", std::nullopt, fs::path("/usr/lib") / kPackage},
      {"no executable", std::nullopt, "/appdir", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resource_dir({c.executable, c.appdir, kPackage}), c.expected) << c.name;
  }
}

TEST_F(AppResourceDir, LocatorAppendsTheMappedName) {
  // resolve joins the mapped name to the resource directory; with no executable there is no
  // directory and so no path.
  ResourceLocator locator({root_ / "opt/x/bin/node", std::nullopt, kPackage});
  EXPECT_EQ(locator.resolve("rivadovevez_app.py"),
            fs::canonical(root_ / "opt/x/lib" / kPackage) / "rivadovevez_app.py");
  EXPECT_EQ(ResourceLocator({std::nullopt, std::nullopt, kPackage}).resolve("rivadovevez_app.py"), std::nullopt);
}

TEST(AppResourceName, ComponentMapping) {
  // Each component is kept, except that '..' becomes _up_, a leading root becomes _root_, and '.'
  // and a trailing slash are dropped. For example, /a/../b/./c under /r gives
  // /r/_root_/a/_up_/b/c.
  const std::pair<const char*, const char*> cases[] = {
      {"rivadovevez_app.py", "/r/rivadovevez_app.py"},
      {"/a/../b/./c", "/r/_root_/a/_up_/b/c"},
      {"../x", "/r/_up_/x"},
      {"./d/", "/r/d"},
  };
  for (auto [name, expected] : cases) EXPECT_EQ(map_resource_name("/r", name), fs::path(expected)) << name;
}

TEST(AppResourceName, CapturedLocatorFindsTheRunningProgram) {
  // The test binary does not live in a target/ folder of its own, so only check a path comes back.
  std::optional<fs::path> path = ResourceLocator::capture().resolve("rivadovevez_app.py");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->filename(), "rivadovevez_app.py");
  EXPECT_TRUE(path->is_absolute());
}

}  // namespace
}  // namespace talmir::app
