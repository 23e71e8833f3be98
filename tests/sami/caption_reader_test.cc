/*
 * Checks how a caption text is cut into caption lines, using real files in a work folder. The
 * fixture binds the text layer to a console, OpenCaptionText writes and opens the file, and CutAll
 * reads it to the end through ReadFirstCaptionLine and then ReadNextCaptionLine. The remaining
 * tests compare the tally with the same cutting rules and check the stop on a failed read.
 */
#include "sami/caption_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "frontend/console.h"
#include "frontend/program_stop.h"
#include "frontend/text_file.h"
#include "support/work_folder.h"

namespace {

struct CutLine {
  std::string text;
  int charCount;
  int markCount;
  bool introBefore;  // an intro line stood right before this caption line

  friend bool operator==(const CutLine&, const CutLine&) = default;
  // Lets a failed comparison print the lines readably; the test framework uses this operator for
  // its messages.
  friend std::ostream& operator<<(std::ostream& os, const CutLine& l) {
    return os << "{\"" << l.text << "\", " << l.charCount << ", "
              << l.markCount << (l.introBefore ? ", intro}" : "}");
  }
};

class CaptionReaderTest : public testing::Test {
 protected:
  // Both console handles lead to /dev/null, so nothing the text layer writes shows up in the test
  // output.
  void SetUp() override {
    console_ = open("/dev/null", O_RDWR);
    ResetTextLayerForTest(console_, console_);
  }
  void TearDown() override { close(console_); }

  void OpenCaptionText(const std::string& bytes) {
    folder_.Write("c.txt", bytes);
    AssignPath(file_, folder_.At("c.txt"));
    OpenRead(file_);
    // A fatal assertion is allowed only in a function returning void, so the opening is checked
    // here, while CutAll, which returns the lines, uses EXPECT_EQ.
    ASSERT_EQ(TakeIoError(), 0u);
  }

  // Every caption line of the text, cut the way the generator cuts them.
  std::vector<CutLine> CutAll(const std::string& bytes) {
    OpenCaptionText(bytes);
    CaptionReader reader(file_);
    CaptionLine line;
    bool intro = false;
    ReadFirstCaptionLine(reader, line, [&] { intro = true; });
    std::vector<CutLine> lines;
    // The first line is stored before more are asked for, so even an empty text gives one empty
    // line. Each further call has to set intro anew, since the line after a marked one is expected
    // to be unmarked.
    do {
      lines.push_back(
          CutLine{line.text.str(), line.charCount, line.markCount, intro});
    } while (ReadNextCaptionLine(reader, line, intro));
    EXPECT_EQ(pendingIoError, 0u);
    return lines;
  }

  int console_ = -1;
  WorkFolder folder_;
  TextFile file_;
};

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<CutLine> lines;
};

TEST_F(CaptionReaderTest, CutsCaptionLines) {
  // The first physical line has 1 + 248 + 1 + 1 + 49 = 300 bytes. Its first 250 end with the '|',
  // so the split leaves a line of 249 and an empty one, and the 50 bytes from the second '&' on
  // are lost.
  const std::string long300 = "&" + std::string(248, 'x') + "|&" +
                              std::string(49, 'y') + "\r\n&b";
  const ReaderCase cases[] = {
      {"split", "&a&b|&c\r\n", {{"&a&b", 4, 2, false}, {"&c", 2, 1, false}}},
      {"split at end", "&a|", {{"&a", 2, 1, false}, {"", 0, 0, false}}},
      {"split at start", "|&a", {{"", 0, 0, false}, {"&a", 2, 1, false}}},
      {"two splits", "a||b",
       {{"a", 1, 0, false}, {"", 0, 0, false}, {"b", 1, 0, false}}},
      {"empty text", "", {{"", 0, 0, false}}},
      {"0x1A first", "\x1A&a\r\n", {{"", 0, 0, false}}},
      {"first line empty", "\r\n&a", {{"", 0, 0, false}, {"&a", 2, 1, false}}},
      {"blanks kept first, dropped later",
       "  &a\r\n\r\n \t\r\n\t&b \r\n   \r\n",
       {{"  &a", 4, 1, false}, {"&b ", 3, 1, false}}},
      {"lone CR ends a line, lone LF does not", "&a\r&b\n&c",
       {{"&a", 2, 1, false}, {"&b\n&c", 5, 2, false}}},
      {"intro first keeps the next line whole", "<intro>\r\n  &a\r\n",
       {{"  &a", 4, 1, true}}},
      {"intro, then an empty physical line", "&a\r\n<intro>\r\n\r\n&b",
       {{"&a", 2, 1, false}, {"", 0, 0, true}, {"&b", 2, 1, false}}},
      {"second intro line is text", "&a\r\n<intro>\r\n<intro>\r\n&b",
       {{"&a", 2, 1, false}, {"<intro>", 7, 0, true}, {"&b", 2, 1, false}}},
      {"intro first, then an intro line as text", "<intro>\r\n<intro>",
       {{"<intro>", 7, 0, true}}},
      // The blank before the third "<intro>" goes with the skip between
      // physical lines, so that line is an intro line.
      {"intro lookalikes", "<intro> \r\n<INTRO>\r\n <intro>",
       {{"<intro> ", 8, 0, false},
        {"<INTRO>", 7, 0, false},
        {"", 0, 0, true}}},
      // An intro line at the very end is followed by an empty caption line.
      {"intro last", "&a\r\n<intro>\r\n",
       {{"&a", 2, 1, false}, {"", 0, 0, true}}},
      {"300 bytes cut at 250", long300,
       {{"&" + std::string(248, 'x'), 249, 1, false},
        {"", 0, 0, false},
        {"&b", 2, 1, false}}},
  };
  for (const ReaderCase& c : cases) {
    EXPECT_EQ(CutAll(c.bytes), c.lines) << c.name;
  }
}

TEST_F(CaptionReaderTest, TallyCountsWhatTheCuttingGives) {
  OpenCaptionText("&a&b|&c\r\n\r\n<intro>\r\n&d&e&f|\r\n  \r\n");
  CaptionReader reader(file_);
  // Four lines: "&a&b", "&c", "&d&e&f" and the empty rest after the last '|'. The marks are 2 + 1
  // + 3 = 6, with none in the last line. The blank lines count for nothing but are read, so the
  // file is at its end.
  CaptionTally tally = TallyCaptionText(reader);
  EXPECT_EQ(tally.lineCount, 4);
  EXPECT_EQ(tally.markCount, 6);
  EXPECT_EQ(tally.lastLineMarks, 0);
  EXPECT_TRUE(EndOfData(file_));
}

TEST_F(CaptionReaderTest, ReadFailureStops) {
  OpenCaptionText("&a\r\n");
  // Closing the file before the first read is what provokes the failure.
  CloseFile(file_);
  CaptionReader reader(file_);
  CaptionLine line;
  try {
    ReadFirstCaptionLine(reader, line, [] {});
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 104);
  }
}

}  // namespace
