// Answers to page calls: a success or failure JSON value delivered exactly once through a script
// that calls the page's callback.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/window_port.hpp"

namespace talmir::bridge {

using Json = nlohmann::json;
using CallbackId = std::uint64_t;

// `value` as compact JSON text, usable as a JavaScript literal; invalid UTF-8 becomes U+FFFD.
inline std::string json_literal(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

struct CommandResult {
  bool ok;
  Json value;
  static CommandResult success(Json value) { return {true, std::move(value)}; }
  static CommandResult failure(Json value) { return {false, std::move(value)}; }
};

// The window a call came from and its two callback ids. Move-only; respond and reject consume it,
// so a call is answered at most once, and a target dropped unanswered is a bug the type makes visible.
class ReplyTarget {
 public:
  ReplyTarget(WindowRef window, CallbackId callback, CallbackId error)
      : window_(std::move(window)), callback_(callback), error_(error) {}
  ReplyTarget(ReplyTarget&&) noexcept = default;
  ReplyTarget& operator=(ReplyTarget&&) noexcept = default;
  ReplyTarget(const ReplyTarget&) = delete;
  ReplyTarget& operator=(const ReplyTarget&) = delete;

  void respond(CommandResult result) &&;
  void reject(std::string text) && { std::move(*this).respond(CommandResult::failure(Json(std::move(text)))); }

  const WindowRef& window() const { return window_; }
  CallbackId callback() const { return callback_; }
  CallbackId error() const { return error_; }

 private:
  WindowRef window_;
  CallbackId callback_;
  CallbackId error_;
};

// The reply script that calls window["_<id>"] with `value`: its compact JSON text, or a JSON.parse
// call on it for a large object or array. Throws Json::exception when `value` cannot be serialised.
std::string callback_script(CallbackId id, const Json& value);

}  // namespace talmir::bridge
