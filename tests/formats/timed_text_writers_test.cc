#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formats/ass_writer.h"
#include "formats/subrip_writer.h"
#include "formats/webvtt_writer.h"
#include "formats/byte_sink.h"

namespace {

enum class Format { kAss, kSubRip, kWebVtt };

// A row given as (colour, text) runs.
using Runs = std::vector<std::pair<std::string, std::string>>;

RunRow MakeRow(const Runs& runs) {
  RunRow row;
  for (const auto& [colour, text] : runs) {
    row.runs.push_back(ColourRun{row.text.size(), ColourValue(colour)});
    row.text += text;
  }
  return row;
}

struct TestScreen {
  std::int32_t time;
  std::optional<Runs> upper;
  std::optional<Runs> lower;
};

class TimedTextWritersTest : public ::testing::Test {
 protected:
  // Writes the screens in the format; returns the file without its header
  // (for ASS what comes after the Format line of [Events], for WebVTT after
  // the STYLE block).
  std::string Write(Format format, const std::vector<TestScreen>& screens,
                    TextEncoding encoding = TextEncoding::kUtf8,
                    bool keepHeader = false) {
    StringSink file;
    std::unique_ptr<TimedTextWriter> writer;
    switch (format) {
      case Format::kAss:
        writer = std::make_unique<AssWriter>(file, style_);
        break;
      case Format::kSubRip:
        writer = std::make_unique<SubRipWriter>(file);
        break;
      case Format::kWebVtt:
        writer = std::make_unique<WebVttWriter>(file);
        break;
    }
    writer->Start(&c1_);
    for (const TestScreen& wanted : screens) {
      // A recorded row points into its row's text.
      const RunRow upperRuns = wanted.upper ? MakeRow(*wanted.upper) : RunRow{};
      const RunRow lowerRuns = wanted.lower ? MakeRow(*wanted.lower) : RunRow{};
      RecordedRow upper;
      RecordedRow lower;
      if (wanted.upper) upper.Record(upperRuns, encoding, notices_);
      if (wanted.lower) lower.Record(lowerRuns, encoding, notices_);
      writer->Show(RecordedScreen{wanted.time, wanted.upper ? &upper : nullptr,
                                  wanted.lower ? &lower : nullptr});
    }
    writer->Finish();
    const std::string& bytes = file.bytes();
    if (keepHeader || format == Format::kSubRip) return bytes;
    const std::string_view headerEnd = format == Format::kAss ? "Effect, Text\r\n" : "\r\r\n";
    return bytes.substr(bytes.find(headerEnd) + headerEnd.size());
  }

