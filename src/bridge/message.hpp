// The page message: one JSON object per call, decoded into its envelope and its arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/reply.hpp"
#include "core/result.hpp"

namespace talmir::bridge {

struct IpcMessage {
  std::string cmd;
  CallbackId callback = 0;
  CallbackId error = 0;
  std::optional<std::string> invoke_key;  // "__ZORVA_INVOKE_KEY__"; null counts as missing
  std::optional<std::string> module;      // "__zorvaModule": a built-in operation call when set
  Json args = Json::object();             // every other top-level key with its value
};

// Decodes one posted text. The error is a description such as "missing field `callback`" or
// "trailing characters" (without the "JSON error: " prefix).
Result<IpcMessage> decode_ipc_message(std::string_view text);

// The script that reports a decoding failure in the page's console:
// console.error("JSON error: <description>").
std::string json_error_script(std::string_view description);

// How a JSON value is named in decoding errors: "integer `-1`", "string \"x\"", "null", "map"...
std::string describe_json_value(const Json& value);

}  // namespace talmir::bridge
