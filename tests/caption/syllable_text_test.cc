/*
 * Checks how caption lines are cut into the syllable texts shown on screen. Single lines come
 * first, with the colour marker handed in. Then a caption file is opened and read through a
 * SyllableReader, where each syllable also carries its line number in the file.
 */
#include "caption/syllable_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/scoped_console.h"
#include "textio/text_bytes.h"
#include "support/work_folder.h"

namespace {

using Texts = std::vector<std::string>;

// Text before the first '&' belongs to no syllable, so "pre &a&b" gives two. An '&' with nothing
// behind it still counts: "&&x&" gives an empty text, "x" and another empty text.
TEST(SyllableTextTest, WhatEachSyllableShows) {
  struct Case {
    std::string line;
    std::string_view marker;
    Texts texts;
  } cases[] = {
      {"&Sing &a &song", kColourMarkerUtf8, {"Sing", "a", "song"}},
      {"pre &a&b", kColourMarkerUtf8, {"a", "b"}},
      {"no mark", kColourMarkerUtf8, {}},
      {"&&x&", kColourMarkerUtf8, {"", "x", ""}},
      {"&  a \t&b", kColourMarkerUtf8, {"a", "b"}},
      {"&a\tb&c", kColourMarkerUtf8, {"a b", "c"}},
      // Colour switches, local and persistent, and a lone marker, which is
      // text.
      {"&r\xC2\xA7" "c2\xC2\xA7ouge &\xC2\xA7+c3\xC2\xA7vert &5 \xC2\xA7", kColourMarkerUtf8,
       {"rouge", "vert", "5 \xC2\xA7"}},
      {"&r\xA7" "c2\xA7" "ouge&\xE9t\xE9", kColourMarkerSingleByte,
       {"rouge", "\xC3\xA9t\xC3\xA9"}},
      // Mark-up goes; a '<' that opens no tag stays.
      {"&<i>it</i>&a < b&<b>x&y</b>&<a href=x&y>", kColourMarkerUtf8, {"it", "a < b", "x", "y", "<a href=x", "y>"}},
      // An '&' inside a switch's name opens no syllable on screen; its text
      // comes last.
      {"&a\xC2\xA7" "c&2\xC2\xA7" "b&c", kColourMarkerUtf8, {"ab", "c", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SyllableTexts(c.line, c.marker), c.texts) << c.line;
  }
}

TEST(SyllableTextTest, Windows1252AsUtf8) {
  std::string out;
  // 0x81 has no character in Windows-1252 and keeps its number, U+0081, where 0x80 becomes the
  // three-byte euro sign.
  AppendWindows1252AsUtf8("a\x80\x81\x9F\xA0\xFF", out);
  EXPECT_EQ(out, "a\xE2\x82\xAC\xC2\x81\xC5\xB8\xC2\xA0\xC3\xBF");
}

TEST(SyllableTextTest, TheCaptionTextsSyllablesWithTheirLines) {
  WorkFolder folder;
  ScopedConsole console;
  folder.Write("c.txt", "25\r\n&one &two|&three\r\n\r\n<intro>\r\n&four\r\n");
  CaptionText caption;
  ASSERT_EQ(OpenCaptionText(caption, folder.At("c.txt")), 0u);
  ReadFirstCaptionToken(caption);
  BeginCaptionLinesAfterFirstToken(caption);
  SyllableReader reader(caption);
  Syllable syllable;
  std::vector<std::pair<std::string, std::int64_t>> all;
  while (ReadSyllable(reader, syllable)) all.emplace_back(syllable.text, syllable.line);
  EXPECT_EQ(all, (std::vector<std::pair<std::string, std::int64_t>>{
                     {"one", 2}, {"two", 2}, {"three", 2}, {"four", 5}}));
}

}  // namespace