  MarkupNotices notices_;
  TemplateStyle style_;
  ColourEntry c1_ = [] {
    ColourEntry entry;
    entry.name = "c1";
    entry.unsung = "FFFFFF";
    entry.singing = "ff0000";
    entry.sung = "0000FF";
    return entry;
  }();
};

// Screens of a two-row display: a line alone, a singing screen with the
// next line previewed, a screen 1 ms later, the display cleared, and the
// last screen, which lasts to the end.
const std::vector<TestScreen> kScreens = {
    {1000, Runs{{"FFFFFF", "Sing a song"}}, {}},
    {2000, Runs{{"0000FF", ""}, {"FF0000", "Sing "}, {"FFFFFF", "a song"}},
     Runs{{"FFFFFF", "Goodbye"}}},
    {2001, {}, Runs{{"0000FF", "Good"}, {"FFFFFF", "bye"}}},
    {3000, {}, {}},
    {4000, Runs{{"0000FF", "Goodbye"}}, {}},
};

TEST_F(TimedTextWritersTest, ScreensInEachFormat) {
  EXPECT_EQ(Write(Format::kAss, kScreens),
            "Dialogue: 0,0:00:01.00,0:00:02.00,Upper,,0,0,0,,{\\c&HFFFFFF&}Sing a song\r\n"
            // 2000 to 2001 rounds to no length: left out.
            "Dialogue: 0,0:00:02.00,0:00:03.00,Lower,,0,0,0,,"
            "{\\c&HFF0000&}Good{\\c&HFFFFFF&}bye\r\n"
            "Dialogue: 0,0:00:04.00,99:59:59.99,Upper,,0,0,0,,{\\c&HFF0000&}Goodbye\r\n");
  EXPECT_EQ(Write(Format::kSubRip, kScreens),
            "1\r\n00:00:01,000 --> 00:00:02,000\r\n"
            "<font color=\"#FFFFFF\">Sing a song</font>\r\n\xC2\xA0\r\n\r\n"
            "2\r\n00:00:02,000 --> 00:00:02,001\r\n"
            "<font color=\"#FF0000\">Sing </font><font color=\"#FFFFFF\">a song</font>\r\n"
            "<font color=\"#FFFFFF\">Goodbye</font>\r\n\r\n"
            "3\r\n00:00:02,001 --> 00:00:03,000\r\n\xC2\xA0\r\n"
            "<font color=\"#0000FF\">Good</font><font color=\"#FFFFFF\">bye</font>\r\n\r\n"
            "4\r\n00:00:04,000 --> 99:59:59,990\r\n"
            "<font color=\"#0000FF\">Goodbye</font>\r\n\xC2\xA0\r\n\r\n");
  EXPECT_EQ(Write(Format::kWebVtt, kScreens),
            "00:00:01.000 --> 00:00:02.000 line:-2\r\n<c.cFFFFFF>Sing a song</c>\r\n\r\n"
            "00:00:02.000 --> 00:00:02.001 line:-2\r\n"
            "<c.cFF0000>Sing </c><c.cFFFFFF>a song</c>\r\n\r\n"
            "00:00:02.000 --> 00:00:02.001 line:-1\r\n<c.cFFFFFF>Goodbye</c>\r\n\r\n"
            "00:00:02.001 --> 00:00:03.000 line:-1\r\n"
            "<c.c0000FF>Good</c><c.cFFFFFF>bye</c>\r\n\r\n"
            "00:00:04.000 --> 99:59:59.990 line:-2\r\n<c.c0000FF>Goodbye</c>\r\n\r\n");
}

TEST_F(TimedTextWritersTest, Headers) {
  style_.title = "Fr\xC3\xA8re, Jacques";
  style_.fontFamily = "Arial";
  style_.fontSizePixels = 27;
  style_.bold = true;
  style_.background = "102030";
  const std::string ass = Write(Format::kAss, {}, TextEncoding::kUtf8, true);
  EXPECT_NE(ass.find("[Script Info]\r\nTitle: Fr\xC3\xA8re, Jacques\r\n"), std::string::npos);
  EXPECT_NE(ass.find("PlayResX: 640\r\nPlayResY: 480\r\n"), std::string::npos);
  // An opaque box in the background's colour; the rows at fixed margins.
  EXPECT_NE(ass.find("Style: Upper,Arial,27,&H00FFFFFF,&H00FFFFFF,&H00302010,&H00302010,"
                     "-1,0,0,0,100,100,0,0,3,2,0,2,10,10,61,1\r\n"
                     "Style: Lower,Arial,27,&H00FFFFFF,&H00FFFFFF,&H00302010,&H00302010,"
                     "-1,0,0,0,100,100,0,0,3,2,0,2,10,10,24,1\r\n"),
            std::string::npos)
      << ass;
  // Every colour of the table has its class, whatever the case of its digits.
  EXPECT_EQ(Write(Format::kWebVtt, {}, TextEncoding::kUtf8, true),
            "WEBVTT\r\rSTYLE\r"
            "::cue(.c0000FF) { color: #0000FF; }\r"
            "::cue(.cFF0000) { color: #FF0000; }\r"
            "::cue(.cFFFFFF) { color: #FFFFFF; }\r\r\n");
  EXPECT_EQ(Write(Format::kSubRip, {}, TextEncoding::kUtf8, true), "");
}

// Mark-up, reserved characters and leading blanks, one row per format.
TEST_F(TimedTextWritersTest, MarkupAndReservedCharacters) {
  const std::vector<TestScreen> screens = {
      {0,
       Runs{{"FFFFFF", "  <i>a{b}\\c</i> <font color=red>x&y<z "},
            {"0000FF", "<b>bold<U>under"}},
       {}}};
  EXPECT_EQ(Write(Format::kAss, screens),
            "Dialogue: 0,0:00:00.00,99:59:59.99,Upper,,0,0,0,,"
            "{\\c&HFFFFFF&}\\h\\h{\\i1}a\\{b\\}\\\xE2\x81\xA0" "c{\\i0} x&y<z "
            "{\\c&HFF0000&}{\\b1}bold{\\u1}under{\\u0}{\\b0}\r\n");
  EXPECT_EQ(Write(Format::kSubRip, screens),
            "1\r\n00:00:00,000 --> 99:59:59,990\r\n"
            "<font color=\"#FFFFFF\">\xC2\xA0\xC2\xA0<i>a{b}\\c</i> x&amp;y&lt;z </font>"
            "<font color=\"#0000FF\"><b>bold<u>under</u></b></font>\r\n\xC2\xA0\r\n\r\n");
  EXPECT_EQ(Write(Format::kWebVtt, screens),
            "00:00:00.000 --> 99:59:59.990 line:-2\r\n"
            "<c.cFFFFFF>\xC2\xA0\xC2\xA0<i>a{b}\\c</i> x&amp;y&lt;z </c>"
            "<c.c0000FF><b>bold<u>under</u></b></c>\r\n\r\n");
  EXPECT_EQ(notices_.firstOtherTag, "<font color=red>");
}

// Styles nest across run boundaries: closed before a run's end, opened
// again after the next one's start.
TEST_F(TimedTextWritersTest, StylesAcrossRuns) {
  const std::vector<TestScreen> screens = {
      {0, Runs{{"FFFFFF", "<i>a<b>b"}, {"0000FF", "c</i>d</b>e</s>"}}, {}}};
  EXPECT_EQ(Write(Format::kWebVtt, screens),
            "00:00:00.000 --> 99:59:59.990 line:-2\r\n"
            "<c.cFFFFFF><i>a<b>b</b></i></c><c.c0000FF><i><b>c</b></i><b>d</b>e</c>\r\n\r\n");
}

TEST_F(TimedTextWritersTest, Latin1TextIsWrittenInUtf8) {
  const std::vector<TestScreen> screens = {
      {0, Runs{{"FFFFFF", "\xE9t\xE9 \x80\x81\tfin"}}, {}}};
  EXPECT_EQ(Write(Format::kSubRip, screens, TextEncoding::kWindows1252),
            "1\r\n00:00:00,000 --> 99:59:59,990\r\n"
            "<font color=\"#FFFFFF\">\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xC2\x81 fin</font>\r\n"
            "\xC2\xA0\r\n\r\n");
  // In UTF-8, a byte that is no character is the replacement character.
  EXPECT_EQ(Write(Format::kSubRip, screens, TextEncoding::kUtf8),
            "1\r\n00:00:00,000 --> 99:59:59,990\r\n"
            "<font color=\"#FFFFFF\">\xEF\xBF\xBDt\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD fin</font>"
            "\r\n\xC2\xA0\r\n\r\n");
}

// Rows with nothing to show are no cue; a colour that is no RRGGBB value
// gives its run no colour.
TEST_F(TimedTextWritersTest, EmptyRowsAndOddColours) {
  const std::vector<TestScreen> screens = {
      {0, Runs{{"FFFFFF", ""}, {"0000FF", "   "}}, Runs{{"red", "x"}, {"00FF0", "y"}}},
      {100, Runs{{"FFFFFF", ""}}, {}},
      {200, Runs{{"FFFFFF", "z"}}, {}},
  };
  EXPECT_EQ(Write(Format::kAss, screens),
            "Dialogue: 0,0:00:00.00,0:00:00.10,Lower,,0,0,0,,x{\\c}y\r\n"
            "Dialogue: 0,0:00:00.20,99:59:59.99,Upper,,0,0,0,,{\\c&HFFFFFF&}z\r\n");
  EXPECT_EQ(Write(Format::kSubRip, screens),
            "1\r\n00:00:00,000 --> 00:00:00,100\r\n\xC2\xA0\r\nxy\r\n\r\n"
            "2\r\n00:00:00,200 --> 99:59:59,990\r\n"
            "<font color=\"#FFFFFF\">z</font>\r\n\xC2\xA0\r\n\r\n");
}

}  // namespace

