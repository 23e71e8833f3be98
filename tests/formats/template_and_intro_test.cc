/*
 * Checks what is read from a SAMI file used as a sample: its title and paragraph style, and the
 * timed screens of its intro. Both parsers take the raw bytes and return a plain struct, so each
 * test feeds a short literal and compares fields. Input that lacks a part leaves that field empty
 * or zero.
 */
#include <string>

#include <gtest/gtest.h>

#include "formats/intro_screens.h"
#include "formats/template_style.h"

namespace {

TEST(TemplateStyleTest, TitleAndParagraphRule) {
  const TemplateStyle sample = ParseTemplateStyle(
      "<SAMI>\r\n<HEAD>\r\n<TITLE>Fr\xC3\xA8re Jacques</TITLE>\r\n"
      "<STYLE TYPE=\"text/css\">\r\n<!--\r\n"
      "P { margin-left: 8pt; text-align: center; font-size: 20pt;\r\n"
      "    font-family: 'Arial Narrow', sans-serif; font-weight: bold;\r\n"
      "    color: #FFC; background-color: #000000; }\r\n"
      ".KRCC { Name: Karaoke; lang: fr-FR; SAMIType: CC; }\r\n-->\r\n</STYLE>\r\n");
  EXPECT_EQ(sample.title, "Fr\xC3\xA8re Jacques");
  EXPECT_EQ(sample.fontFamily, "Arial Narrow");
  EXPECT_EQ(sample.fontSizePixels, 27);  // 20 pt at 96 pixels an inch
  EXPECT_TRUE(sample.bold);
  // The short form doubles each digit: #FFC becomes FFFFCC.
  EXPECT_EQ(sample.colour, "FFFFCC");
  EXPECT_EQ(sample.background, "000000");

  // A Windows-1252 title, a rule for P among others, sizes in pixels.
  const TemplateStyle latin = ParseTemplateStyle(
      "<title>\xE9t\xE9</title><style>.a { color: #111111 } h1, p { font-size: 30px;"
      " font-weight: 400 }</style>");
  // A lone E9 byte is not valid UTF-8, so the title is read as Windows-1252 and returned in UTF-8.
  EXPECT_EQ(latin.title, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(latin.fontSizePixels, 30);
  EXPECT_FALSE(latin.bold);
  // The one colour given belongs to .a, not to P.
  EXPECT_EQ(latin.colour, "");

  const TemplateStyle none = ParseTemplateStyle("<SAMI><BODY>");
  EXPECT_EQ(none.title, "");
  EXPECT_EQ(none.fontSizePixels, 0);
}

TEST(IntroScreensTest, BlocksTheSampleUses) {
  const IntroScreens intro = ParseIntroScreens(
      "<SYNC Start=0><P Class=KRCC>Fr\xC3\xA8re Jacques\r\n<br>(chanson traditionnelle)\r\n"
      "<sync start=\"1500\"><p class=KRCC>&nbsp;<BR/>seul en bas\r\n");
  ASSERT_EQ(intro.screens.size(), 2u);
  EXPECT_FALSE(intro.otherContent);
  EXPECT_EQ(intro.encoding, TextEncoding::kUtf8);
  EXPECT_EQ(intro.screens[0].time, 0);
  EXPECT_EQ(intro.screens[0].upper.text, "Fr\xC3\xA8re Jacques");
  EXPECT_EQ(intro.screens[0].lower.text, "(chanson traditionnelle)");
  EXPECT_EQ(intro.screens[1].time, 1500);
  // An upper row of just &nbsp; counts as no row, while the lower one keeps its text.
  EXPECT_FALSE(intro.screens[1].hasUpper);
  EXPECT_EQ(intro.screens[1].lower.text, "seul en bas");
}

TEST(IntroScreensTest, AnythingElseIsNoted) {
  // In order: text before the first block, a block without a time, a third row, and text after the
  // closing tags.
  const char* const others[] = {
      "texte hors bloc\r\n<SYNC Start=0><P>a",
      "<SYNC><P>sans temps",
      "<SYNC Start=0><P>a<br>b<br>c",
      "<SYNC Start=0><P>a\r\n</BODY></SAMI>\r\napres",
  };
  for (const char* bytes : others) {
    SCOPED_TRACE(bytes);
    EXPECT_TRUE(ParseIntroScreens(bytes).otherContent);
  }
  // The closing tags and the line break after them are not other content.
  EXPECT_FALSE(ParseIntroScreens("<SYNC Start=0><P>a\r\n</BODY></SAMI>\r\n").otherContent);
  EXPECT_EQ(ParseIntroScreens("<SYNC Start=0>\xE9").encoding, TextEncoding::kWindows1252);
}

}  // namespace
