/*
 * Checks the text of ASS karaoke subtitles byte for byte. Small helpers build a row line from
 * coloured pieces and turn it into one Dialogue event, which is compared with the full expected
 * string: timing tags, colours, escapes and line end. Two further tests look at the header, whose
 * styles fix where the upper and lower rows stand, at the default size and at a larger one. Events
 * name those styles, so the two halves have to agree.
 */
#include "formats/karaoke_ass.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Colours go in as RRGGBB and come out in ASS order, blue first: "00C0FF" is written &HFFC000&.
KaraokePiece Piece(std::string text, std::string unsung = "FFFFFF",
                   std::string singing = "FFFF00", std::string sung = "00C0FF") {
  return {std::move(text), std::move(unsung), std::move(singing), std::move(sung), {}};
}

// The event is appended to an empty string, so an empty result means that no event was written.
std::string Event(const KaraokeRowLine& line) {
  std::string out;
  AppendKaraokeEvent(line, out);
  return out;
}

TEST(KaraokeAssTest, ALineOfSyllables) {
  KaraokeRowLine line;
  line.appear = 1500;
  line.clear = 3800;
  // The two leading spaces become \h\h. The lead turns to its sung colour when the first syllable
  // starts, at 2000 - 1500 = 500 ms into the event.
  line.lead = {Piece("  Oh ")};
  KaraokePiece italic = Piece("Jac");
  italic.styles = {{TextStyle::kItalic, true}};
  // Times count from appear in centiseconds: \k50 waits from 1500 to 2000, \kf40 sings to 2400.
  line.syllables = {{2000, 2400, {Piece("Fr\xC3\xA8")}},
                    // Rounded at both ends, halves up: 2405 to 2.41 s.
                    {2405, 2794, {Piece("re ")}},
                    // A colour switch inside a syllable: a second piece.
                    {3000, 3200, {italic, Piece("ques", "C0C0C0", "FF4040", "FF8000")}}};
  // The second syllable runs from 241 to 279 after rounding, hence \k1, \kf38 and a switch at 2790
  // - 1500 = 1290, not 1294. The piece "ques" shares its syllable's \kf20 and gets colour tags
  // only.
  EXPECT_EQ(Event(line),
            "Dialogue: 0,0:00:01.50,0:00:03.80,Upper,,0,0,0,,"
            "{\\1c&HFFFFFF&\\2c&HFFFFFF&\\t(500,500,\\1c&HFFC000&)}\\h\\hOh "
            "{\\k50}{\\kf40\\1c&H00FFFF&\\2c&HFFFFFF&\\t(900,900,\\1c&HFFC000&)}Fr\xC3\xA8"
            "{\\k1}{\\kf38\\1c&H00FFFF&\\2c&HFFFFFF&\\t(1290,1290,\\1c&HFFC000&)}re "
            "{\\k21}{\\kf20\\1c&H00FFFF&\\2c&HFFFFFF&\\t(1700,1700,\\1c&HFFC000&)\\i1}Jac"
            "{\\1c&H4040FF&\\2c&HC0C0C0&\\t(1700,1700,\\1c&H0080FF&)}ques\r\n");
}

TEST(KaraokeAssTest, EdgesOfALine) {
  struct Case {
    const char* name;
    KaraokeRowLine line;
    std::string event;
  } cases[] = {
      {"the lower row; the style's colours; no text; reserved characters",
       {true, 2000, 2300, {}, {{2000, 2100, {Piece("", "", "", "")}},
                               {2100, 2200, {Piece("{a}\\b", "", "", "")}}}},
       "Dialogue: 0,0:00:02.00,0:00:02.30,Lower,,0,0,0,,"
       "{\\kf10\\1c\\2c}\xE2\x81\xA0{\\kf10\\1c\\2c}\\{a\\}\\\xE2\x81\xA0" "b\r\n"},
      {"a syllable of no pieces; sung in its singing colour",
       {false, 1000, 1000, {}, {{1000, 1000, {}}, {1000, 1010, {Piece("a", "1", "FF0000", "FF0000")}}}},
       "Dialogue: 0,0:00:01.00,0:00:01.00,Upper,,0,0,0,,"
       "{\\kf0}\xE2\x81\xA0{\\kf1\\1c&H0000FF&\\2c}a\r\n"},
      {"a row with no syllables, as an intro screen's",
       {false, 0, 1234, {Piece("<intro>", "FF0000")}, {}},
       "Dialogue: 0,0:00:00.00,0:00:01.23,Upper,,0,0,0,,{\\1c&H0000FF&\\2c&H0000FF&}<intro>\r\n"},
      {"a row with no syllables that rounds to nothing", {false, 1000, 1004, {Piece("x")}, {}}, ""},
  };
  // Empty text needs a word joiner to carry its tags, and one after a backslash keeps "\b" from
  // reading as a tag. 1000 to 1004 rounds to no time at all, so that row gives nothing.
  for (const Case& c : cases) EXPECT_EQ(Event(c.line), c.event) << c.name;
}

TEST(KaraokeAssTest, TheHeaderPinsTheRows) {
  TemplateStyle style;
  style.title = "Fr\xC3\xA8re\r\nJacques";
  // Commas separate the fields of a style line, so the one in the font name has to become a space.
  style.fontFamily = "Verdana, sans";
  style.fontSizePixels = 40;
  const std::string header = KaraokeAssHeader(style);
  EXPECT_TRUE(header.starts_with("\xEF\xBB\xBF[Script Info]\r\n")) << header;
  EXPECT_NE(header.find("Title: Fr\xC3\xA8re  Jacques\r\n"), std::string::npos) << header;
  // The upper row's bottom 4 pixels above the lower row's top (a line of
  // 50 pixels over a margin of 24).
  EXPECT_NE(header.find("Style: Upper,Verdana  sans,40,&H00FFFFFF,&H00FFFFFF,&H00000000,"
                        "&H80000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,78,1\r\n"),
            std::string::npos)
      << header;
  // The lower row hangs from the top at 480 - 24 - 50 = 406; the upper stands 24 + 50 + 4 = 78
  // above the bottom, at 402.
  EXPECT_NE(header.find("Style: Lower,Verdana  sans,40,&H00FFFFFF,&H00FFFFFF,&H00000000,"
                        "&H80000000,0,0,0,0,100,100,0,0,1,2,0,8,10,10,406,1\r\n"),
            std::string::npos)
      << header;
  EXPECT_TRUE(header.ends_with("[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, "
                               "MarginR, MarginV, Effect, Text\r\n"));
}

// At another play resolution the layout is the same picture: 1280x720 is
// 1.5 times 480 high and twice 640 wide.
TEST(KaraokeAssTest, TheHeaderScalesToThePlayResolution) {
  TemplateStyle style;
  style.fontSizePixels = 40;
  const std::string header = KaraokeAssHeader(style, 1280, 720);
  EXPECT_NE(header.find("PlayResX: 1280\r\nPlayResY: 720\r\n"), std::string::npos) << header;
  // Size 60, lines of 75 over a margin of 36, 6 pixels apart.
  EXPECT_NE(header.find(",60,&H00FFFFFF,&H00FFFFFF,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,"
                        "3,0,2,20,20,117,1\r\n"),
            std::string::npos)
      << header;
  // 720 - 36 - 75 = 609 for the lower row; the upper one's 117 is 36 + 75 + 6.
  EXPECT_NE(header.find(",1,3,0,8,20,20,609,1\r\n"), std::string::npos) << header;
}

}  // namespace
