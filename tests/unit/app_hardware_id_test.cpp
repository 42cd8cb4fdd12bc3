/*
 * Checks how the hardware id text is built from three injected sources: the host name, a file
 * reader and the kernel release field. fixture wraps fixed answers into HardwareSources lambdas,
 * and release_field pads a string into the 65-char array form the kernel source returns. The case
 * table traces hashed_text through sources that fail, the rules for finding the version line, and
 * the UTF-8 checks. The last two tests pin known ids and check that the id of the running system
 * is repeatable.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/hardware_id.hpp"

namespace talmir::app {
namespace {

// Copies the bytes into a zero-filled array, so every unused trailing char reads as a zero byte.
std::array<char, 65> release_field(std::string_view bytes) {
  std::array<char, 65> field{};
  std::copy(bytes.begin(), bytes.end(), field.begin());
  return field;
}

// Sources with fixed answers; a file not in `files` cannot be opened.
HardwareSources fixture(std::optional<std::string> host, std::map<std::string, std::string> files,
                        std::optional<std::array<char, 65>> release) {
  // Each lambda captures its data by value, so the returned sources outlive the arguments. A path
  // that is not in files gives nullopt, as an unreadable file would.
  return {[host] { return host; },
          [files](const char* path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
          },
          [release] { return release; }};
}

// The rows show that os-release is read first, and lsb-release is read only when os-release gives
// no usable version.
constexpr const char* kOs = "/etc/os-release";
constexpr const char* kLsb = "/etc/lsb-release";

TEST(AppHardwareId, HashedText) {
  const auto kernel = release_field("6.8.0-31-generic");
  struct Case {
    const char* name;
    HardwareSources sources;
    std::string expected;
  };
  // Parts that succeed are joined with '|' in the order host, version, kernel, and a failed source
  // drops both its part and its separator. For example, with no version the text is
  // node1|6.8.0-31-generic, while an empty value still keeps its place and gives h||…. The version
  // keeps spaces, single quotes and a final unmatched CR but loses every double quote. A file or
  // host name with invalid UTF-8 is dropped as a whole. Each kernel byte becomes the code point of
  // equal value, so 0xE9 comes out as C3 A9, and zero bytes are skipped.
  const Case cases[] = {
      {"worked example", fixture("node1", {{kOs, "NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\n"}}, kernel),
       "node1|22.04|6.8.0-31-generic"},
      {"no version anywhere", fixture("node1", {{kOs, "NAME=x\n"}, {kLsb, "DISTRIB_ID=x"}}, kernel),
       "node1|6.8.0-31-generic"},
      {"all sources fail", fixture(std::nullopt, {}, std::nullopt), ""},
      {"empty value keeps its place, lsb unread",
       fixture("h", {{kOs, "VERSION_ID=\n"}, {kLsb, "DISTRIB_RELEASE=9\n"}}, kernel), "h||6.8.0-31-generic"},
      {"os-release missing", fixture("h", {{kLsb, "DISTRIB_RELEASE=22.04\n"}}, std::nullopt), "h|22.04"},
      {"os-release without the line", fixture("h", {{kOs, "ID=x\n"}, {kLsb, "DISTRIB_RELEASE=7"}}, std::nullopt),
       "h|7"},
      {"first line wins", fixture("h", {{kOs, "VERSION_ID=1\nVERSION_ID=2\n"}}, std::nullopt), "h|1"},
      {"indented or other case does not match",
       fixture("h", {{kOs, " VERSION_ID=1\nversion_id=2\n"}, {kLsb, "DISTRIB_RELEASE=3"}}, std::nullopt), "h|3"},
      {"single quotes and spaces stay, all double quotes go",
       fixture("h", {{kOs, "VERSION_ID= '1\"2\"' \"\n"}}, std::nullopt), "h| '12' "},
      {"CRLF endings", fixture("h", {{kOs, "A=b\r\nVERSION_ID=\"24.04\"\r\nB=c\r\n"}}, std::nullopt), "h|24.04"},
      {"last line without LF keeps its CR", fixture("h", {{kOs, "VERSION_ID=5\r"}}, std::nullopt), "h|5\r"},
      {"invalid UTF-8 anywhere in os-release",
       fixture("h", {{kOs, "VERSION_ID=1\nX=\xff\n"}, {kLsb, "DISTRIB_RELEASE=2\n"}}, std::nullopt), "h|2"},
      {"surrogate encoding is invalid UTF-8",
       fixture("h", {{kOs, "VERSION_ID=1\xed\xa0\x80\n"}, {kLsb, "DISTRIB_RELEASE=2\n"}}, std::nullopt), "h|2"},
      {"valid multi-byte UTF-8 kept", fixture("h\xc3\xa9", {{kOs, "VERSION_ID=\xe2\x82\xac\n"}}, std::nullopt),
       "h\xc3\xa9|\xe2\x82\xac"},
      {"host name not UTF-8", fixture("n\xc3", {{kOs, "VERSION_ID=1"}}, kernel), "1|6.8.0-31-generic"},
      {"kernel bytes widened, zero bytes skipped",
       fixture(std::nullopt, {}, release_field(std::string_view("6.1\0x\xe9\xff", 7))), "6.1x\xc3\xa9\xc3\xbf"},
      {"empty kernel release still a part", fixture("h", {}, release_field("")), "h|"},
  };
  for (const Case& c : cases) EXPECT_EQ(hashed_text(c.sources), c.expected) << c.name;
}

TEST(AppHardwareId, DigestPrefix) {
  // Pins the id both for every source failing and for the worked example's sources, so any change
  // to how the text is built or digested alters these strings.
  EXPECT_EQ(hardware_id(fixture(std::nullopt, {}, std::nullopt)), "e3b0c44298fc1c149afbf4c8996fb924");
  EXPECT_EQ(hardware_id(fixture("node1", {{kOs, "VERSION_ID=\"22.04\"\n"}}, release_field("6.8.0-31-generic"))),
            "3157ae491b2b1f4c11b058300701aa74");
}

// This test reads the real machine, so only shape and repeatability are checked: 32 lowercase hex
// digits, the same value on a second call.
TEST(AppHardwareId, RunningSystemGivesStable32HexDigits) {
  const std::string id = get_hardware_id();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(id, get_hardware_id());
  // Ties the no-argument form to the injectable one over the system sources.
  EXPECT_EQ(id, hardware_id(system_hardware_sources()));
}

}  // namespace
}  // namespace talmir::app
