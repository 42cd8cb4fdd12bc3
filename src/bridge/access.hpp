// Which pages may call: local pages (same origin as the app base URL) always, remote pages only
// through a rule of the remote-domain IPC access list.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "bridge/bridge.hpp"
#include "core/result.hpp"

namespace talmir::bridge {

// True when `base_url` is hierarchical and `url` has the same scheme, host and port.
bool is_local_url(std::string_view base_url, std::string_view url);

// The first rule that matches both the window label and the URL's scheme and domain, or the scope
// failure text ("Scope not defined for ... See <links>").
Result<RemoteIpcRule> find_remote_rule(std::span<const RemoteIpcRule> rules, std::string_view label,
                                       std::string_view url);

}  // namespace talmir::bridge
