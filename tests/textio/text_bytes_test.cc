#include "textio/text_bytes.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

TEST(TextBytesTest, TrimBlanksCutsEveryByteUpTo0x20AtBothEnds) {
  const struct {
    std::string_view text;
    std::string_view trimmed;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"a", "a"},
      {"\t a b \r\n", "a b"},
      // 0x1A and NUL are bytes of 0x20 or less too; 0x7F and 0xA0 are not.
      {std::string_view("\x1A" "x\0", 3), "x"},
      {"\x7F" "x\xA0", "\x7F" "x\xA0"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << c.text;
}

TEST(TextBytesTest, ControlBytesAreEscapedAsUpperCaseHex) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"plain", "plain"},
      {std::string_view("a\0b", 3), "a\\x00b"},
      {"\t\x1F\x7F", "\\x09\\x1F\\x7F"},
      // Space and bytes above 0x7F stay as they are.
      {" \xC3\xA9\x80", " \xC3\xA9\x80"},
  };
  for (const auto& c : cases) {
    std::string out = ">";
    AppendEscapingControls(out, c.text);
    EXPECT_EQ(out, ">" + std::string(c.shown));
  }
}

}  // namespace
