// The built-in operation dispatcher: answers a page call whose message names a module.
#pragma once

#include "bridge/reply.hpp"

namespace talmir::api {

// `args` is the call's arguments object with "module" set to the module name.
void dispatch_builtin(bridge::Json args, bridge::ReplyTarget reply);

}  // namespace talmir::api
