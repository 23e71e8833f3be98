#include "formats/sami_writer.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An intro that is the same short block at every point.
class FixedIntro : public SamiIntro {
 public:
  void CopyInto(ByteSink& out) override { out.Write("[intro]\r\n"); }
};

// A sink that offers no room of its own, and one that offers it: the
// writer's bytes must be the same through both.
class RoomSink : public StringSink {
 public:
  char* Room(std::size_t most) override {
    held_.resize(most);
    return held_.data();
  }
  void Claim(std::size_t count) override { Write(std::string_view(held_.data(), count)); }

 private:
  std::string held_;
};

RunRow MakeRow(std::vector<std::pair<std::string, std::string>> runs) {
  RunRow row;
  for (const auto& [colour, text] : runs) {
    row.runs.push_back(ColourRun{row.text.size(), ColourValue(colour)});
    row.text += text;
  }
  return row;
}

// A screen's rows: the index of the caption line shown, or none.
constexpr std::size_t kNone = Screen::kNoLine;

struct ScreenCase {
  const char* label;
  ScreenKind kind;
  std::size_t upper;
  std::size_t lower;
  std::string bytes;
};

TEST(SamiWriterTest, Blocks) {
  // A song of two caption lines; only their number matters here.
  const CaptionLine lines[2];
  KaraokeSong song;
  song.lines = lines;
  const RunRow upper = MakeRow({{"00C0FF", ""}, {"FFFF00", "Sing "}, {"FFFFFF", "a song"}});
  const RunRow lower = MakeRow({{"FFFFFF", "Goodbye"}});
  const std::string sync = "<SYNC Start=1500MS><P Class=KRCC>";
  const std::string upperRow =
      "<font color=#00C0FF></font><font color=#FFFF00>Sing </font>"
      "<font color=#FFFFFF>a song</font>\r\n";
  const std::string lowerRow = "<font color=#FFFFFF>Goodbye</font>\r\n";
  const ScreenCase cases[] = {
      {"an opening", ScreenKind::kOpening, 0, kNone,
       sync + upperRow + "<br>\\n \r\n\r\n"},
      {"a syllable with a preview", ScreenKind::kSinging, 0, 1,
       sync + upperRow + "<br>" + lowerRow + "\r\n"},
      {"a line with a next line sung in the upper row alone: no empty line",
       ScreenKind::kSinging, 0, kNone, sync + upperRow + "<br>\\n \r\n"},
      {"the last line alone in the upper row", ScreenKind::kSinging, 1, kNone,
       sync + upperRow + "<br>\\n \r\n\r\n"},
      {"a line sung in the lower row alone", ScreenKind::kSinging, kNone, 0,
       sync + "\\n \r\n<br>" + lowerRow + "\r\n"},
      {"a line shown after a gap", ScreenKind::kShow, 0, kNone,
       sync + upperRow + "<br>\\n \r\n\r\n"},
      {"a clear screen: one row", ScreenKind::kClear, kNone, kNone,
       sync + "\\n \r\n\r\n"},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.label);
    Screen screen;
    screen.time = 1500;
    screen.kind = c.kind;
    screen.upper = c.upper != kNone ? &upper : nullptr;
    screen.lower = c.lower != kNone ? &lower : nullptr;
    screen.upperLine = c.upper;
    screen.lowerLine = c.lower;
    FixedIntro intro;
    StringSink plain;
    RoomSink room;
    SamiWriter toPlain(plain, intro);
    SamiWriter toRoom(room, intro);
    toPlain.Start(song, nullptr);
    toRoom.Start(song, nullptr);
    toPlain.ShowScreen(screen);
    toRoom.ShowScreen(screen);
    EXPECT_EQ(plain.bytes(), c.bytes);
    EXPECT_EQ(room.bytes(), c.bytes);
  }
}

// A row longer than the writer's own stage goes out whole, in order, and
// the intro and the closing come where they are due.
TEST(SamiWriterTest, LongRowsIntroAndClosing) {
  const std::string longText(5000, 'x');
  const RunRow row = MakeRow({{"FFFFFF", longText}, {"C0C0C0", "end"}});
  Screen screen;
  screen.time = 7;
  screen.kind = ScreenKind::kShow;
  screen.upper = &row;
  FixedIntro intro;
  StringSink sink;
  SamiWriter writer(sink, intro);
  writer.Start(KaraokeSong{}, nullptr);
  writer.ReachIntroPoint();
  writer.ShowScreen(screen);
  writer.Finish();
  EXPECT_EQ(sink.bytes(), "[intro]\r\n<SYNC Start=7MS><P Class=KRCC><font color=#FFFFFF>" +
                              longText + "</font><font color=#C0C0C0>end</font>\r\n<br>\\n \r\n"
                              "\r\n\r\n</body></sami>\r\n");
}

}  // namespace
