/*
 * Finds the directory holding installed resources and maps resource names into it. ResourceLocator
 * either carries a fixed ResourceEnv or, from capture, fills in the process's own executable path
 * on each lookup; resource_dir then picks the first matching layout and map_resource_name keeps
 * the name inside that directory.
 */
#include "app/resource_path.hpp"

#include <cstdlib>
#include <system_error>

#include "config/config.hpp"

namespace talmir::app {

namespace fs = std::filesystem;

namespace {

bool ends_with_build_dir(const std::string& dir) {
  return dir.ends_with("/target/debug") || dir.ends_with("/target/release");
}

// The running program file with links resolved, found once; nullopt when it cannot be determined.
const std::optional<fs::path>& process_executable() {
  // A function-local static is initialized once, even with concurrent first calls; a failed lookup
  // stays nullopt for the process's life.
  static const std::optional<fs::path> executable = []() -> std::optional<fs::path> {
    std::error_code ec;
    fs::path path = fs::canonical("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return path;
  }();
  return executable;
}

}  // namespace

std::optional<fs::path> resource_dir(const ResourceEnv& env) {
  if (!env.executable) return std::nullopt;
  const fs::path exe_dir = env.executable->parent_path();
  if (ends_with_build_dir(exe_dir.string())) return exe_dir;

  std::error_code ec;
  const fs::path beside = exe_dir / ".." / "lib" / env.package_name;
  if (fs::exists(beside, ec)) {
    fs::path canonical = fs::canonical(beside, ec);
    // If canonicalizing fails after the existence check, lookup falls through to the APPDIR and
    // system locations.
    if (!ec) return canonical;
  }
  if (env.appdir) return fs::path(*env.appdir) / "usr" / "lib" / env.package_name;
  return fs::path("/usr/lib") / env.package_name;
}

fs::path map_resource_name(const fs::path& dir, std::string_view name) {
  fs::path out = dir;
  for (const fs::path& part : fs::path(name)) {
    // E.g. "../x.py" under /d becomes /d/_up_/x.py and "/etc/a" becomes /d/_root_/etc/a; empty
    // parts come from a trailing slash.
    if (part.empty() || part == ".") continue;
    if (part == "/")
      out /= "_root_";
    else if (part == "..")
      out /= "_up_";
    else
      out /= part;
  }
  return out;
}

ResourceLocator::ResourceLocator(ResourceEnv env) : ResourceLocator(std::move(env), false) {}

ResourceLocator::ResourceLocator(ResourceEnv env, bool executable_from_process)
    : env_(std::move(env)), executable_from_process_(executable_from_process) {}

ResourceLocator ResourceLocator::capture() {
  ResourceEnv env;
  if (const char* appdir = std::getenv("APPDIR")) env.appdir = appdir;
  env.package_name = std::string(config::get().package.package_name);
  return ResourceLocator(std::move(env), true);
}

std::optional<fs::path> ResourceLocator::resolve(std::string_view name) const {
  std::optional<fs::path> dir;
  if (executable_from_process_) {
    // A copy, so `env_` never stores the executable and each call reads the cached one.
    ResourceEnv env = env_;
    env.executable = process_executable();
    dir = resource_dir(env);
  } else {
    dir = resource_dir(env_);
  }
  if (!dir) return std::nullopt;
  return map_resource_name(*dir, name);
}

}  // namespace talmir::app
