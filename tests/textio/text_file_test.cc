// The text file layer on disk files: line ends, 0x1A, number tokens, the
// pending error, reopening, appending, widths and the error numbers.

#include "textio/block_reader.h"
#include "textio/file_commit.h"
#include "textio/console.h"
#include "textio/io_state.h"
#include "textio/number_tokens.h"
#include "textio/text_file.h"
#include "textio/text_write.h"

#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/scoped_console.h"
#include "support/work_folder.h"
#include "textio/program_stop.h"

namespace {

// Runs each test inside a fresh working folder with the console bound to
// files of its own, so relative paths and the pending error start clean.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    savedCwd_ = cwd;
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
  void TearDown() override {
    pendingIoError = 0;
    EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
  }

  // Writes the bytes to name and opens it for reading.
  void OpenWith(TextFile& file, const std::string& name, const std::string& bytes) {
    folder_.Write(name, bytes);
    AssignPath(file, name);
    OpenRead(file);
    ASSERT_EQ(TakeIoError(), 0u);
  }

  // Makes name an empty file and opens it for writing.
  void OpenEmpty(TextFile& file, const std::string& name) {
    folder_.Write(name, "");
    AssignPath(file, name);
    OpenAppend(file);
  }

  // Creates name, runs the writes on it, closes it and returns its bytes.
  std::string Written(const std::function<void(TextFile&)>& writes,
                      const std::string& name = "out.txt") {
    TextFile out;
    OpenEmpty(out, name);
    writes(out);
    CloseFile(out);
    EXPECT_EQ(TakeIoError(), 0u);
    return folder_.Read(name);
  }

  template <std::size_t N = 250>
  std::string Line(TextFile& file) {
    BoundedString<N> line;
    ReadLine(file, line);
    return line.str();
  }

  WorkFolder folder_;
  ScopedConsole console_;
  std::string savedCwd_;
};

struct IntRead {
  std::int32_t value;
  unsigned error;
};

struct IntCase {
  const char* name;
  std::string bytes;
  std::vector<IntRead> reads;  // each read, its error taken after it
};

TEST_F(TextFileTest, ReadInt32Tokens) {
  const std::string digits32 = "12345678901234567890123456789012";
  const IntCase cases[] = {
      {"two tokens on a line", " 12 34\r\n", {{12, 0}, {34, 0}, {0, 0}}},
      {"letters after digits", "12abc", {{0, 106}, {0, 0}}},
      {"hex lower case", "$1f", {{31, 0}}},
      {"hex mixed case", "$aBcD", {{0xABCD, 0}}},
      {"negated hex", "-$10", {{-16, 0}}},
      {"plus sign", "+7", {{7, 0}}},
      {"largest", "2147483647", {{INT32_MAX, 0}}},
      {"one past the largest", "2147483648", {{0, 106}}},
      {"smallest", "-2147483648", {{INT32_MIN, 0}}},
      {"one below the smallest", "-2147483649", {{0, 106}}},
      {"sign alone", "+", {{0, 106}}},
      {"minus alone", "-", {{0, 106}}},
      {"dollar alone", "$", {{0, 106}}},
      {"eight F digits", "$FFFFFFFF", {{-1, 0}}},
      {"top bit pattern", "$80000000", {{INT32_MIN, 0}}},
      {"negated eight F digits", "-$FFFFFFFF", {{1, 0}}},
      {"33 bits of hex", "$100000000", {{0, 106}}},
      {"hex leading zeros", "$00000000001f", {{31, 0}}},
      {"C hex prefix", "0x10", {{0, 106}}},
      {"comma inside", "1,2", {{0, 106}}},
      {"blank lines first", "\r\n\r\n \t\r\n  5\r\n", {{5, 0}, {0, 0}}},
      {"control bytes separate", "3\x01\x1f" "4", {{3, 0}, {4, 0}}},
      {"bad token between good ones", "12 abc 7", {{12, 0}, {0, 106}, {7, 0}}},
      {"40 digits split after 32", digits32 + "12345678", {{0, 106}, {12345678, 0}}},
      {"32 zeros then the rest", std::string(32, '0') + "00000042", {{0, 0}, {42, 0}}},
      {"0x1A ends the tokens", "12\x1A" "34", {{12, 0}, {0, 0}, {0, 0}}},
      {"empty file", "", {{0, 0}, {0, 0}}},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile in;
    OpenWith(in, "numbers.txt", c.bytes);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      SCOPED_TRACE("read " + std::to_string(i));
      EXPECT_EQ(ReadInt32(in), c.reads[i].value);
      EXPECT_EQ(TakeIoError(), c.reads[i].error);
    }
  }
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // ReadLine results, capacity 250
  bool endAfter;                   // EndOfData after them
};

