#include "caption/caption_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/scoped_console.h"
#include "support/work_folder.h"
#include "textio/io_state.h"
#include "textio/program_stop.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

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
      {"lone CR and lone LF end lines", "&a\r&b\n&c",
       {{"&a", 2, 1, false}, {"&b", 2, 1, false}, {"&c", 2, 1, false}}},
      {"LF CR, then an intro line", "&a\n\r<intro>\n\n&b",
       {{"&a", 2, 1, false}, {"", 0, 0, true}, {"&b", 2, 1, false}}},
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
      // A UTF-8 text is cut after its 250th character, never inside one.
      {"UTF-8 cut after the character that ends past byte 250",
       "&" + std::string(248, 'x') + "\xE2\x82\xAC" "yy\r\n&b",
       {{"&" + std::string(248, 'x') + "\xE2\x82\xAC", 252, 1, false},
        {"&b", 2, 1, false}}},
      {"UTF-8: 240 characters in 277 bytes kept whole",
       "&" + Repeat("\xC3\xA9", 37) + std::string(202, 'x'),
       {{"&" + Repeat("\xC3\xA9", 37) + std::string(202, 'x'), 277, 1, false}}},
      {"Latin-1 cut at byte 250", "&" + std::string(248, 'x') + "\xE9\xE9\xE9",
       {{"&" + std::string(248, 'x') + "\xE9", 250, 1, false}}},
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

// The encoding is decided once, on every byte of the data (after the mark,
// up to a 0x1A): UTF-8 throughout takes C2 A7 as the colour marker,
// anything else the single byte A7.
TEST(CaptionEncodingTest, DecidedOnTheWholeText) {
  const std::size_t kUtf8 = std::string_view::npos;
  const struct {
    const char* name;
    std::string bytes;
    std::size_t firstInvalid;
  } cases[] = {
      {"ASCII", "25\r\n&a&b\r\n", kUtf8},
      {"empty", "", kUtf8},
      {"UTF-8 with marker and cedilla", "&\xC3\xA7" "a \xC2\xA7" "c\xC2\xA7&b", kUtf8},
      {"mark, then UTF-8", "\xEF\xBB\xBF&\xC3\xA7" "a", kUtf8},
      {"four-byte character", "&a\xF0\x9F\x8E\xA4", kUtf8},
      {"Latin-1", "&\xE7" "a \xA7" "c\xA7", 1},
      {"one stray byte among UTF-8", "&\xC3\xA7" "a\n&\xE9t\xC3\xA9", 6},
      {"C2 at the end", "ab\xC2", 2},
      {"C2 not followed by a continuation", "a\xC2" "b", 1},
      {"overlong form", "a\xC0\xAF", 1},
      {"surrogate", "a\xED\xA0\x80", 1},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80", 1},
      {"cut character", "a\xE2\x82", 1},
      {"after 0x1A nothing counts", "&\xC3\xA7" "a\x1A\xFF", kUtf8},
  };
  WorkFolder folder;
  ScopedConsole console;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("c.txt", c.bytes);
    CaptionText caption;
    ASSERT_EQ(OpenCaptionText(caption, folder.At("c.txt")), 0u);
    BeginCaptionLinesAtStart(caption);
    EXPECT_EQ(caption.firstInvalidUtf8, c.firstInvalid);
    EXPECT_EQ(caption.colourMarker, c.firstInvalid == kUtf8
                                        ? kColourMarkerUtf8
                                        : kColourMarkerSingleByte);
  }
}

