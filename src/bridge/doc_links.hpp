// Links to the page-access documentation, quoted at the end of access refusals.
#pragma once

#include <string_view>

namespace talmir::bridge {

// The remote-domain IPC access list setting.
inline constexpr std::string_view kRemoteAccessDocLink =
    "file:///usr/share/doc/talmir-contributor-node/page-access.md#remote-access-list";
// How remote access is granted to a page.
inline constexpr std::string_view kRemoteAccessConfigDocLink =
    "file:///usr/share/doc/talmir-contributor-node/page-access.md#granting-remote-access";
// The built-in operations and their allowlist.
inline constexpr std::string_view kAllowlistDocLink =
    "file:///usr/share/doc/talmir-contributor-node/page-access.md#built-in-operations";

}  // namespace talmir::bridge
