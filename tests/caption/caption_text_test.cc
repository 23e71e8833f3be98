#include "caption/caption_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "textio/program_stop.h"
#include "textio/text_file.h"
#include "support/scoped_console.h"
#include "support/work_folder.h"

namespace {

struct CutLine {
  std::string text;
  int charCount;
  int markCount;
  bool introBefore;  // an intro line stood right before this caption line

  friend bool operator==(const CutLine&, const CutLine&) = default;
  friend std::ostream& operator<<(std::ostream& os, const CutLine& l) {
    return os << "{\"" << l.text << "\", " << l.charCount << ", "
              << l.markCount << (l.introBefore ? ", intro}" : "}");
  }
};

class CaptionReaderTest : public testing::Test {
 protected:
  // Opens a caption text holding bytes; its caption lines begin at its
  // start.
  void Open(const std::string& bytes) { Open(bytes, caption_); }
  void Open(const std::string& bytes, CaptionText& caption) {
    folder_.Write("c.txt", bytes);
    ASSERT_EQ(OpenCaptionText(caption, folder_.At("c.txt")), 0u);
  }

  // Every caption line of the text, cut the way the generator cuts them.
  std::vector<CutLine> CutAll(const std::string& bytes) {
    CaptionText caption;
    Open(bytes, caption);
    BeginCaptionLinesAtStart(caption);
    CaptionReader reader(caption);
    CaptionLine line;
    std::vector<CutLine> lines;
    while (ReadCaptionLine(reader, line)) {
      lines.push_back(CutLine{std::string(line.text), line.charCount,
                              line.markCount, line.introBefore});
    }
    EXPECT_EQ(pendingIoError, 0u);
    return lines;
  }

  ScopedConsole console_;
  WorkFolder folder_;
  CaptionText caption_;
};

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<CutLine> lines;
};

TEST_F(CaptionReaderTest, CutsCaptionLines) {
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
  Open("&a&b|&c\r\n\r\n<intro>\r\n&d&e&f|\r\n  \r\n");
  BeginCaptionLinesAtStart(caption_);
  CaptionTally tally = TallyCaptionText(caption_);
  EXPECT_EQ(tally.lineCount, 4);
  EXPECT_EQ(tally.markCount, 6);
  EXPECT_EQ(tally.lastLineMarks, 0);
}

// The first token, and where the caption lines begin after it.
TEST_F(CaptionReaderTest, FirstTokenAndTheLineAfterIt) {
  struct TokenCase {
    std::string bytes;
    std::string token;
    std::string firstLineAfter;
  };
  const TokenCase cases[] = {
      {"25\r\n&a", "25", "&a"},
      {"\r\n \t 29.97 fps\r\n&a\r\n", "29.97", "&a"},
      {"", "", ""},
      {"  \r\n", "", ""},
      {"\x1A" "25\r\n&a", "", ""},
      {std::string(70, '9') + "\r\n&a", std::string(64, '9'), "&a"},
      {"25\r&a", "25", "&a"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    CaptionText caption;
    Open(c.bytes, caption);
    EXPECT_EQ(ReadFirstCaptionToken(caption).str(), c.token);
    BeginCaptionLinesAfterFirstToken(caption);
    CaptionReader reader(caption);
    CaptionLine line;
    ASSERT_TRUE(ReadCaptionLine(reader, line));
    EXPECT_EQ(std::string(line.text), c.firstLineAfter);
  }
}

// A caption text that does not open gives no token, silently, and stops
// the program with its error number once its lines are needed.
TEST_F(CaptionReaderTest, TextThatDoesNotOpen) {
  EXPECT_EQ(OpenCaptionText(caption_, folder_.At("missing/c.txt")), 3u);
  EXPECT_EQ(ReadFirstCaptionToken(caption_).str(), "");
  EXPECT_EQ(pendingIoError, 0u);
  try {
    BeginCaptionLinesAtStart(caption_);
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 3);
  }
}

}  // namespace