TEST_F(TextFileTest, LineEnds) {
  // A disk file is read a block at a time: the edge cases put a CR LF and
  // a line across the first block's end.
  const std::string edge(kDiskBlockSize - 1, 'x');
  const std::string filler(kDiskBlockSize - 100, 'f');
  const std::string y300(300, 'y');
  const LineCase cases[] = {
      {"CR LF", "abc\r\ndef", {"abc", "def"}, true},
      {"lone CR", "abc\rdef", {"abc", "def"}, true},
      {"lone LF", "abc\ndef", {"abc", "def", ""}, true},
      {"LF CR is two line ends", "abc\n\rdef", {"abc", "", "def"}, true},
      {"mixed in one file", "a\r\nb\nc\rd\n\re\r\r\nf",
       {"a", "b", "c", "d", "", "e", "", "f", ""}, true},
      {"only line ends", "\n\r\n\r\n\n", {"", "", "", "", ""}, true},
      {"LF across the block edge", edge + "\ndef", {edge.substr(0, 250), "def"}, true},
      {"mark, then CR LF across the block edge", "\xEF\xBB\xBF" + edge + "\r\ndef",
       {edge.substr(0, 250), "def"}, true},
      {"mark then CR LF", "\xEF\xBB\xBF" "abc\r\ndef", {"abc", "def"}, true},
      {"mark then CR", "\xEF\xBB\xBF" "abc\rdef", {"abc", "def"}, true},
      {"mark then LF", "\xEF\xBB\xBF" "abc\ndef", {"abc", "def"}, true},
      {"mark then LF CR", "\xEF\xBB\xBF\n\rdef", {"", "", "def"}, true},
      {"mark then a line end", "\xEF\xBB\xBF\r\nabc", {"", "abc"}, true},
      {"mark alone", "\xEF\xBB\xBF", {"", ""}, true},
      {"mark then 0x1A", "\xEF\xBB\xBF\x1A" "abc", {"", ""}, true},
      {"a mark later in the file is data", "a\n\xEF\xBB\xBF" "b",
       {"a", "\xEF\xBB\xBF" "b"}, true},
      {"part of a mark is data", "\xEF\xBB" "a", {"\xEF\xBB" "a"}, true},
      {"LF then 0x1A", "abc\n\x1A" "def\n", {"abc", "", ""}, true},
      {"empty line between", "abc\r\n\r\ndef\r\n", {"abc", "", "def"}, true},
      {"CR then CR LF", "abc\r\r\ndef", {"abc", "", "def"}, true},
      {"CR LF across the block edge", edge + "\r\ndef",
       {edge.substr(0, 250), "def"}, true},
      {"line across the block edge", filler + "\r\n" + std::string(200, 'z') + "\r\nw",
       {filler.substr(0, 250), std::string(200, 'z'), "w"}, true},
      {"cut at the capacity, rest of the line dropped", y300 + "\r\nnext\r\n",
       {y300.substr(0, 250), "next"}, true},
      {"past the end: empty lines", "abc", {"abc", "", ""}, true},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile in;
    OpenWith(in, "lines.txt", c.bytes);
    for (const std::string& expected : c.lines) EXPECT_EQ(Line(in), expected);
    EXPECT_EQ(EndOfData(in), c.endAfter);
    EXPECT_EQ(TakeIoError(), 0u);
  }
}

