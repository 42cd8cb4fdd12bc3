/*
 * Finds the user's home and data directories through an injectable environment lookup, and creates
 * directories with owner-only permissions.
 */
#include "core/base_dirs.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/os_error.hpp"

namespace talmir {

namespace fs = std::filesystem;

EnvLookup process_env() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::optional<fs::path> home_dir(const EnvLookup& env) {
  if (auto home = env("HOME"); home && !home->empty()) return fs::path(*home);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when no limit is known, so a 16384-byte buffer is used then; a failed lookup
  // or a missing entry yields nullopt.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return std::nullopt;
  return fs::path(found->pw_dir);
}

std::optional<fs::path> data_location(const EnvLookup& env) {
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') return fs::path(*xdg);
  auto home = home_dir(env);
  if (!home) return std::nullopt;
  return *home / ".local/share";
}

std::optional<std::string> create_private_dirs(const fs::path& dir) {
  fs::path current;
  for (const auto& part : dir) {
    current /= part;
    // Each prefix of the path is created in turn; EEXIST lets existing parents, including "/",
    // pass and leaves their modes unchanged.
    if (mkdir(current.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return current.string() + ": " + os_error_text(errno);
  }
  struct stat st {};
  // The final stat catches a last component that already existed as something other than a
  // directory.
  if (stat(dir.c_str(), &st) != 0) return dir.string() + ": " + os_error_text(errno);
  if (!S_ISDIR(st.st_mode)) return dir.string() + ": " + os_error_text(ENOTDIR);
  return std::nullopt;
}

}  // namespace talmir
