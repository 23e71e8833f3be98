/*
 * Runs a table of byte strings through ClassifyNulBytes and checks that it tells text without
 * NULs, UTF-16 without a byte order mark and text with stray NULs apart.
 */
#include "textio/nul_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes of an ASCII text in UTF-16, little- or big-endian.
std::string Utf16(std::string_view text, bool little) {
  std::string out;
  for (char c : text) {
    // Braces list the two bytes, so '5' gives 35 00 little-endian and 00 35 big-endian;
    // parentheses would mean a count and a fill character.
    out += little ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return out;
}

// Cases holding NULs need the s suffix: "5\0"s is two bytes, while a plain literal would end at
// its first NUL.
TEST(NulBytesTest, Utf16WithoutItsMarkAndStrayNuls) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string bytes;
    NulBytes verdict;
  } cases[] = {
      {"a text", "25\r\n&Le &ma&tin\r\n", NulBytes::kNone},
      {"empty", "", NulBytes::kNone},
      {"UTF-16LE", Utf16("25\r\n&Le &ma&tin\r\n", true), NulBytes::kUtf16},
      {"UTF-16BE", Utf16("50 60\r\n61 70\r\n", false), NulBytes::kUtf16},
      {"UTF-16LE cut inside a character", Utf16("500\r\n", true) + "4", NulBytes::kUtf16},
      {"one character", "5\0"s, NulBytes::kUtf16},
      // é and the CJK 一 (U+4E00, its low byte 0) in a Latin text.
      {"UTF-16LE with a character of low byte 0",
       Utf16("25\r\n&Fr", true) + "\xE8\0"s + "\0\x4E"s + Utf16("re &Jac&ques\r\n", true),
       NulBytes::kUtf16},
      {"a NUL in a text", "50 60\r\n61\0 70\r\n"s, NulBytes::kStray},
      {"NULs on both sides", "\0\0\0\0a\0\0b"s, NulBytes::kStray},
      {"a few NULs in a long text", "50 60\r\n61 70\r\n\0\r\n90 100\r\n\0"s, NulBytes::kStray},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyNulBytes(c.bytes), c.verdict) << c.what;
  }
}

}  // namespace