// Every cue's times: hours of at least hourDigits digits, then minutes,
// seconds and the fraction, for milliseconds and for centiseconds.
TEST(ClockTimeTest, BothForms) {
  const struct {
    std::int64_t time;
    int hourDigits;
    char separator;
    int fractionDigits;
    const char* text;
  } cases[] = {
      {0, 2, ',', 3, "00:00:00,000"},
      {-5, 2, '.', 3, "00:00:00.000"},
      {1, 2, ',', 3, "00:00:00,001"},
      {59999, 2, '.', 3, "00:00:59.999"},
      {60000, 2, ',', 3, "00:01:00,000"},
      {3599999, 2, ',', 3, "00:59:59,999"},
      {3600000, 2, '.', 3, "01:00:00.000"},
      {2147483647, 2, ',', 3, "596:31:23,647"},
      {0, 1, '.', 2, "0:00:00.00"},
      {7, 1, '.', 2, "0:00:00.07"},
      {359999, 1, '.', 2, "0:59:59.99"},
      {35999999, 1, '.', 2, "99:59:59.99"},
  };
  for (const auto& c : cases) {
    std::string out = "at ";
    AppendClockTime(out, c.time, c.hourDigits, c.separator, c.fractionDigits);
    EXPECT_EQ(out, std::string("at ") + c.text) << c.time;
  }
}
