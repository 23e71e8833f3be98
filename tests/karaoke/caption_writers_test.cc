#include "karaoke/caption_writers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

enum class Writer { kPlain, kSung, kSinging };

// Renders the whole line.
constexpr int kWholeLine = -100000;

// The colour marker, as text in the tables below.
#define M "\xA7"

ColourEntry MakeEntry(std::string_view name, std::string_view unsung,
                      std::string_view singing, std::string_view sung,
                      ColourEntry* next) {
  ColourEntry entry;
  entry.name = name;
  entry.unsung = unsung;
  entry.singing = singing;
  entry.sung = sung;
  entry.next = next;
  return entry;
}

// The table: c2 and c1, the colours of the lines below, in front of them an
// entry whose name holds a syllable mark and a line split mark.
// The runs of a row in the font run form of the SAMI file, so that the
// tables below read as that file does.
std::string FontRuns(const RunRow& row) {
  std::string out;
  for (std::size_t r = 0; r < row.runs.size(); ++r) {
    out += r == 0 ? "<font color=#" : "</font><font color=#";
    out += row.runs[r].colour.str() + ">" + std::string(row.RunText(r));
  }
  return out + "</font>";
}

// The table: c2 and c1, the colours of the lines below, in front of them an
// entry whose name holds a syllable mark and a line split mark.
class CaptionWritersTest : public ::testing::Test {
 protected:
  // Renders line, or only its first count bytes, with one writer call;
  // returns the unknown colour it met, if any.
  UnknownColour Write(Writer writer, std::string_view line, int j = 0,
                      int count = kWholeLine) {
    if (count != kWholeLine) {
      line = line.substr(0, static_cast<std::size_t>(count < 0 ? 0 : count));
    }
    auto j16 = static_cast<std::int16_t>(j);
    switch (writer) {
      case Writer::kPlain:
        return WritePlainLine(row_, line, marker_, table_, current_);
      case Writer::kSung:
        return WriteSungLine(row_, line, marker_, j16, table_, current_);
      case Writer::kSinging:
        return WriteSingingLine(row_, line, marker_, j16, table_, current_);
    }
    return std::nullopt;
  }

  // The same, for a line whose colours are all known: its runs.
  std::string Render(Writer writer, std::string_view line, int j = 0,
                     int count = kWholeLine) {
    const UnknownColour unknown = Write(writer, line, j, count);
    EXPECT_FALSE(unknown) << *unknown;
    return FontRuns(row_);
  }

  RunRow row_;
  ColourEntry c1_ = MakeEntry("c1", "FFFFFF", "FF8000", "00C0FF", nullptr);
  ColourEntry c2_ = MakeEntry("c2", "C0C0C0", "FF0000", "0000FF", &c1_);
  ColourEntry marked_ = MakeEntry("x&|y", "111111", "222222", "333333", &c2_);
  ColourTable table_ = &marked_;
  ColourEntry current_ = c1_;
  std::string_view marker_ = kColourMarkerSingleByte;

 private:
};

struct WriterCase {
  const char* label;
  Writer writer;
  int j;
  std::string line;
  std::string expected;
  int count = kWholeLine;
};

// One line of three syllables with a switch to c2 before its last, in every
// writer at every syllable.
TEST_F(CaptionWritersTest, EveryWriterAtEverySyllable) {
  const std::string line = "&Bon&jour " M "c2" M "&tous";
  ASSERT_EQ(line.size(), 19u);
  const WriterCase cases[] = {
      {"plain", Writer::kPlain, 0, line,
       "<font color=#FFFFFF>Bonjour </font><font color=#C0C0C0>tous</font>"},
      {"singing 1", Writer::kSinging, 1, line,
       "<font color=#00C0FF></font><font color=#FF8000>Bon</font>"
       "<font color=#FFFFFF>jour </font><font color=#C0C0C0>tous</font>"},
      // The switch in front of a syllable mark belongs to the syllable
      // before it: an empty run in c2's singing colour.
      {"singing 2", Writer::kSinging, 2, line,
       "<font color=#00C0FF>Bon</font><font color=#FF8000>jour </font>"
       "<font color=#FF0000></font><font color=#C0C0C0>tous</font>"},
      {"singing 3", Writer::kSinging, 3, line,
       "<font color=#00C0FF>Bonjour </font><font color=#0000FF></font>"
       "<font color=#FF0000>tous</font><font color=#C0C0C0></font>"},
      {"sung 1", Writer::kSung, 1, line,
       "<font color=#00C0FF>Bon</font><font color=#FFFFFF>jour </font>"
       "<font color=#C0C0C0>tous</font>"},
      {"sung 2", Writer::kSung, 2, line,
       "<font color=#00C0FF>Bonjour </font><font color=#0000FF></font>"
       "<font color=#C0C0C0>tous</font>"},
      {"sung 3", Writer::kSung, 3, line,
       "<font color=#00C0FF>Bonjour </font><font color=#0000FF>tous</font>"
       "<font color=#C0C0C0></font>"},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Render(c.writer, c.line, c.j), c.expected);
    EXPECT_EQ(current_.name, "c1");
  }
}

