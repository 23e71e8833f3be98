/*
 * Checks LayOutSong, which describes a song as stays: a line, its row, when it appears and leaves,
 * and its text in coloured pieces. Each case builds its caption lines with Line, and Describe
 * turns the resulting stays into strings for comparison. The second test covers the intro points
 * and what remains of the layout when a colour is unknown.
 */
#include "karaoke/song_layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// c1 is w(hite) before it is sung, r(ed) while and b(lue) once sung; c2 the
// same in capitals.
struct TwoColours {
  TwoColours() {
    c1.name = "c1";
    c1.unsung = "w";
    c1.singing = "r";
    c1.sung = "b";
    c2.name = "c2";
    c2.unsung = "W";
    c2.singing = "R";
    c2.sung = "B";
    c2.next = &c1;
  }
  ColourEntry c1;
  ColourEntry c2;
  ColourTable table = &c2;
};

// Fills the counts from the text itself, so a case cannot state a mark count that disagrees with
// its marks.
CaptionLine Line(std::string_view text, bool introBefore = false) {
  CaptionLine line;
  line.text = text;
  line.charCount = static_cast<std::int16_t>(text.size());
  for (char c : text) line.markCount += c == kSyllableMark;
  line.introBefore = introBefore;
  return line;
}

// A stay as "line row appears-leaves: pieces", a piece as
// syllable:text:unsung/singing/sung.
std::string Describe(const ShownLine& shown) {
  // A stay without an end prints nothing after the dash, as in "1 1 3600-:", which is what the
  // last line gives when clearAfter is empty.
  std::string out = std::to_string(shown.line) + " " + std::to_string(shown.row) + " " +
                    std::to_string(shown.appears) + "-" +
                    (shown.leaves ? std::to_string(*shown.leaves) : "") + ":";
  for (const LinePiece& piece : shown.pieces) {
    out += " " + std::to_string(piece.syllable) + ":" + std::string(piece.text) + ":" +
           piece.unsung.str() + piece.singing.str() + piece.sung.str();
  }
  return out;
}

struct LayoutCase {
  const char* label;
  std::vector<CaptionLine> lines;
  std::vector<SyllableTime> times;
  int leadIn;
  std::optional<std::int32_t> clearAfter;
  std::vector<std::string> stays;
};

TEST(SongLayoutTest, Stays) {
  const std::vector<SyllableTime> twoLines = {
      {2000, 2400}, {2440, 2800}, {3600, 4000}, {4400, 4800}, {4840, 5600}};
  // A previewed line appears at the start of the syllable whose screen first shows it (3600), and
  // the line above leaves when the new one is first sung (4400). After a gap the times are 4000 +
  // 1 and 4100 + 1, and the last stay ends at 5600 + 200 = 5800. Text before the first mark is
  // syllable 0, and a switch inside a syllable splits it into two pieces with the same number, as
  // 1:a and 1:x.
  const LayoutCase cases[] = {
      {"previewed in the lower row, the upper cleared when it is sung",
       {Line("&Sing &a &song"), Line("&Good&bye")}, twoLines, 1000, {},
       {"0 0 1000-4400: 1:Sing :wrb 2:a :wrb 3:song:wrb",
        "1 1 3600-: 1:Good:wrb 2:bye:wrb"}},
      {"a gap: cleared, then shown alone in the upper row until the end",
       {Line("&Sing &a &song"), Line("&Good&bye")}, twoLines, 300, 200,
       {"0 0 1700-4001: 1:Sing :wrb 2:a :wrb 3:song:wrb",
        "1 0 4101-5800: 1:Good:wrb 2:bye:wrb"}},
      {"a switch colours the rest of its line; a persistent one the lines after",
       {Line("pre &a\xA7" "c2\xA7x&b \xA7+c2\xA7"), Line("&c")},
       {{1000, 1100}, {1200, 1300}, {1400, 1500}}, 1000, {},
       {"0 0 0-1400: 0:pre :wrb 1:a:wrb 1:x:WRB 2:b :WRB",
        "1 1 1000-: 1:c:WRB"}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    TwoColours colours;
    KaraokeSong song;
    song.lines = c.lines;
    song.times = c.times;
    KaraokeSettings settings;
    settings.leadIn = c.leadIn;
    settings.pauseThreshold = 500;
    settings.clearAfter = c.clearAfter;
    settings.firstColour = colours.c1;
    const SongLayout layout = LayOutSong(song, colours.table, settings);
    EXPECT_EQ(layout.outcome.fault, KaraokeFault::kNone);
    std::vector<std::string> stays;
    for (const ShownLine& shown : layout.lines) stays.push_back(Describe(shown));
    EXPECT_EQ(stays, c.stays);
    // Each stay's syllable times are its line's.
    for (const ShownLine& shown : layout.lines) {
      // shown.line indexes the case's lines, so the count is taken from the line shown and not
      // from the stay's position in the list.
      ASSERT_EQ(shown.times.size(),
                static_cast<std::size_t>(c.lines[shown.line].markCount));
    }
  }
}

// The intro points, each at the screen after it; a fault ends the stays.
TEST(SongLayoutTest, IntroPointsAndFaults) {
  TwoColours colours;
  const std::vector<CaptionLine> lines = {Line("&a", true), Line("&b", true),
                                          Line("&c\xA7zz\xA7")};
  const std::vector<SyllableTime> times = {{1000, 1100}, {5000, 5100}, {9000, 9100}};
  KaraokeSong song;
  song.lines = lines;
  song.times = times;
  KaraokeSettings settings;
  settings.leadIn = 100;
  settings.pauseThreshold = 500;
  settings.firstColour = colours.c1;
  const SongLayout layout = LayOutSong(song, colours.table, settings);
  // The first point falls on the opening, 1000 - 100 = 900; the second on the show after the gap,
  // 5000 - 100 + 1 = 4901.
  EXPECT_EQ(layout.introPoints,
            (std::vector<std::optional<std::int32_t>>{900, 4901}));
  EXPECT_EQ(layout.outcome.fault, KaraokeFault::kUnknownColour);
  EXPECT_EQ(layout.outcome.line, 2u);
  // The line with the unknown colour gets no stay. The size has to be asserted before the stays
  // are indexed below.
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].times[0].start, 1000);
  EXPECT_EQ(layout.lines[1].times[0].start, 5000);
  // The second line still leaves at its finish plus one, 5100 + 1, because the clear for the gap
  // comes before the faulty line would be shown.
  EXPECT_EQ(layout.lines[1].leaves, 5101);
}

}  // namespace
