/*
 * Checks how a frame list and a frame rate become a table of start and finish times in
 * milliseconds, and what the screen shows meanwhile. Most tests fill an Inputs, pass it to Build
 * and compare fields of the Outcome. Build writes the files, runs BuildFrameTable and turns a
 * ProgramStop into data, so normal ends and stops are compared alike. The rate comes from the
 * caption text if its first filled line begins with one, otherwise from an answer. The cases also
 * pin an order: the rate is settled before pairs are read, and conversion waits until reading has
 * ended.
 */
#include "timing/frame_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/error_report.h"
#include "support/scoped_console.h"
#include "support/work_folder.h"
#include "textio/block_reader.h"
#include "textio/io_state.h"
#include "stops/handled_stop.h"
#include "textio/text_file.h"
#include "timing/rate_text.h"

// Defined with the replaced non-throwing operator new in pointer_list_test.cc.
extern int nothrowAllocationsBeforeFailure;

namespace {

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Ends without a line break, so a rate found in the caption text is echoed on the prompt's own
// line.
const std::string kHead =
    "\r\n--- initialisation du tableau de frame ---\r\n\r\n"
    "nombre de frame par seconde de la video : ";
const std::string kSuccess =
    "  ** Le tableau de frame a ete initialise avec succes\r\n";

// Designated initializers must follow the declaration order of these fields, so a new field's
// place matters to the cases below.
struct Inputs {
  // nullopt: the file does not exist and stays Closed, as after a failed
  // open in the source dialogue.
  std::optional<std::string> caption = "25\r\n";
  // An empty string still creates and opens the file, which gives an empty table; nullopt leaves
  // it unopened and leads to stop 104.
  std::optional<std::string> frames = "";
  std::string keyboard = "";
  // With no caption text: its path names a folder that does not exist.
  bool entreeMissing = false;
};

struct Outcome {
  int stopCode = -1;  // -1: BuildFrameTable returned
  StopContext stop;   // what the stop carried
  std::string console;
  Pairs table;
  std::string nextCaptionLine;  // what the generator would read first
};

// Runs BuildFrameTable in-process on files of a temporary folder, with the
// keyboard and the screen bound to files.
Outcome Build(const Inputs& in) {
  WorkFolder folder;
  ScopedConsole console(in.keyboard);

  // The inner block ends the caption and frame file objects before the screen text is collected
  // and before the folder object goes.
  Outcome out;
  {
    CaptionText caption;
    TextFile frameFile;
    folder.MakeFolder("entree");
    if (in.caption) folder.Write("entree/x.txt", *in.caption);
    if (in.frames) folder.Write("entree/x.frm", *in.frames);
    OpenCaptionText(caption, folder.At(in.entreeMissing ? "missing/x.txt"
                                                        : "entree/x.txt"));
    AssignPath(frameFile, folder.At("entree/x.frm"));
    if (in.frames) OpenRead(frameFile);
    // Holds for a missing caption folder too: opening leaves no error pending here, so the later
    // stop 3 comes out of BuildFrameTable.
    EXPECT_EQ(TakeIoError(), 0u);

    FrameTable table;
    ListInit(table);
    try {
      BuildFrameTable(frameFile, caption, table);
    } catch (const ProgramStop& stop) {
      // Copied out here because the exception object ends with the handler, while the tests look
      // at the values after Build returns.
      out.stopCode = stop.exitCode;
      out.stop = ContextOf(stop);
    }
    // The program keeps the table to its end; the test frees it.
    while (!ListIsEmpty(table)) {
      out.table.emplace_back(table->item->start, table->item->finish);
      // The entry is reachable only through the first node, so it is deleted before that node is
      // dropped. The loop also runs after a stop, when the table may hold the pairs read so far.
      delete table->item;
      ListDropFirst(table);
    }
    if (out.stopCode == -1) {
      // A new reader on the same caption text goes on where BuildFrameTable left it, which shows
      // whether the rate line was consumed.
      CaptionReader reader(caption);
      CaptionLine line;
      ReadCaptionLine(reader, line);
      out.nextCaptionLine = std::string(line.text);
      // After a normal return the frame list must have been read to its end; a 0x1A character
      // counts as that end.
      EXPECT_TRUE(SeekEndOfData(frameFile));
      EXPECT_EQ(TakeIoError(), 0u);
    }
  }
  out.console = console.Screen();
  return out;
}

// Notices stand between the echoed rate and the success line. The echo brings its own leading
// blank.
std::string RateEcho(const std::string& echo, const std::string& notices = "") {
  return kHead + echo + "\r\n" + notices + kSuccess;
}

const std::string kRateNotice =
    " ** Attention : le nombre de frame par seconde n'est pas entre 1 et 300 :"
    " est-ce bien celui de la video ?\r\n";

// A time is frame * 1000 / rate, rounded, then raised to at least one more than the time before
// it, starting from 0. At 25 a frame lasts 40 ms: 0 10 gives 0 and 400, raised to 1 and 400; the
// next pair's start, 400 again, becomes 401. A pair 100 100 gives 4000 and 4001. Times that run
// backwards are pushed up the same way, so 50 60 after a finish of 8000 becomes 8001 and 8002.
TEST(FrameTableTest, ConversionToStrictlyIncreasingMilliseconds) {
  struct Case {
    const char* rate;
    const char* frames;
    Pairs table;
  } cases[] = {
      {"25", "0 10\r\n10 20\r\n20 30\r\n100 100\r\n",
       {{1, 400}, {401, 800}, {801, 1200}, {4000, 4001}}},
      {"29.97", "0 1\r\n2 3\r\n30 60\r\n1000 1001\r\n",
       {{1, 33}, {67, 100}, {1001, 2002}, {33367, 33400}}},
      {"16", "1 2", {{63, 125}}},      // 62.5 rounds away from zero
      {"48", "195 200", {{4063, 4167}}},  // 4062.5 once rounded: 4063
      {"25", "100 200\r\n50 60\r\n", {{4000, 8000}, {8001, 8002}}},
      {"25", "-5 -3\r\n", {{1, 2}}},
      {"1000", "2147483646 2147483646", {{2147483646, 2147483647}}},
  };
  for (const Case& c : cases) {
    Outcome out = Build({.caption = std::string(c.rate) + "\r\nla la\r\n",
                         .frames = c.frames});
    EXPECT_EQ(out.stopCode, -1) << c.rate << " / " << c.frames;
    EXPECT_EQ(out.table, c.table) << c.rate << " / " << c.frames;
  }
}

// Two numbers make a pair even across line ends, and the rest of the line holding the second is
// dropped. In "10, 20 30, 40 50" on three lines, 10 pairs with 20, 30 is lost and 40 50 follows.
// Blank lines are skipped, CR or LF alone ends a line, a leading byte order mark is passed over
// and $A reads as 10.
TEST(FrameTableTest, FrameListReading) {
  struct Case {
    const char* frames;
    Pairs table;  // at 25 frames per second
    std::string notices = "";
  } cases[] = {
      {"10 20\r\n20 30\r\n", {{400, 800}, {801, 1200}}},
      {"10 20 this is ignored\r\n30 40", {{400, 800}, {1200, 1600}}},
      {"10\r\n20 30\r\n40 50\r\n", {{400, 800}, {1600, 2000}}},
      // Finish 0 at the end: that pair goes backwards.
      {"10 20\r\n10", {{400, 800}, {801, 802}},
       " ** Attention : la paire de la ligne 2 du fichier \".frm\" recule :"
       " sa derniere frame vient avant sa premiere\r\n"},
      {"10 20 x\n30 40\n", {{400, 800}, {1200, 1600}}},
      {"10 20 x\n\r30 40", {{400, 800}, {1200, 1600}}},
      {"\xEF\xBB\xBF" "10 20\n30 40", {{400, 800}, {1200, 1600}}},
      {"10 20\r\n\x1A" "30 40\r\n", {{400, 800}}},
      {"\r\n\r\n \t\r\n10 20\r\n\r\n", {{400, 800}}},
      {"10 20\r30 40\r", {{400, 800}, {1200, 1600}}},
      {"$A 20\r\n", {{400, 800}}},
      {"", {}},
      {"\r\n  \r\n", {}},
  };
  for (const Case& c : cases) {
    // One syllable mark a pair: no pair is left over.
    std::string marks;
    for (std::size_t i = 0; i < c.table.size(); ++i) marks += "&a";
    Outcome out = Build({.caption = "25\r\n" + marks + "\r\n", .frames = c.frames});
    EXPECT_EQ(out.stopCode, -1) << c.frames;
    EXPECT_EQ(out.table, c.table) << c.frames;
    EXPECT_EQ(out.console, RateEcho(" 2.5000000000E+01", c.notices)) << c.frames;
  }
}

// The first filled line gives the rate when its first word is a number, with point or comma as
// decimal sign. The whole line is then used up, so "1 2 3 go" yields 1 and the next caption line
// is "la la".
TEST(FrameTableTest, RateFromTheCaptionText) {
  struct Case {
    const char* caption;
    const char* echo;
    const char* nextLine;
    std::string notices = "";
  } cases[] = {
      {"25\r\nla la\r\n", " 2.5000000000E+01", "la la"},
      {"25 fps\r\nla la\r\n", " 2.5000000000E+01", "la la"},
      {"\r\n\r\n  25\r\nla la\r\n", " 2.5000000000E+01", "la la"},
      {"1 2 3 go\r\nla la\r\n", " 1.0000000000E+00", "la la"},
      {"23.976\r\nla la\r\n", " 2.3976000000E+01", "la la"},
      {"29,97\r\nla la\r\n", " 2.9970000000E+01", "la la"},
      {"23,976 fps\r\nla la\r\n", " 2.3976000000E+01", "la la"},
      {"0,5\r\nla la\r\n", " 5.0000000000E-01", "la la", kRateNotice},
      {"2.5E1\r\nla la\r\n", " 2.5000000000E+01", "la la"},
      {"25", " 2.5000000000E+01", ""},
      {"25\nla la\n", " 2.5000000000E+01", "la la"},
      {"25 fps\rla la", " 2.5000000000E+01", "la la"},
      {"\xEF\xBB\xBF" "25\r\nla la", " 2.5000000000E+01", "la la"},
      {"\xEF\xBB\xBF\n25\nla la", " 2.5000000000E+01", "la la"},
  };
  for (const Case& c : cases) {
    Outcome out = Build({.caption = c.caption, .frames = "10 20\r\n"});
    EXPECT_EQ(out.stopCode, -1) << c.caption;
    EXPECT_EQ(out.console, RateEcho(c.echo, c.notices)) << c.caption;
    EXPECT_EQ(out.nextCaptionLine, c.nextLine) << c.caption;
  }
}

// A first word that is not wholly a positive number in range is no rate: 25fps, 0, -25, 1E99 or
// two decimal signs. The keyboard is asked instead, and the line stays in place for the next
// reader.
TEST(FrameTableTest, NoRateInTheCaptionTextAsksForIt) {
  struct Case {
    std::optional<std::string> caption;
    const char* nextLine;
  } cases[] = {
      {"25fps\r\nla la\r\n", "25fps"},
      {"0\r\nla la\r\n", "0"},
      {"la la\r\n", "la la"},
      {"-25\r\nla la\r\n", "-25"},
      {"29,97,5\r\nla la\r\n", "29,97,5"},
      {"29.9,7\r\nla la\r\n", "29.9,7"},
      {"1E99\r\n", "1E99"},
      {"", ""},
      {"\r\n\r\n", ""},
  };
  for (const Case& c : cases) {
    Outcome out = Build({.caption = c.caption, .frames = "10 20\r\n",
                         .keyboard = "25\r\n"});
    // The messages dereference the caption, so each case here must set one.
    EXPECT_EQ(out.stopCode, -1) << *c.caption;
    EXPECT_EQ(out.console, kHead + "\r\n   > 25\r\n" + kSuccess) << *c.caption;
    EXPECT_EQ(out.table, (Pairs{{400, 800}})) << *c.caption;
    EXPECT_EQ(out.nextCaptionLine, c.nextLine) << *c.caption;
  }
}

// Typed text shows on the screen as entered. Blank lines are waited through, and words after the
// number are ignored. At 29.97, frames 10 and 20 fall at 333.67 and 667.33 ms, hence 334 and 667.
TEST(FrameTableTest, TypedRate) {
  struct Case {
    const char* keyboard;
    std::string shown;  // after the input marker
    Pairs table;
  } cases[] = {
      {"29.97\r\n", "29.97\r\n", {{334, 667}}},
      {"\r\n25\r\n", "\r\n25\r\n", {{400, 800}}},  // Enter alone: no new marker
      {"  \r\n 25 and more\r\n", "  \r\n 25 and more\r\n", {{400, 800}}},
      {"29,97\r\n", "29,97\r\n", {{334, 667}}},
  };
  for (const Case& c : cases) {
    Outcome out = Build({.caption = "la la\r\n", .frames = "10 20\r\n",
                         .keyboard = c.keyboard});
    EXPECT_EQ(out.stopCode, -1) << c.keyboard;
    EXPECT_EQ(out.console, kHead + "\r\n   > " + c.shown + kSuccess)
        << c.keyboard;
    EXPECT_EQ(out.table, c.table) << c.keyboard;
  }
}

// An answer that is no rate asks again, with the line that says what a
// rate looks like; the given answer comes first.
TEST(FrameTableTest, AnswerThatIsNoRateAsksAgain) {
  const std::string again = "\r\n" + std::string(kRateHint) + "\r\n\r\n   > ";
  struct Case {
    const char* keyboard;
    // Passed straight to BuildFrameTable and shown like typed text; a refused one leads on to the
    // keyboard. Build has no way to pass it, so this test does its own setup.
    std::optional<std::string_view> given;
    std::string shown;  // after the first input marker
  } cases[] = {
      {"0\r\nvingt\r\n-25\r\n25\r\n", std::nullopt,
       "0" + again + "vingt" + again + "-25" + again + "25\r\n"},
      {"25\r\n", "29,97x", "29,97x" + again + "25\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyboard);
    WorkFolder folder;
    ScopedConsole console(c.keyboard);
    CaptionText caption;
    TextFile frameFile;
    folder.Write("x.txt", "la la\r\n");
    folder.Write("x.frm", "10 20\r\n");
    OpenCaptionText(caption, folder.At("x.txt"));
    AssignPath(frameFile, folder.At("x.frm"));
    OpenRead(frameFile);
    FrameTable table;
    ListInit(table);
    BuildFrameTable(frameFile, caption, table, c.given);
    EXPECT_EQ(console.Screen(), kHead + "\r\n   > " + c.shown + kSuccess);
    // Must be an ASSERT: it leaves the test before an empty list would be dereferenced below. The
    // frame file holds one pair, so a single drop empties the list.
    ASSERT_FALSE(ListIsEmpty(table));
    EXPECT_EQ(table->item->start, 400);
    delete table->item;
    ListDropFirst(table);
  }
}

// Rate 1E-36 makes one frame last 1E39 ms, beyond single precision's limit of about 3.4E38. Rate
// 1E-30 gives 1E33, which fits, but times frame 1000000 it is again 1E39. Rate 0.001 with frame
// 3000000 gives 3E12 ms, too large for 32 bits.
TEST(FrameTableTest, Stops) {
  struct Case {
    const char* name;
    Inputs inputs;
    int code;
    // Shows how far the run came: the echoed rate precedes any frame list stop, while a missing
    // caption folder stops right after the prompt, though the keyboard holds a rate.
    std::string consoleBefore;  // what is shown before the report
  } cases[] = {
      {"bad frame number", {.frames = "10 20\r\n12,5 30\r\n"}, 106,
       kHead + " 2.5000000000E+01\r\n"},
      {"frame list not open", {.frames = std::nullopt}, 104,
       kHead + " 2.5000000000E+01\r\n"},
      {"caption folder missing",
       {.caption = std::nullopt, .frames = "10 20", .keyboard = "25\r\n",
        .entreeMissing = true},
       3, kHead},
      {"time beyond 32 bits", {.caption = "0.001", .frames = "1 3000000"}, 207,
       kHead + " 1.0000000000E-03\r\n"},
      {"raising 2147483647", {.caption = "1000",
                              .frames = "2147483647 2147483647"},
       207, kHead + " 1.0000000000E+03\r\n"},
      {"ms per frame overflows", {.caption = "1E-36", .frames = "1 2"}, 205,
       kHead + " 1.0000000000E-36\r\n"},
      {"product overflows", {.caption = "1E-30", .frames = "1000000 2"}, 205,
       kHead + " 1.0000000000E-30\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome out = Build(c.inputs);
    EXPECT_EQ(out.stopCode, c.code);
    EXPECT_EQ(out.console, c.consoleBefore);
  }
}

// A stop names the file, the line of the number being read and its token,
// or the pair whose time could not be made.
TEST(FrameTableTest, StopsNameWhatToFix) {
  Outcome bad = Build({.frames = "10 20\r\n\r\n30 40\n12O 30\r\n"});
  EXPECT_EQ(bad.stopCode, 106);
  EXPECT_TRUE(bad.stop.file.view().ends_with("entree/x.frm"));
  // Lines count from 1 and blank ones are included; a bare LF ends a line as CR LF does.
  EXPECT_EQ(bad.stop.line, 4);
  EXPECT_EQ(bad.stop.token.view(), "12O");

  // The first pair fits as 1 and 2 ms. In the second the finish equals the start, and raising it
  // past 2147483647 leaves the 32-bit range, so pair 2 is named.
  Outcome late = Build({.caption = "1000", .frames = "1 2\r\n2147483647 2147483647"});
  EXPECT_EQ(late.stopCode, 207);
  EXPECT_EQ(late.stop.pair, 2);
}

TEST(FrameTableTest, MemoryExhaustedWhileReadingStopsWith203) {
  // Each pair takes two non-throwing allocations, so the second pair gets its entry but no node
  // and never joins the table.
  nothrowAllocationsBeforeFailure = 3;  // entry, node, entry, then failure
  Outcome out = Build({.frames = "10 20\r\n30 40\r\n50 60\r\n"});
  // Put back before the checks, so later tests allocate normally even when one of these
  // expectations fails.
  nothrowAllocationsBeforeFailure = -1;
  EXPECT_EQ(out.stopCode, 203);
  EXPECT_EQ(out.table, (Pairs{{10, 20}}));  // not yet converted
  EXPECT_EQ(out.console, kHead + " 2.5000000000E+01\r\n");
}

}  // namespace