// The line a read has reached, counted over every block read: CR LF is one
// line end, a lone CR or LF one each, also where a block ends between a CR
// and its LF.
TEST_F(TextFileTest, CurrentLineCountsEveryLineEnd) {
  const std::string edge(kDiskBlockSize - 1, 'x');  // the next byte ends the block
  const struct {
    const char* name;
    std::string bytes;
    std::int64_t lastLine;
  } cases[] = {
      {"no line end", "abc", 1},
      {"mixed", "a\r\nb\nc\rd\n\re\r\r\nf", 8},
      {"CR LF across the block edge", edge + "\r\ndef", 2},
      {"CR, then CR LF across the edge", edge + "\r\r\ndef", 3},
      {"CR at the edge, then a lone CR", edge + "\r\rdef", 3},
      {"LF LF across the edge", edge + "\n\ndef", 3},
      {"LF first in the second block", edge + "x\ndef", 2},
      {"three blocks of line ends", std::string(3 * kDiskBlockSize, '\n') + "z",
       static_cast<std::int64_t>(3 * kDiskBlockSize) + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile in;
    OpenWith(in, "count.txt", c.bytes);
    EXPECT_EQ(CurrentLineOf(in), 1);
    while (!EndOfData(in)) SkipLine(in);
    EXPECT_EQ(CurrentLineOf(in), c.lastLine);
    EXPECT_EQ(TakeIoError(), 0u);
  }
}

// The mark at a file's start: skipped before numbers and lines alike, told
// apart from UTF-16, looked at again by every OpenRead, and not looked at
// while an error is pending.
TEST_F(TextFileTest, StartMarks) {
  const struct {
    const char* name;
    std::string bytes;
    FileStartMark mark;
    std::int32_t firstNumber;
  } cases[] = {
      {"none", "12\n34", FileStartMark::kNone, 12},
      {"UTF-8", "\xEF\xBB\xBF" "12\n34", FileStartMark::kUtf8, 12},
      {"UTF-16 LE", "\xFF\xFE" "1\0", FileStartMark::kUtf16, 0},
      {"UTF-16 BE", "\xFE\xFF\0" "1", FileStartMark::kUtf16, 0},
      {"empty", "", FileStartMark::kNone, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile in;
    OpenWith(in, "marked.txt", c.bytes);
    EXPECT_EQ(StartMarkOf(in), c.mark);
    EXPECT_EQ(ReadInt32(in), c.firstNumber);
    TakeIoError();  // UTF-16 bytes are no number
    OpenRead(in);   // from the start again
    EXPECT_EQ(StartMarkOf(in), c.mark);
    EXPECT_EQ(ReadInt32(in), c.firstNumber);
    TakeIoError();
  }

  TextFile in;
  OpenWith(in, "marked.txt", "\xEF\xBB\xBF" "7\r\n");
  pendingIoError = 106;
  EXPECT_EQ(StartMarkOf(in), FileStartMark::kNone);
  EXPECT_EQ(ReadInt32(in), 0);
  EXPECT_EQ(TakeIoError(), 106u);
  EXPECT_EQ(StartMarkOf(in), FileStartMark::kUtf8);
  EXPECT_EQ(ReadInt32(in), 7);

  // A file that is not open has no mark, and looking stores no error.
  TextFile closed;
  AssignPath(closed, "marked.txt");
  EXPECT_EQ(StartMarkOf(closed), FileStartMark::kNone);
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(TextFileTest, CapacityCutsOnlyTheCurrentLine) {
  TextFile in;
  OpenWith(in, "cut.txt", "0123456789\r\nnext line\r\n");
  EXPECT_EQ(Line<6>(in), "012345");
  EXPECT_EQ(Line<6>(in), "next l");
  EXPECT_TRUE(EndOfData(in));

  // ReadText alone leaves the rest of the line for the next read.
  OpenRead(in);
  BoundedString<4> part;
  ReadText(in, part);
  EXPECT_EQ(part, "0123");
  ReadText(in, part);
  EXPECT_EQ(part, "4567");
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(TextFileTest, EndOfFileMarkIsNeverPassed) {
  TextFile in;
  OpenWith(in, "mark.txt", "ab\x1A" "cd\r\n12\r\n");
  EXPECT_FALSE(EndOfData(in));
  EXPECT_EQ(Line(in), "ab");
  EXPECT_TRUE(EndOfData(in));
  SkipLine(in);
  EXPECT_TRUE(EndOfData(in));
  EXPECT_EQ(ReadInt32(in), 0);
  EXPECT_EQ(Line(in), "");
  EXPECT_TRUE(SeekEndOfData(in));
  EXPECT_EQ(TakeIoError(), 0u);

  // Blanks in front of the mark are skipped, the mark itself is not.
  OpenWith(in, "mark.txt", " \r\n\t\x1A" "5");
  EXPECT_FALSE(EndOfData(in));
  EXPECT_TRUE(SeekEndOfData(in));
  EXPECT_EQ(ReadInt32(in), 0);
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(TextFileTest, SeekEndOfDataLeavesTheFirstNonBlankByte) {
  TextFile in;
  OpenWith(in, "seek.txt", " \r\n\t x\r\n");
  EXPECT_FALSE(SeekEndOfData(in));
  EXPECT_EQ(Line(in), "x");
  EXPECT_TRUE(SeekEndOfData(in));
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(TextFileTest, EmptyFile) {
  TextFile in;
  OpenWith(in, "empty.txt", "");
  EXPECT_TRUE(EndOfData(in));
  EXPECT_TRUE(SeekEndOfData(in));
  EXPECT_EQ(Line(in), "");
  EXPECT_EQ(ReadInt32(in), 0);
  SkipLine(in);
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(TextFileTest, PendingErrorSilencesEveryReadAndWrite) {
  TextFile in;
  OpenWith(in, "in.txt", "x 5 rest\r\nline\r\n");
  TextFile out;
  OpenEmpty(out, "out.txt");
  WriteText(out, "kept");
  TextFile closed;
  AssignPath(closed, "in.txt");

  EXPECT_EQ(ReadInt32(in), 0);
  ASSERT_EQ(pendingIoError, 106u);
  EXPECT_EQ(ReadInt32(in), 0);
  EXPECT_EQ(Line(in), "");
  EXPECT_TRUE(EndOfData(in));
  EXPECT_TRUE(SeekEndOfData(in));
  WriteText(out, "lost");
  WriteLineEnd(out);
  WriteText(ConsoleOut, "lost");
  WriteLineEnd(ConsoleOut);
  // Faults that would store their own numbers keep the first one.
  EXPECT_EQ(ReadInt32(closed), 0);
  WriteText(in, "lost");
  EXPECT_EQ(pendingIoError, 106u);

  try {
    CheckIo();
    ADD_FAILURE() << "CheckIo returned with an error pending";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 106);
  }

  // Closing acts while the error is pending and writes the waiting bytes.
  CloseFile(out);
  EXPECT_EQ(out.mode(), TextFileMode::kClosed);
  EXPECT_EQ(folder_.Read("out.txt"), "kept");

  EXPECT_EQ(TakeIoError(), 106u);
  EXPECT_EQ(TakeIoError(), 0u);
  CheckIo();
  // Nothing was consumed while the error was pending.
  EXPECT_EQ(ReadInt32(in), 5);
  EXPECT_EQ(Line(in), " rest");
  EXPECT_EQ(Line(in), "line");
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(TextFileTest, ReopenStartsAtTheFirstByte) {
  std::string bytes;
  for (int i = 0; bytes.size() < 2 * kDiskBlockSize + 100; ++i) {
    bytes += "line " + std::to_string(i) + "\r\n";
  }
  TextFile in;
  OpenWith(in, "again.txt", bytes);
  EXPECT_EQ(Line(in), "line 0");
  EXPECT_EQ(ReadInt32(in), 0);  // "line" is no number
  EXPECT_EQ(TakeIoError(), 106u);
  OpenRead(in);
  EXPECT_EQ(Line(in), "line 0");
  while (!EndOfData(in)) SkipLine(in);  // past several blocks, to the end
  OpenRead(in);
  EXPECT_EQ(in.mode(), TextFileMode::kReading);
  EXPECT_EQ(Line(in), "line 0");
  EXPECT_EQ(Line(in), "line 1");
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(TextFileTest, AppendsGiveOneUninterruptedStream) {
  // Chunk sizes (each with its CR LF) around the disk block, so an append
  // falls with the block empty, partly filled and just passed on.
  constexpr std::size_t kBlock = kDiskBlockSize;
  const std::size_t sizes[] = {1,  kBlock - 5, kBlock - 2, kBlock, 0,
                               50, 3 * kBlock,  7,          kBlock - 59, 2};
  std::vector<std::string> chunks;
  std::string expected;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    std::string chunk;
    for (std::size_t k = 0; k < sizes[i]; ++k) {
      chunk += static_cast<char>('a' + (i * 7 + k) % 26);
    }
    chunks.push_back(chunk);
    expected += chunk + "\r\n";
  }
  std::string appended = Written([&](TextFile& out) {
    for (const std::string& chunk : chunks) {
      WriteText(out, chunk);
      WriteLineEnd(out);
      OpenAppend(out);
      OpenAppend(out);
      EXPECT_EQ(out.mode(), TextFileMode::kWriting);
    }
  });
  EXPECT_EQ(appended, expected);
  EXPECT_EQ(Written([&](TextFile& out) {
              for (const std::string& chunk : chunks) {
                WriteText(out, chunk);
                WriteLineEnd(out);
              }
            }, "plain.txt"),
            expected);

  // OpenAppend on a closed existing file continues it.
  TextFile out;
  AssignPath(out, "out.txt");
  OpenAppend(out);
  WriteText(out, "tail");
  CloseFile(out);
  EXPECT_EQ(folder_.Read("out.txt"), expected + "tail");
  EXPECT_EQ(TakeIoError(), 0u);
}

// An append to the open output goes on with the file opened, whatever its
// path names meanwhile.
TEST_F(TextFileTest, AppendKeepsTheFileOpened) {
  TextFile out;
  OpenEmpty(out, "out.txt");
  WriteText(out, "first");
  OpenAppend(out);
  ASSERT_EQ(TakeIoError(), 0u);
  ASSERT_EQ(rename("out.txt", "moved.txt"), 0);
  WriteText(out, "second");
  OpenAppend(out);
  WriteText(out, "third");
  CloseFile(out);
  EXPECT_EQ(TakeIoError(), 0u);
  EXPECT_EQ(folder_.Read("moved.txt"), "firstsecondthird");
  EXPECT_FALSE(folder_.Exists("out.txt"));
}

TEST_F(TextFileTest, CloseOfAClosedFile) {
  TextFile file;
  AssignPath(file, "never.txt");
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 103u);
  EXPECT_FALSE(folder_.Exists("never.txt"));

  OpenEmpty(file, "never.txt");
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 0u);
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 103u);
  EXPECT_EQ(file.mode(), TextFileMode::kClosed);
}

TEST_F(TextFileTest, WrongDirection) {
  TextFile in;
  OpenWith(in, "in.txt", "5\r\n");
  TextFile out;
  OpenEmpty(out, "out.txt");
  TextFile closed;
  AssignPath(closed, "in.txt");

  const struct {
    const char* name;
    std::function<void()> op;
    unsigned error;
  } cases[] = {
      {"ReadInt32 on Writing", [&] { EXPECT_EQ(ReadInt32(out), 0); }, 104},
      {"ReadLine on Writing", [&] { EXPECT_EQ(Line(out), ""); }, 104},
      {"SkipLine on Writing", [&] { SkipLine(out); }, 104},
      {"EndOfData on Writing", [&] { EXPECT_TRUE(EndOfData(out)); }, 104},
      {"SeekEndOfData on Closed", [&] { EXPECT_TRUE(SeekEndOfData(closed)); }, 104},
      {"ReadLine on ConsoleOut", [&] { EXPECT_EQ(Line(ConsoleOut), ""); }, 104},
      {"WriteText on Reading", [&] { WriteText(in, "x"); }, 105},
      {"WriteInt32 on Reading", [&] { WriteInt32(in, 1, 4); }, 105},
      {"WriteText on Closed", [&] { WriteText(closed, "x"); }, 105},
      {"WriteLineEnd on Reading", [&] { WriteLineEnd(in); }, 105},
      {"FinishWrite on ConsoleIn", [&] { FinishWrite(ConsoleIn); }, 105},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.op();
    EXPECT_EQ(TakeIoError(), c.error);
  }
  EXPECT_EQ(ReadInt32(in), 5);
  CloseFile(out);
  EXPECT_EQ(folder_.Read("out.txt"), "");
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(TextFileTest, Widths) {
  const struct {
    std::function<void(TextFile&)> write;
    std::string bytes;
  } cases[] = {
      {[](TextFile& f) { WriteInt32(f, 7, 4); }, "   7"},
      {[](TextFile& f) { WriteInt32(f, -12, 4); }, " -12"},
      {[](TextFile& f) { WriteInt32(f, 12345, 4); }, "12345"},
      {[](TextFile& f) { WriteInt32(f, 0, 0); }, "0"},
      {[](TextFile& f) { WriteInt32(f, INT32_MIN, 0); }, "-2147483648"},
      {[](TextFile& f) { WriteInt32(f, INT32_MAX, 4); }, "2147483647"},
      {[](TextFile& f) { WriteText(f, "abc", 5); }, "  abc"},
      {[](TextFile& f) { WriteText(f, "abcdef", 3); }, "abcdef"},
      {[](TextFile& f) { WriteText(f, "abc", 0); }, "abc"},
      {[](TextFile& f) { WriteText(f, "", 2); }, "  "},
      {[](TextFile& f) { WriteText(f, "abc", 40); }, std::string(37, ' ') + "abc"},
      {[](TextFile& f) { WriteText(f, std::string_view("\0\xff\n", 3)); },
       std::string("\0\xff\n", 3)},
      {[](TextFile& f) { WriteText(f, "x", 1); }, "x"},
      {[](TextFile& f) { WriteText(f, "x", 3); }, "  x"},
      {[](TextFile& f) { WriteLineEnd(f); }, "\r\n"},
      {[](TextFile& f) { FinishWrite(f); }, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.write), c.bytes);
}

// The longest name's path is kept whole; only what passes the most a
// BoundedString holds is cut.
TEST_F(TextFileTest, PathIsKeptUpTo255Characters) {
  const std::string longName(200, 'p');
  TextFile out;
  AssignPath(out, longName);
  EXPECT_EQ(out.path().view(), longName);
  folder_.Write(longName, "");
  OpenAppend(out);
  WriteText(out, "whole");
  CloseFile(out);
  EXPECT_EQ(TakeIoError(), 0u);
  EXPECT_EQ(folder_.Read(longName), "whole");
  AssignPath(out, std::string(300, 'p'));
  EXPECT_EQ(out.path().size(), 255u);
}

TEST_F(TextFileTest, OpenErrorNumbers) {
  folder_.Write("file.txt", "x");
  folder_.MakeFolder("folder");
  const struct {
    void (*open)(TextFile&);
    const char* op;
    const char* path;
    unsigned error;
  } cases[] = {
      {OpenRead, "OpenRead", "missing.txt", 2},
      {OpenAppend, "OpenAppend", "missing.txt", 2},
      {OpenRead, "OpenRead", "nofolder/x.txt", 3},
      {[](TextFile& f) { OpenReplacement(f); }, "OpenReplacement", "nofolder/x.txt", 3},
      {OpenAppend, "OpenAppend", "nofolder/x.txt", 3},
      {OpenRead, "OpenRead", "folder/deeper/x.txt", 3},
      {OpenRead, "OpenRead", "file.txt/x.txt", 3},
      {OpenRead, "OpenRead", "folder", 5},
      {[](TextFile& f) { OpenReplacement(f); }, "OpenReplacement", "folder", 5},
      {OpenAppend, "OpenAppend", "folder", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.path);
    TextFile file;
    AssignPath(file, c.path);
    c.open(file);
    EXPECT_EQ(TakeIoError(), c.error);
    EXPECT_EQ(file.mode(), TextFileMode::kClosed);
  }
  EXPECT_FALSE(folder_.Exists("missing.txt"));
  EXPECT_EQ(folder_.Read("file.txt"), "x");

  // A failed open of an open file leaves it Closed, not half open.
  TextFile file;
  OpenWith(file, "gone.txt", "x");
  unlink("gone.txt");
  OpenRead(file);
  EXPECT_EQ(TakeIoError(), 2u);
  EXPECT_EQ(file.mode(), TextFileMode::kClosed);
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), 103u);
}

TEST_F(TextFileTest, FullDiskGives101) {
  // A file on a full disk: Linux's /dev/full, which Wine reaches as well.
#ifdef _WIN32
  if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") == nullptr) {
    GTEST_SKIP() << "no file on a full disk outside Wine";
  }
  const std::string full = "Z:/dev/full";
#else
  ASSERT_EQ(symlink("/dev/full", "full.smi"), 0);
  const std::string full = "full.smi";
#endif
  TextFile out;
  AssignPath(out, full);

  // Fewer bytes than a block: the failure shows at CloseFile.
  OpenAppend(out);
  ASSERT_EQ(TakeIoError(), 0u);
  WriteText(out, "short");
  WriteLineEnd(out);
  EXPECT_EQ(TakeIoError(), 0u);
  CloseFile(out);
  EXPECT_EQ(TakeIoError(), 101u);
  EXPECT_EQ(out.mode(), TextFileMode::kClosed);

  // A full block: the failure shows when it is passed on.
  OpenAppend(out);
  WriteText(out, std::string(kDiskBlockSize - 1, 'a'));
  EXPECT_EQ(TakeIoError(), 0u);
  WriteText(out, "bc");
  EXPECT_EQ(TakeIoError(), 101u);
  CloseFile(out);
  TakeIoError();

  // An append to the open output writes nothing: the waiting bytes fail
  // when they are flushed (or closed), not at the append.
  OpenAppend(out);
  WriteText(out, "waiting");
  OpenAppend(out);
  EXPECT_EQ(TakeIoError(), 0u);
  EXPECT_EQ(out.mode(), TextFileMode::kWriting);
  FlushFile(out);
  EXPECT_EQ(TakeIoError(), 101u);
  CloseFile(out);
  EXPECT_EQ(TakeIoError(), 0u);
}

#ifndef _WIN32  // links and the POSIX file identity

// Commits the replacement alone, with no completion line.
void CommitAlone(TextFile& file) {
  TextFile* const files[] = {&file};
  CommitFiles(files, {});
}

// A replacement is written aside: the file at its path stays as it was
// until CommitFiles, and every other way of closing it removes what was
// written. On Linux the file aside has no name; a named one lies beside the
// path.
TEST_F(TextFileTest, ReplacementTakesThePlaceOnlyWhenCommitted) {
  using Files = std::map<std::string, std::string>;
  folder_.MakeFolder("sortie");
  const std::string block(300, 'b');  // more than one buffer
  struct Case {
    const char* ending;
    std::function<void(TextFile&)> end;
    bool replaced;
  } cases[] = {
      {"CommitFiles", [](TextFile& f) { CommitAlone(f); }, true},
      {"CloseFile", [](TextFile& f) { CloseFile(f); }, false},
      {"another open", [](TextFile& f) { OpenReplacement(f); CloseFile(f); }, false},
      {"destruction", [](TextFile&) {}, false},
  };
  for (TemporaryKind kind : {TemporaryKind::kUnnamedWherePossible, TemporaryKind::kNamed}) {
    const bool named = kind == TemporaryKind::kNamed;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.ending) + (named ? ", named" : ", unnamed"));
      folder_.Write("sortie/out.smi", "old");
      {
        TextFile out;
        AssignPath(out, "sortie/out.smi");
        OpenReplacement(out, kind);
        ASSERT_EQ(TakeIoError(), 0u);
        WriteText(out, block);
        OpenAppend(out);
        WriteLineEnd(out);
        EXPECT_EQ(TakeIoError(), 0u);
        Files during = folder_.Files("sortie");
        ASSERT_EQ(during.size(), named ? 2u : 1u);
        EXPECT_EQ(during["out.smi"], "old");
        if (named) {
          EXPECT_EQ(during.begin()->first.rfind(".out.smi.", 0), 0u) << during.begin()->first;
          // The bytes wait in the disk block, far from full.
          EXPECT_EQ(during.begin()->second, "");
        }
        c.end(out);
        EXPECT_EQ(TakeIoError(), 0u);
      }
      EXPECT_EQ(folder_.Files("sortie"),
                (Files{{"out.smi", c.replaced ? block + "\r\n" : "old"}}));
    }
  }

  // A symbolic link at the path is replaced wherever it points (a file, a
  // folder, itself, nothing), never followed; its target is left alone.
  folder_.Write("target", "target");
  folder_.MakeFolder("folder");
  for (const char* target : {"../target", "../folder", "out.smi", "../none"}) {
    SCOPED_TRACE(target);
    unlink("sortie/out.smi");
    ASSERT_EQ(symlink(target, "sortie/out.smi"), 0);
    TextFile out;
    AssignPath(out, "sortie/out.smi");
    OpenReplacement(out);
    ASSERT_EQ(TakeIoError(), 0u);
    WriteText(out, "new");
    CommitAlone(out);
    EXPECT_EQ(TakeIoError(), 0u);
    EXPECT_EQ(folder_.Read("target"), "target");
    EXPECT_EQ(folder_.Files("folder"), Files{});
    EXPECT_EQ(folder_.Files("sortie"), (Files{{"out.smi", "new"}}));
  }
}

