#include "bridge/reply.hpp"

#include <string_view>

namespace talmir::bridge {
namespace {

// Objects and arrays longer than this are handed to JSON.parse, which a script engine reads faster
// than a large literal.
constexpr std::size_t kMaxLiteralSize = 10240;
// Script engines refuse strings this long, so such a value stays a literal.
constexpr std::size_t kMaxParseArgumentSize = 1073741822;

std::string value_text(std::string json) {
  if (json.size() <= kMaxLiteralSize || (json.front() != '{' && json.front() != '[')) return json;
  std::string escaped = "JSON.parse('";
  escaped.reserve(json.size() + json.size() / 8 + 16);
  for (char c : json) {
    if (c == '\\' || c == '\'') escaped.push_back('\\');
    escaped.push_back(c);
  }
  escaped += "')";
  return escaped.size() < kMaxParseArgumentSize ? escaped : json;
}

// The nlohmann message without its "[json.exception.type_error.316] " prefix.
std::string_view without_exception_tag(std::string_view what) {
  if (what.starts_with("[json.exception.")) {
    if (auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return what;
}

}  // namespace

std::string callback_script(CallbackId id, const Json& value) {
  const std::string name = "window[\"_" + std::to_string(id) + "\"]";
  return "\n    if (" + name + ") {\n      " + name + "(" + value_text(value.dump()) +
         ")\n    } else {\n      console.warn(\"[ZORVA] Couldn't find callback id " + std::to_string(id) +
         " in window. This happens when the page was reloaded while an asynchronous native operation was "
         "running.\")\n    }";
}

void ReplyTarget::respond(CommandResult result) && {
  if (!window_) return;
  std::string script;
  try {
    script = callback_script(result.ok ? callback_ : error_, result.value);
  } catch (const Json::exception& e) {
    std::string reason = "failed to serialize the reply: " + std::string(without_exception_tag(e.what()));
    for (char& c : reason)
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';  // keeps the text itself serialisable
    script = callback_script(error_, Json(std::move(reason)));
  }
  window_->evaluate_script(std::move(script));
}

}  // namespace talmir::bridge
