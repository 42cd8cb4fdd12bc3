// Where installed resources (the backend script) are looked up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace talmir::app {

// What resource lookup depends on: the running program file (links resolved), the APPDIR captured at
// start-up and the package name ("talmir-contributor-node").
struct ResourceEnv {
  std::optional<std::filesystem::path> executable;
  std::optional<std::string> appdir;
  std::string package_name;
};

// The resource directory, or nullopt when the executable path is unknown:
// - the executable's own directory when it ends in "/target/debug" or "/target/release";
// - else "<exe dir>/../lib/<package>" in canonical form, when it exists;
// - else "<APPDIR>/usr/lib/<package>" when APPDIR was set;
// - else "/usr/lib/<package>".
std::optional<std::filesystem::path> resource_dir(const ResourceEnv& env);

// Appends `name` to `dir` component by component: the root becomes "_root_", ".." becomes "_up_",
// "." is dropped.
std::filesystem::path map_resource_name(const std::filesystem::path& dir, std::string_view name);

class ResourceLocator {
 public:
  // The running process: APPDIR is read now; the executable path (/proc/self/exe) once, at first use.
  static ResourceLocator capture();
  // A fixed environment, executable included.
  explicit ResourceLocator(ResourceEnv env);

  // The absolute path of resource `name`, or nullopt when there is no resource directory.
  std::optional<std::filesystem::path> resolve(std::string_view name) const;

 private:
  ResourceLocator(ResourceEnv env, bool executable_from_process);

  ResourceEnv env_;
  bool executable_from_process_;
};

}  // namespace talmir::app