// Several replacements committed together, with the line that says so.
TEST_F(TextFileTest, CommitFilesPutsEveryReplacementInPlace) {
  using Files = std::map<std::string, std::string>;
  console_.Rebind("");
  folder_.MakeFolder("sortie");
  folder_.Write("sortie/a.smi", "old a");
  TextFile a, b;
  AssignPath(a, "sortie/a.smi");
  AssignPath(b, "sortie/b.ass");
  OpenReplacement(a);
  OpenReplacement(b, TemporaryKind::kNamed);
  ASSERT_EQ(TakeIoError(), 0u);
  WriteText(a, "new a");
  WriteText(b, "new b");
  WriteText(ConsoleOut, "waiting ");
  TextFile* const files[] = {&a, &b};
  CommitFiles(files, "  ** done");
  EXPECT_EQ(TakeIoError(), 0u);
  EXPECT_EQ(folder_.Files("sortie"), (Files{{"a.smi", "new a"}, {"b.ass", "new b"}}));
  EXPECT_EQ(console_.Screen(), "waiting   ** done\r\n");
  EXPECT_EQ(a.mode(), TextFileMode::kClosed);

  // A rename that fails (a folder at the second path, made after its
  // check): the first is in place, the second removed, no line shown.
  OpenReplacement(a);
  OpenReplacement(b);
  ASSERT_EQ(TakeIoError(), 0u);
  WriteText(a, "newer a");
  unlink("sortie/b.ass");
  folder_.MakeFolder("sortie/b.ass/inside");
  CommitFiles(files, "  ** done again");
  EXPECT_EQ(TakeIoError(), kErrorAccessDenied);
  EXPECT_EQ(folder_.Files("sortie"), (Files{{"a.smi", "newer a"}, {"b.ass", "<folder>"}}));
  EXPECT_EQ(console_.Screen(), "waiting   ** done\r\n");

  // A write that fails before: nothing is put in place.
  folder_.Write("sortie/c.smi", "old c");
  TextFile c;
  AssignPath(c, "sortie/c.smi");
  OpenReplacement(c);
  WriteText(c, "new c");
  pendingIoError = kErrorDiskWrite;
  TextFile* const alone[] = {&c};
  CommitFiles(alone, "  ** not shown");
  EXPECT_EQ(TakeIoError(), kErrorDiskWrite);
  EXPECT_EQ(folder_.Read("sortie/c.smi"), "old c");
  EXPECT_EQ(folder_.Files("sortie").size(), 3u);
}

