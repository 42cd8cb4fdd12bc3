/*
 * Decodes the JSON envelope of a page message into an IpcMessage and phrases its failures. The
 * envelope fields are taken out of the root object and type-checked one by one, and whatever
 * remains of the object becomes the call's arguments. Syntax errors from the JSON reader are
 * rewritten into short fixed phrases.
 */
#include "bridge/message.hpp"

#include <utility>

namespace talmir::bridge {
namespace {

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

// Turns the JSON reader's syntax error into a short description without positions or page text.
std::string describe_syntax_error(std::string_view what) {
  // Only the text after "while parsing " is read: the context runs up to " - " and the detail
  // follows it. A message without that phrase leaves both empty and ends as "expected value".
  constexpr std::string_view kContextStart = "while parsing ";
  std::string_view context, detail;
  if (auto at = what.find(kContextStart); at != std::string_view::npos) {
    std::string_view rest = what.substr(at + kContextStart.size());
    auto dash = rest.find(" - ");
    context = rest.substr(0, dash);
    if (dash != std::string_view::npos) detail = rest.substr(dash + 3);
  }
  const bool in_object = context.starts_with("object");
  const bool in_array = context == "array";
  if (detail.ends_with("; expected end of input")) return "trailing characters";
  // The contexts "object key" and "object separator" both count as in_object, so input cut off
  // there gives "EOF while parsing an object".
  if (detail.starts_with("unexpected end of input"))
    return in_object  ? "EOF while parsing an object"
           : in_array ? "EOF while parsing a list"
                      : "EOF while parsing a value";
  if (detail.starts_with("invalid string: missing closing quote")) return "EOF while parsing a string";
  // Keeps the reader's own description of the bad string, cut at "; last read" so that what
  // follows is not passed on.
  if (detail.starts_with("invalid string: ")) return std::string(detail.substr(0, detail.find("; last read")));
  if (detail.starts_with("invalid number")) return "invalid number";
  if (context == "object key") return "key must be a string";
  if (context == "object separator") return "expected `:`";
  if (in_object) return "expected `,` or `}`";
  if (in_array) return "expected `,` or `]`";
  return "expected value";
}

// Fields of the envelope; a decoding error names the first one that fails.
struct FieldReader {
  Json& object;
  std::string error;

  // The value of `key` taken out of the object, or nullptr when absent.
  std::optional<Json> take(const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    // Moved out and erased so that the field does not remain in the object that later becomes the
    // arguments.
    Json value = std::move(*it);
    object.erase(it);
    return value;
  }

  std::optional<CallbackId> id(const std::optional<Json>& value) {
    // Once an error is recorded, later fields are skipped, so the reported field is the first to
    // fail in reading order: cmd, callback, error, key, module.
    if (!value || !error.empty()) return std::nullopt;
    // Only non-negative integers pass: -1 gives "invalid type: integer `-1`, expected u64", and
    // 1.5 is refused as floating point.
    if (value->is_number_unsigned()) return value->get<CallbackId>();
    error = invalid_type(*value, "u64");
    return std::nullopt;
  }

  std::optional<std::string> text(const std::optional<Json>& value, bool null_is_missing) {
    if (!value || !error.empty()) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    // For the key and the module, a JSON null means absent; for cmd, null is a type error.
    if (!(null_is_missing && value->is_null())) error = invalid_type(*value, "a string");
    return std::nullopt;
  }
};

}  // namespace

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + json_literal(value);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

Result<IpcMessage> decode_ipc_message(std::string_view text) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return Error{describe_syntax_error(e.what())};
  }
  // A valid document that is not an object, such as [1], is refused as "invalid type: sequence,
  // expected a map".
  if (!root.is_object()) return Error{invalid_type(root, "a map")};

  FieldReader fields{root, {}};
  auto cmd = fields.take("cmd");
  auto callback = fields.take("callback");
  auto error = fields.take("error");
  auto key = fields.take("__ZORVA_INVOKE_KEY__");
  auto module = fields.take("__zorvaModule");

  IpcMessage message;
  auto cmd_text = fields.text(cmd, false);
  auto callback_id = fields.id(callback);
  auto error_id = fields.id(error);
  message.invoke_key = fields.text(key, true);
  message.module = fields.text(module, true);
  if (!fields.error.empty()) return Error{std::move(fields.error)};

  // Type errors are reported before missing fields; among missing fields, cmd is named first, then
  // callback, then error.
  for (const auto& [name, present] :
       {std::pair{"cmd", cmd_text.has_value()}, std::pair{"callback", callback_id.has_value()},
        std::pair{"error", error_id.has_value()}}) {
    if (!present) return Error{std::string("missing field `") + name + "`"};
  }
  message.cmd = std::move(*cmd_text);
  message.callback = *callback_id;
  message.error = *error_id;
  message.args = std::move(root);
  return message;
}

std::string json_error_script(std::string_view description) {
  // The description is embedded as a JSON string literal, so it enters the script as data.
  return "console.error(" + json_literal("JSON error: " + std::string(description)) + ")";
}

}  // namespace talmir::bridge
