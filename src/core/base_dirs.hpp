// Per-user base directories (the freedesktop XDG conventions).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace talmir {

// Reads an environment variable; nullopt when unset. Tests pass their own.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup process_env();

// `HOME` when set and not empty, else the real user's entry in the user database.
std::optional<std::filesystem::path> home_dir(const EnvLookup& env);
// `XDG_DATA_HOME` when it holds an absolute path, else <home>/.local/share.
std::optional<std::filesystem::path> data_location(const EnvLookup& env);

// Creates `dir` and each missing parent with mode 0700 (the permission the XDG conventions ask of
// per-user data). Returns an error text, or nothing on success.
std::optional<std::string> create_private_dirs(const std::filesystem::path& dir);

}  // namespace talmir