// The same error numbers as a create of the path, and nothing made.
TEST_F(TextFileTest, ReplacementErrorNumbers) {
  folder_.MakeFolder("sortie/folder.smi");
  struct Case {
    const char* path;
    unsigned error;
  } cases[] = {
      {"missing/out.smi", kErrorPathNotFound},
      {"sortie/folder.smi", kErrorAccessDenied},
      {"sortie/folder.smi/", kErrorAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TextFile out;
    AssignPath(out, c.path);
    OpenReplacement(out);
    EXPECT_EQ(TakeIoError(), c.error);
    EXPECT_EQ(out.mode(), TextFileMode::kClosed);
    EXPECT_EQ(folder_.Files("sortie").size(), 1u);
  }
}

// Identity: the same file under another path or through a link, and the
// replacement's own temporary file.
TEST_F(TextFileTest, FileIdentity) {
  folder_.Write("a", "a");
  folder_.Write("b", "a");
  ASSERT_EQ(symlink("a", "link"), 0);
  ASSERT_EQ(link("a", "hard"), 0);
  folder_.MakeFolder("sub");
  TextFile a;
  AssignPath(a, "a");
  OpenRead(a);
  ASSERT_EQ(TakeIoError(), 0u);
  EXPECT_TRUE(IsFileAtPath(a, "a"));
  EXPECT_TRUE(IsFileAtPath(a, "sub/../link"));
  EXPECT_TRUE(IsFileAtPath(a, "hard"));
  EXPECT_FALSE(IsFileAtPath(a, "b"));
  EXPECT_FALSE(IsFileAtPath(a, "none"));
  EXPECT_TRUE(PathsNameOneFile("link", "hard"));
  EXPECT_FALSE(PathsNameOneFile("a", "b"));
  EXPECT_FALSE(PathsNameOneFile("none", "none"));

  TextFile out;
  AssignPath(out, "out");
  OpenReplacement(out);
  ASSERT_EQ(TakeIoError(), 0u);
  // The temporary file may have no name: it is opened through /proc.
  TextFile again;
  AssignPath(again, "/proc/self/fd/" + std::to_string(out.native().handle));
  OpenRead(again);
  ASSERT_EQ(TakeIoError(), 0u);
  EXPECT_TRUE(IsSameFile(again, out));
  EXPECT_FALSE(IsSameFile(a, out));
  EXPECT_FALSE(IsFileAtPath(out, "out"));  // nothing there before the commit
  CloseFile(again);
  CloseFile(a);
  EXPECT_EQ(TakeIoError(), 0u);
  EXPECT_FALSE(IsSameFile(again, out));  // closed
}

#endif

}  // namespace
