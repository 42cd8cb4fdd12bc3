#include <gtest/gtest.h>

#include "bridge/message.hpp"

namespace talmir::bridge {
namespace {

TEST(BridgeMessage, DecodesEnvelopeAndCollectsArguments) {
  Result<IpcMessage> m = decode_ipc_message(
      R"({"cmd":"zorva","callback":4294967295,"error":18446744073709551615,"__ZORVA_INVOKE_KEY__":"k",)"
      R"("__zorvaModule":"Fs","message":{"cmd":"readTextFile"},"n":null} )");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m.value().cmd, "zorva");
  EXPECT_EQ(m.value().callback, 4294967295u);
  EXPECT_EQ(m.value().error, 18446744073709551615u);
  EXPECT_EQ(m.value().invoke_key, "k");
  EXPECT_EQ(m.value().module, "Fs");
  EXPECT_EQ(m.value().args, Json::parse(R"({"message":{"cmd":"readTextFile"},"n":null})"));
}

TEST(BridgeMessage, NullKeyAndModuleCountAsMissing) {
  Result<IpcMessage> m =
      decode_ipc_message(R"({"cmd":"x","callback":1,"error":2,"__ZORVA_INVOKE_KEY__":null,"__zorvaModule":null})");
  ASSERT_TRUE(m) << m.error();
  EXPECT_FALSE(m.value().invoke_key);
  EXPECT_FALSE(m.value().module);
  EXPECT_EQ(m.value().args, Json::object());
}

TEST(BridgeMessage, DecodingErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"cmd":"x","error":2})", "missing field `callback`"},
      {R"({"callback":1,"error":2})", "missing field `cmd`"},
      {R"({"cmd":"x","callback":1})", "missing field `error`"},
      {R"({"cmd":"x","callback":-1,"error":2})", "invalid type: integer `-1`, expected u64"},
      {R"({"cmd":"x","callback":1.5,"error":2})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"cmd":"x","callback":1,"error":"2"})", "invalid type: string \"2\", expected u64"},
      {R"({"cmd":"x","callback":18446744073709551616,"error":2})",
       "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
      {R"({"cmd":"x","callback":null,"error":2})", "invalid type: null, expected u64"},
      {R"({"cmd":"x","callback":1,"error":2,"__ZORVA_INVOKE_KEY__":5})",
       "invalid type: integer `5`, expected a string"},
      {R"({"cmd":true,"callback":1,"error":2})", "invalid type: boolean `true`, expected a string"},
      {R"({"cmd":"x","callback":1,"error":2,"__zorvaModule":[]})", "invalid type: sequence, expected a string"},
      {R"("x")", "invalid type: string \"x\", expected a map"},
      {R"([1])", "invalid type: sequence, expected a map"},
      {R"(null)", "invalid type: null, expected a map"},
      {R"({"cmd":"x","callback":1,"error":2} x)", "trailing characters"},
      {R"({"cmd":"x","callback":1,"error":2}{})", "trailing characters"},
      {"", "EOF while parsing a value"},
      {R"({"cmd":"x")", "EOF while parsing an object"},
      {R"([1,)", "EOF while parsing a value"},
      {R"({"cmd":"x)", "EOF while parsing a string"},
      {"hello", "expected value"},
      {R"({"cmd" "x"})", "expected `:`"},
      {R"({"cmd":"x" 1})", "expected `,` or `}`"},
      {R"({1:2})", "key must be a string"},
      {R"([1 2])", "expected `,` or `]`"},
      {R"(-)", "invalid number"},
  };
  for (const Case& c : cases) {
    Result<IpcMessage> m = decode_ipc_message(c.text);
    ASSERT_FALSE(m) << c.text;
    EXPECT_EQ(m.error(), c.error) << c.text;
  }
}

TEST(BridgeMessage, ErrorScriptQuotesTheDescription) {
  EXPECT_EQ(json_error_script("missing field `callback`"), R"(console.error("JSON error: missing field `callback`"))");
  EXPECT_EQ(json_error_script("invalid type: string \"a\nb\", expected a map"),
            R"(console.error("JSON error: invalid type: string \"a\nb\", expected a map"))");
}

}  // namespace
}  // namespace talmir::bridge
