#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "bridge/invoke_key.hpp"

namespace talmir::bridge {
namespace {

TEST(BridgeInvokeKey, Z85EncodesBigEndianGroups) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {std::vector<std::uint8_t>(16, 0x00), "00000000000000000000"},
      {std::vector<std::uint8_t>(16, 0xFF), "%nSc0%nSc0%nSc0%nSc0"},
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
      {{0x00, 0x00, 0x00, 0x01}, "00001"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(z85_encode(c.bytes), c.text);
  EXPECT_THROW(z85_encode(std::vector<std::uint8_t>(5, 0)), std::invalid_argument);
}

TEST(BridgeInvokeKey, GeneratedKeysAreTwentyZ85Characters) {
  const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::set<std::string> keys;
  for (int i = 0; i < 4; ++i) {
    std::optional<std::string> key = generate_invoke_key();
    ASSERT_TRUE(key);
    ASSERT_EQ(key->size(), 20u);
    EXPECT_EQ(key->find_first_not_of(alphabet), std::string::npos) << *key;
    keys.insert(*key);
  }
  EXPECT_EQ(keys.size(), 4u);
}

}  // namespace
}  // namespace talmir::bridge
