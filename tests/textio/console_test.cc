// The console fed from a file: line editing, echo, Enter forms, the end of
// the input and the break flag.

#include "textio/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scoped_console.h"
#include "textio/block_reader.h"
#include "textio/io_state.h"
#include "textio/keyboard_line.h"
#include "textio/number_tokens.h"
#include "textio/program_stop.h"
#include "textio/text_write.h"

namespace {

struct KeyCase {
  const char* name;
  std::string keys;
  std::vector<std::string> lines;
  std::string screen;
};

// Keys come from a file, the screen is a file of the same folder.
class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pendingIoError = 0;
    breakRequested = 0;
  }

  void Type(const std::string& keys) { console_.Rebind(keys); }

  static std::string Line() {
    BoundedString<255> line;
    ReadLine(ConsoleIn, line);
    return line.str();
  }

  // Reads lines until a stop; returns its exit code. The stop shows
  // nothing itself (the program's top shows "^C").
  static int ReadUntilStop(std::vector<std::string>& lines,
                           TextStopKind kind = TextStopKind::kBreak) {
    try {
      for (int i = 0; i < 1000; ++i) lines.push_back(Line());
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.kind, kind);
      return stop.exitCode;
    }
    return -1;
  }

  std::string Screen() const { return console_.Screen(); }

  // Types each case's keys afresh; the lines read and the screen are the
  // case's.
  template <std::size_t N>
  void ExpectEdits(const KeyCase (&cases)[N]) {
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(c.name);
      Type(c.keys);
      for (const std::string& expected : c.lines) EXPECT_EQ(Line(), expected);
      EXPECT_EQ(TakeIoError(), 0u);
      EXPECT_EQ(Screen(), c.screen);
    }
  }

  ScopedConsole console_;
};

TEST_F(ConsoleTest, LineEditing) {
  const std::string k126(126, 'k');
  const KeyCase cases[] = {
      {"echo", "abc\r", {"abc"}, "abc\r\n"},
      {"DEL removes the last key", "abc\x7F" "d\r", {"abd"}, "abc\b \bd\r\n"},
      {"BS removes, nothing on an empty line", "ab\b\b\bx\r", {"x"},
       "ab\b \b\b \bx\r\n"},
      {"DEL on an empty line", "\x7F" "a\r", {"a"}, "a\r\n"},
      {"the 127th key is ignored", std::string(130, 'k') + "\r", {k126}, k126 + "\r\n"},
      {"room again after a Backspace", k126 + "\x7Fxy\r", {k126.substr(1) + "x"},
       k126 + "\b \bx\r\n"},
      {"arrow keys", "a\x1b[Ab\x1b[D\r", {"ab"}, "ab\r\n"},
      {"function keys", "a\x1b[15~\x1bOPb\r", {"ab"}, "ab\r\n"},
      {"Escape then a character key", "a\x1bxb\r", {"axb"}, "axb\r\n"},
      {"control keys", "a\x1A" "b\x03\t\x01" "c\r", {"abc"}, "abc\r\n"},
      {"bytes above 0x7F", "\xE9t\xE9\r", {"\xE9t\xE9"}, "\xE9t\xE9\r\n"},
      {"CR, LF and CR LF each one Enter", "a\rb\nc\r\nd\r", {"a", "b", "c", "d"},
       "a\r\nb\r\nc\r\nd\r\n"},
      {"LF CR is two Enters", "a\n\rb\r", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"CR CR is two Enters", "\r\r", {"", ""}, "\r\n\r\n"},
  };
  ExpectEdits(cases);
}