// Two calls in a row share currentColour; each row is made afresh.
TEST_F(CaptionWritersTest, PersistentSwitchChangesCurrentColour) {
  const std::string line = "&Bon&jour " M "+c2" M "&tous";
  ASSERT_EQ(line.size(), 20u);
  EXPECT_EQ(Render(Writer::kPlain, line),
            "<font color=#FFFFFF>Bonjour </font><font color=#C0C0C0>tous</font>");
  EXPECT_EQ(current_.name, "c2");
  EXPECT_EQ(current_.sung, "0000FF");
  EXPECT_EQ(Render(Writer::kSinging, line, 1),
            "<font color=#0000FF></font><font color=#FF0000>Bon</font>"
            "<font color=#C0C0C0>jour </font><font color=#C0C0C0>tous</font>");
  EXPECT_EQ(current_.name, "c2");
}

TEST_F(CaptionWritersTest, EdgeCases) {
  const WriterCase cases[] = {
      {"no marks, plain", Writer::kPlain, 0, "Hello",
       "<font color=#FFFFFF>Hello</font>"},
      {"no marks, sung", Writer::kSung, 1, "Hello",
       "<font color=#00C0FF>Hello</font><font color=#FFFFFF></font>"},
      {"no marks, singing", Writer::kSinging, 1, "Hello",
       "<font color=#00C0FF>Hello</font><font color=#FF8000></font>"
       "<font color=#FFFFFF></font>"},
      {"prefix, plain", Writer::kPlain, 0, "Oh &Bon&jour",
       "<font color=#FFFFFF>Oh Bonjour</font>"},
      {"prefix, singing", Writer::kSinging, 1, "Oh &Bon&jour",
       "<font color=#00C0FF>Oh </font><font color=#FF8000>Bon</font>"
       "<font color=#FFFFFF>jour</font>"},
      {"prefix, sung", Writer::kSung, 1, "Oh &Bon&jour",
       "<font color=#00C0FF>Oh Bon</font><font color=#FFFFFF>jour</font>"},
      {"j the last syllable, sung", Writer::kSung, 2, "&Bon&jour",
       "<font color=#00C0FF>Bonjour</font><font color=#FFFFFF></font>"},
      {"j the last syllable, singing", Writer::kSinging, 2, "&Bon&jour",
       "<font color=#00C0FF>Bon</font><font color=#FF8000>jour</font>"
       "<font color=#FFFFFF></font>"},
      {"j beyond, sung", Writer::kSung, 3, "&Bon&jour",
       "<font color=#00C0FF>Bonjour</font><font color=#FFFFFF></font>"},
      {"j beyond, singing", Writer::kSinging, 3, "&Bon&jour",
       "<font color=#00C0FF>Bonjour</font><font color=#FF8000></font>"
       "<font color=#FFFFFF></font>"},
      {"empty syllable sung", Writer::kSinging, 2, "&a&&b",
       "<font color=#00C0FF>a</font><font color=#FF8000></font>"
       "<font color=#FFFFFF>b</font>"},
      {"after the empty syllable", Writer::kSinging, 3, "&a&&b",
       "<font color=#00C0FF>a</font><font color=#FF8000>b</font>"
       "<font color=#FFFFFF></font>"},
      {"empty line, plain", Writer::kPlain, 0, "&Bon", "<font color=#FFFFFF></font>",
       0},
      {"empty line, sung", Writer::kSung, 1, "&Bon",
       "<font color=#00C0FF></font><font color=#FFFFFF></font>", 0},
      {"empty line, singing", Writer::kSinging, 1, "&Bon",
       "<font color=#00C0FF></font><font color=#FF8000></font>"
       "<font color=#FFFFFF></font>",
       0},
      {"the line ends where its view ends", Writer::kPlain, 0, "&Bon&jour",
       "<font color=#FFFFFF>Bon</font>", 4},
      {"switch to the colour in effect", Writer::kPlain, 0, "a" M "c1" M "b",
       "<font color=#FFFFFF>a</font><font color=#FFFFFF>b</font>"},
      {"switch in every part", Writer::kSinging, 2,
       "&a" M "c2" M "b&c" M "c1" M "d&e" M "c2" M "f",
       "<font color=#00C0FF>a</font><font color=#0000FF>b</font>"
       "<font color=#FF0000>c</font><font color=#FF8000>d</font>"
       "<font color=#FFFFFF>e</font><font color=#C0C0C0>f</font>"},
      {"marks inside a colour name are not counted", Writer::kSinging, 2,
       "&A" M "x&|y" M "&B",
       "<font color=#00C0FF>A</font><font color=#333333></font>"
       "<font color=#222222>B</font><font color=#111111></font>"},
      {"line split marks are skipped", Writer::kSung, 1, "|&a|b&c|",
       "<font color=#00C0FF>ab</font><font color=#FFFFFF>c</font>"},
      {"a + elsewhere is text", Writer::kPlain, 0, "a+b" M "c2" M "+",
       "<font color=#FFFFFF>a+b</font><font color=#C0C0C0>+</font>"},
      {"bytes copied unchanged", Writer::kPlain, 0,
       "<i>\xE9\t\n\x01\x1A</i>",
       "<font color=#FFFFFF><i>\xE9\t\n\x01\x1A</i></font>"},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Render(c.writer, c.line, c.j, c.count), c.expected);
    EXPECT_EQ(current_.name, "c1");
  }
}

