/*
 * Rejects every built-in call, naming the "module" string from the arguments, or an empty name
 * when it is absent or not a string.
 */
#include "api/builtin.hpp"

#include <string>
#include <utility>

namespace talmir::api {

void dispatch_builtin(bridge::Json args, bridge::ReplyTarget reply) {
  const bridge::Json module = args.is_object() ? args.value("module", bridge::Json()) : bridge::Json();
  const std::string name = module.is_string() ? module.get<std::string>() : std::string();
  std::move(reply).reject("The `" + name +
                          "` module is not enabled. You must enable one of its APIs in the allowlist.");
}

}  // namespace talmir::api