// The notices: the UTF-8 marker in a text read byte by byte names the first
// line that is not UTF-8; every physical line longer than 250 bytes is
// named with its line number in the file and its length.
TEST(CaptionNoticesTest, NamesTheLines) {
  const std::string x300(300, 'x');
  const std::string x251(251, 'x');
  const struct {
    const char* name;
    std::string bytes;
    std::string screen;
  } cases[] = {
      {"nothing to say", "25\r\n&a\xC2\xA7+c2\xC2\xA7&b\r\n" + std::string(250, 'y'),
       ""},
      {"Latin-1 without the UTF-8 marker", "&\xE7" "a \xA7" "c\xA7", ""},
      {"UTF-8 marker, stray byte on line 4",
       "25\n&\xC2\xA7" "c2\xC2\xA7" "a\r\n\r\n&\xE9t\xE9\n",
       " ** Attention : la ligne 4 du fichier \".txt\" n'est pas en UTF-8 :"
       " seul l'octet A7 marque les couleurs\r\n"},
      {"long lines, after line ends of every kind",
       "25\r\n&a\r" + x300 + "\n\n&b\n\r" + x251 + "|&c\r\n" + std::string(250, 'z'),
       " ** Attention : la ligne 3 du fichier \".txt\" a 300 caracteres :"
       " coupee a 250\r\n"
       " ** Attention : la ligne 7 du fichier \".txt\" a 254 caracteres :"
       " coupee a 250\r\n"},
      // Line ends past the first 256 bytes of a line, in a text with no LF.
      {"long lines, lone CR line ends only",
       "25\r" + x300 + "\r&b\r" + std::string(256, 'y') + "\r&c",
       " ** Attention : la ligne 2 du fichier \".txt\" a 300 caracteres :"
       " coupee a 250\r\n"
       " ** Attention : la ligne 4 du fichier \".txt\" a 256 caracteres :"
       " coupee a 250\r\n"},
      {"a mark counts for no line", "\xEF\xBB\xBF" "25\n" + x300,
       " ** Attention : la ligne 2 du fichier \".txt\" a 300 caracteres :"
       " coupee a 250\r\n"},
      {"UTF-8: 240 characters in 277 bytes are kept whole",
       "25\r\n" + Repeat("\xC3\xA9", 37) + std::string(203, 'x'), ""},
      {"UTF-8: counted in characters", "25\r\n" + Repeat("\xC3\xA7", 251),
       " ** Attention : la ligne 2 du fichier \".txt\" a 251 caracteres :"
       " coupee a 250\r\n"},
      {"Latin-1: counted in bytes", "25\r\n" + std::string(251, '\xE9'),
       " ** Attention : la ligne 2 du fichier \".txt\" a 251 octets :"
       " coupee a 250\r\n"},
  };
  WorkFolder folder;
  ScopedConsole console;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console.Rebind();
    folder.Write("c.txt", c.bytes);
    CaptionText caption;
    ASSERT_EQ(OpenCaptionText(caption, folder.At("c.txt")), 0u);
    ReadFirstCaptionToken(caption);
    BeginCaptionLinesAfterFirstToken(caption);
    ShowCaptionTextNotices(caption, TallyCaptionText(caption));
    EXPECT_EQ(console.Screen(), c.screen);
  }
}

}  // namespace

// A length or a line number past 2^31 is shown whole (a line over 2 GiB is
// too big for a test file: the tally is made by hand).
TEST(CaptionNoticesTest, LengthsInSixtyFourBits) {
  WorkFolder folder;
  ScopedConsole console;
  folder.Write("c.txt", "&a\r\n&b");
  CaptionText caption;
  ASSERT_EQ(OpenCaptionText(caption, folder.At("c.txt")), 0u);
  BeginCaptionLinesAtStart(caption);
  CaptionTally tally;
  tally.cutLines.push_back({4, std::int64_t{2147483654}});
  tally.cutLines.push_back({4, std::int64_t{1} << 40});
  ShowCaptionTextNotices(caption, tally);
  EXPECT_EQ(console.Screen(),
            " ** Attention : la ligne 2 du fichier \".txt\" a 2147483654"
            " caracteres : coupee a 250\r\n"
            " ** Attention : la ligne 2 du fichier \".txt\" a 1099511627776"
            " caracteres : coupee a 250\r\n");
}