// A marker without a closing marker among the rendered bytes is no switch:
// it is written as text, and the syllable marks after it still count, as
// they do for the line's mark count.
TEST_F(CaptionWritersTest, UnclosedMarkerIsText) {
  const WriterCase cases[] = {
      {"name without its closing marker", Writer::kPlain, 0, "ab" M "c2",
       "<font color=#FFFFFF>ab" M "c2</font>"},
      {"line ending in a marker", Writer::kPlain, 0, "ab" M,
       "<font color=#FFFFFF>ab" M "</font>"},
      {"line ending in a marker and +", Writer::kSung, 1, "&ab" M "+",
       "<font color=#00C0FF>ab" M "+</font><font color=#FFFFFF></font>"},
      {"marker alone", Writer::kSinging, 1, M,
       "<font color=#00C0FF>" M "</font><font color=#FF8000></font>"
       "<font color=#FFFFFF></font>"},
      {"syllables after it still count", Writer::kSinging, 2,
       "&a" M "+c2&b&c",
       "<font color=#00C0FF>a" M "+c2</font><font color=#FF8000>b</font>"
       "<font color=#FFFFFF>c</font>"},
      {"after a closed switch", Writer::kPlain, 0, M "c2" M "x" M "c1",
       "<font color=#FFFFFF></font><font color=#C0C0C0>x" M "c1</font>"},
      {"closing marker beyond the line's end", Writer::kPlain, 0, "a" M "c2" M "b",
       "<font color=#FFFFFF>a" M "c2</font>", 4},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Render(c.writer, c.line, c.j, c.count), c.expected);
    EXPECT_EQ(current_.name, "c1");
  }
}

TEST_F(CaptionWritersTest, UnknownColourIsTold) {
  struct StopCase {
    const char* label;
    Writer writer;
    std::string line;
    std::string name;
    std::size_t nameAt;  // where the name stands in the line
  };
  ColourEntry emptyNamed = MakeEntry("", "EEEEE1", "EEEEE2", "EEEEE3", &c1_);
  const StopCase cases[] = {
      {"empty name", Writer::kPlain, "a" M M "b", "", 2},
      {"persistent empty name", Writer::kPlain, "a" M "+" M "b", "", 3},
      {"unknown name in the sung part", Writer::kSung, "&xy" M "c3" M "&z", "c3", 4},
      {"in the singing part", Writer::kSinging, "&a" M "C1" M, "C1", 3},
      {"in the unsung part, after a known one", Writer::kSinging,
       "&a&b" M "c1" M "c" M "+c4" M, "c4", 11},
  };
  table_ = &c1_;
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.label);
    const UnknownColour unknown = Write(c.writer, c.line, 1);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(*unknown, c.name);
    // A view into the line: its caller can tell where it stands.
    EXPECT_EQ(unknown->data(), c.line.data() + c.nameAt);
    // A persistent switch to an unknown colour changes nothing.
    EXPECT_EQ(current_.name, "c1");
  }
  // With an entry of an empty name, the empty name is a switch.
  table_ = &emptyNamed;
  EXPECT_EQ(Render(Writer::kPlain, "a" M M "b"),
            "<font color=#FFFFFF>a</font><font color=#EEEEE1>b</font>");
}

TEST(ReadColourNameTest, CollectsUpToTheStopByte) {
  struct NameCase {
    std::string line;
    std::size_t at;  // index of the opening marker, or of its '+'
    std::string name;
    std::size_t end;
  };
  const NameCase cases[] = {
      {"x" M "ab" M "y", 1, "ab", 4},
      {M "+c2" M, 1, "c2", 4},
      {M M, 0, "", 1},
      {"a" M "&|+" M, 1, "&|+", 5},
      {M "abc", 0, "abc", 4},  // no stop byte: the rest of the line
      {"ab" M, 2, "", 3},      // on the last byte
      {"ab", 4, "", 2},        // beyond the line
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::size_t at = c.at;
    EXPECT_EQ(ReadColourName(c.line, at, kColourMarkerSingleByte), c.name);
    EXPECT_EQ(at, c.end);
  }
}

#undef M

}  // namespace