// Where keys come in UTF-8, a character is a whole UTF-8 sequence for
// Backspace and for the cap; a byte that begins none is one character.
TEST_F(ConsoleTest, LineEditingInUtf8Characters) {
  if (!DeviceKeysAreUtf8()) {
    Type("\xC3\xA7\x7F\r");
    EXPECT_EQ(Line(), "\xC3") << "a single-byte code page: one byte a key";
    return;
  }
  const std::string k124(124, 'k');
  const KeyCase cases[] = {
      {"Backspace after a two-byte character", "gar\xC3\xA7\x7F" "con\r",
       {"garcon"}, "gar\xC3\xA7\b \bcon\r\n"},
      {"three and four bytes", "a\xE2\x82\xAC\x7F\xF0\x9F\x8E\xA4\b\r", {"a"},
       "a\xE2\x82\xAC\b \b\xF0\x9F\x8E\xA4\b \b\r\n"},
      {"bytes that are no UTF-8 go one a time", "\xE9\xE9\x7F\xA7\x7F\r",
       {"\xE9"}, "\xE9\xE9\b \b\xA7\b \b\r\n"},
      {"a character that fills the line exactly", k124 + "\xC3\xA7\r",
       {k124 + "\xC3\xA7"}, k124 + "\xC3\xA7\r\n"},
      {"a character past the cap is dropped whole, a smaller key still fits",
       k124 + "k\xC3\xA7x\r", {k124 + "kx"}, k124 + "kx\r\n"},
      {"three bytes past the cap", k124 + "\xE2\x82\xAC\r", {k124},
       k124 + "\r\n"},
  };
  ExpectEdits(cases);
}

TEST_F(ConsoleTest, EndOfInputGivesOneEmptyLineThenBreaks) {
  const KeyCase cases[] = {
      {"after an Enter", "abc\r\n", {"abc", ""}, "abc\r\n\r\n"},
      {"inside a line", "abc", {"abc", ""}, "abc\r\n\r\n"},
      {"no keys at all", "", {""}, "\r\n"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Type(c.keys);
    std::vector<std::string> lines;
    EXPECT_EQ(ReadUntilStop(lines, TextStopKind::kInputEnded), 255);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(Screen(), c.screen);
  }
}

TEST_F(ConsoleTest, ReadsLikeAFile) {
  // A number read passes empty lines and waits for the next one.
  Type("\r\r  42 7\r0123456789\rnext\r");
  EXPECT_EQ(ReadInt32(ConsoleIn), 42);
  EXPECT_EQ(ReadInt32(ConsoleIn), 7);
  SkipLine(ConsoleIn);
  BoundedString<6> cut;
  ReadLine(ConsoleIn, cut);
  EXPECT_EQ(cut, "012345");
  EXPECT_EQ(Line(), "next");
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(ConsoleTest, OutputShowsPerStatement) {
  Type("");
  WriteText(ConsoleOut, "ques");
  WriteText(ConsoleOut, "t");
  EXPECT_EQ(Screen(), "");
  FinishWrite(ConsoleOut);
  EXPECT_EQ(Screen(), "quest");
  WriteInt32(ConsoleOut, 12, 4);
  WriteLineEnd(ConsoleOut);
  EXPECT_EQ(Screen(), "quest  12\r\n");
  // A statement longer than the buffer arrives whole.
  WriteText(ConsoleOut, std::string(300, 'w'));
  WriteLineEnd(ConsoleOut);
  const std::string shown = "quest  12\r\n" + std::string(300, 'w') + "\r\n";
  EXPECT_EQ(Screen(), shown);
  // The screen is no terminal: nothing to clear.
  ClearScreen();
  EXPECT_EQ(Screen(), shown);
  EXPECT_EQ(TakeIoError(), 0u);
}

TEST_F(ConsoleTest, BreakIsActedOnAtOutputAndAtEveryKey) {
  Type("abc\r");
  WriteText(ConsoleOut, "shown");
  breakRequested = 1;
  try {
    WriteLineEnd(ConsoleOut);
    ADD_FAILURE() << "no break at the output";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 255);
  }
  EXPECT_EQ(Screen(), "shown\r\n");
  EXPECT_EQ(breakRequested, 0);

  Type("abc\r");
  breakRequested = 1;
  std::vector<std::string> lines;
  EXPECT_EQ(ReadUntilStop(lines), 255);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(Screen(), "");  // the first key is not echoed
}

}  // namespace
