/*
 * Writes color.ini texts into a fresh folder, loads them and checks the two settings, the chained
 * table and the notices on screen, then what FindColour copies out or how it stops. The fixture
 * owns the table: tests load into table_, and those with several cases call NextCase after each,
 * so that the entries and the screen text of one case are gone before the next. A replaced nothrow
 * operator new, switched by a flag, makes the out-of-memory case possible.
 */
#include "colour/colour_table.h"

#include <unistd.h>

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/error_report.h"
#include "support/scoped_console.h"
#include "support/work_folder.h"
#include "textio/io_state.h"
#include "stops/handled_stop.h"

namespace {

bool failNothrowNew = false;

}  // namespace

// Lets a test make the table's allocations fail; everything else in the
// binary allocates as usual.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Only the nothrow form looks at the flag, so strings and vectors, which allocate with plain
  // new, go on working while it is set.
  if (failNothrowNew) return nullptr;
  try {
    // This function is noexcept, so an exception leaving it would end the whole test binary; the
    // catch turns it into the null that callers of the nothrow form test for.
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

using namespace std::string_literals;

// A color.ini and what loading it gives: the two settings and the table in
// chain order.
struct LoadCase {
  const char* label;
  std::string ini;
  std::int16_t leadIn;
  std::int16_t pauseThreshold;
  std::vector<std::string> entries;
};

// Works inside a fresh folder with the console bound to files: the keyboard
// holds one Enter, the screen is kept for inspection.
class ColourTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // LoadColourTable is given no path and finds color.ini in the working folder, so the test has
    // to move there. The old folder is noted first because TearDown goes back to it.
    ASSERT_NE(getcwd(savedFolder_, sizeof savedFolder_), nullptr);
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
  void TearDown() override {
    FreeTable();
    // Members are destroyed after TearDown, so the process has left the temporary folder by the
    // time folder_ goes.
    EXPECT_EQ(chdir(savedFolder_), 0);
  }

  // Starts the next case of a table afresh in the same folder.
  void NextCase() {
    FreeTable();
    // Without a fresh screen the notices of one case would still be there when the next one
    // compares its own.
    console_.Rebind();
  }

  void FreeTable() {
    // The next pointer is read before the delete because the entry is gone afterwards. The loop
    // ends with table_ null, so a second call, as when TearDown follows NextCase, does nothing.
    while (table_ != nullptr) {
      ColourEntry* next = table_->next;
      delete table_;
      table_ = next;
    }
  }

  void Load(const std::string& ini) {
    folder_.Write("color.ini", ini);
    LoadColourTable(table_, leadIn_, pauseThreshold_);
  }

  // Loads each case afresh and compares settings and table; none may leave
  // an error pending.
  template <std::size_t N>
  void ExpectLoads(const LoadCase (&cases)[N]) {
    for (const LoadCase& c : cases) {
      SCOPED_TRACE(c.label);
      Load(c.ini);
      EXPECT_EQ(leadIn_, c.leadIn);
      EXPECT_EQ(pauseThreshold_, c.pauseThreshold);
      EXPECT_EQ(Entries(), c.entries);
      EXPECT_EQ(pendingIoError, 0u);
      NextCase();
    }
  }

  // The table in chain order, one "name:unsung:singing:sung" per entry.
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    for (const ColourEntry* e = table_; e != nullptr; e = e->next) {
      entries.push_back(e->name.str() + ":" + e->unsung.str() + ":" +
                        e->singing.str() + ":" + e->sung.str());
    }
    return entries;
  }

  std::string Screen() const { return console_.Screen(); }

  WorkFolder folder_;
  ScopedConsole console_;
  ColourTable table_ = nullptr;
  // NextCase leaves both settings as they are. The empty-file case expects 0 and 0 after a case
  // that left 1 and 2, so loading itself must set them.
  std::int16_t leadIn_ = -1;
  std::int16_t pauseThreshold_ = -1;

 private:
  // getcwd returns null when the path does not fit here, and SetUp then fails the test before
  // changing folder.
  char savedFolder_[4096];
};

const std::string kC1 = "c1\r\nFFFFFF\r\nFF8000\r\n00C0FF\r\n";
const std::string kC2 = "c2\r\nC0C0C0\r\nFF0000\r\n0000FF\r\n";

TEST_F(ColourTableTest, LoadsSettingsAndRecords) {
  // Settings are kept as signed 16-bit values: 70000 - 65536 gives 4464, and 40000, above 32767,
  // becomes 40000 - 65536 = -25536. A '$' starts a hexadecimal number, so $12C is 300.
  const LoadCase cases[] = {
      {"two records, the last read first",
       "300\r\n500\r\n" + kC1 + kC2 + "End\r\n", 300, 500,
       {"c2:C0C0C0:FF0000:0000FF", "c1:FFFFFF:FF8000:00C0FF"}},
      {"name defined twice", "1\r\n2\r\n" + kC1 + "c1\r\nA\r\nB\r\nC\r\nEnd\r\n",
       1, 2, {"c1:A:B:C", "c1:FFFFFF:FF8000:00C0FF"}},
      {"name cut at 16, colours at 6, nothing trimmed",
       "1\r\n2\r\nabcdefghijklmnopqrst\r\nFF8000 orange\r\n0F0\r\n\r\n"
       " c 3 \r\n 12 \r\n1234567\r\n \r\nEnd\r\n",
       1, 2, {" c 3 : 12 :123456: ", "abcdefghijklmnop:FF8000:0F0:"}},
      {"End only as an exact name line",
       "1\r\n2\r\nEnd \r\n1\r\n2\r\n3\r\nend\r\n1\r\n2\r\n3\r\n"
       "END\r\n1\r\n2\r\n3\r\nEnding\r\nEnd\r\nEnd\r\nEnd\r\nEnd\r\n",
       1, 2, {"Ending:End:End:End", "END:1:2:3", "end:1:2:3", "End :1:2:3"}},
      {"nothing after End is read", "1\r\n2\r\nEnd\r\n" + kC1, 1, 2, {}},
      {"End last, without a line end", "1\r\n2\r\n" + kC1 + "End", 1, 2,
       {"c1:FFFFFF:FF8000:00C0FF"}},
      {"text after a number is skipped", "300 ms\r\n500 x y\r\nEnd\r\n", 300,
       500, {}},
      {"second number on the first line is lost",
       "300 500\r\n\r\n200\r\n" + kC1 + "End\r\n", 300, 200,
       {"c1:FFFFFF:FF8000:00C0FF"}},
      {"blank lines before the numbers are skipped, after them a name",
       "\r\n \r\n300\r\n\r\n\t\r\n500\r\n\r\nAA\r\nBB\r\nCC\r\nEnd\r\n", 300,
       500, {":AA:BB:CC"}},
      {"negative numbers", "-200\r\n-1\r\nEnd\r\n", -200, -1, {}},
      {"low 16 bits kept", "70000\r\n40000\r\nEnd\r\n", 4464, -25536, {}},
      {"hexadecimal numbers", "$12C\r\n-$10\r\nEnd\r\n", 300, -16, {}},
      {"End right after the numbers", "300\r\n500\r\nEnd\r\n", 300, 500, {}},
      {"lone CR line ends", "300\r500\rc1\rA\rB\rC\rEnd", 300, 500,
       {"c1:A:B:C"}},
      {"LF line ends", "300\n500\nc1\nA\nB\nC\nEnd\n", 300, 500, {"c1:A:B:C"}},
      {"mark, then mixed line ends",
       "\xEF\xBB\xBF" "300\r\n500\nc1\rA\nB\r\nC\nEnd\n", 300, 500,
       {"c1:A:B:C"}},
      {"0x1A ends the data", "1\r\n2\r\n" + kC1 + "\x1A" + kC2 + "End\r\n", 1,
       2, {"c1:FFFFFF:FF8000:00C0FF"}},
      {"empty file", "", 0, 0, {}},
      {"file ends after the first number", "300", 300, 0, {}},
  };
  ExpectLoads(cases);
}

// Without "End" the table ends with the data; a record that the data cuts
// short is dropped, every complete one before it is kept.
TEST_F(ColourTableTest, EndOfDataEndsTheTable) {
  // Newest first: each record read goes to the head of the chain, so c2 stands before c1.
  const std::vector<std::string> c2c1 = {"c2:C0C0C0:FF0000:0000FF",
                                         "c1:FFFFFF:FF8000:00C0FF"};
  // A record counts once its fourth line has begun, line end or not: "0000FF" at the very end
  // completes c2. After "c3", "AA" and an empty line the data stops with no sung line, so c3 is
  // dropped.
  const LoadCase cases[] = {
      {"no End, last line ended", "1\r\n2\r\n" + kC1 + kC2, 1, 2, c2c1},
      {"no End, last line not ended",
       "1\r\n2\r\n" + kC1 + "c2\r\nC0C0C0\r\nFF0000\r\n0000FF", 1, 2, c2c1},
      {"no End, trailing blank line", "1\r\n2\r\n" + kC1 + kC2 + "\r\n", 1, 2,
       c2c1},
      {"name as the last line", "1\r\n2\r\n" + kC1 + kC2 + "c3", 1, 2, c2c1},
      {"name as the last ended line", "1\r\n2\r\n" + kC1 + kC2 + "c3\r\n", 1,
       2, c2c1},
      {"record without its sung line",
       "1\r\n2\r\n" + kC1 + kC2 + "c3\r\nAA\r\nBB\r\n", 1, 2, c2c1},
      {"record with an empty last line cut",
       "1\r\n2\r\n" + kC1 + kC2 + "c3\r\nAA\r\n\r\n", 1, 2, c2c1},
      {"record cut by 0x1A", "1\r\n2\r\n" + kC1 + kC2 + "c3\r\nAA\x1A\r\nBB",
       1, 2, c2c1},
      {"no records", "1\r\n2\r\n", 1, 2, {}},
  };
  ExpectLoads(cases);
}

TEST_F(ColourTableTest, UnreadableFileIsTheErrorReport) {
  struct ErrorCase {
    const char* label;
    const char* ini;  // null: no file
    int exitCode;
    std::int64_t line;  // of the number that was read, 0: none
    const char* token;
  };
  const ErrorCase cases[] = {
      {"missing file", nullptr, 2, 0, ""},
      {"first number not a number", "300ms\r\n500\r\nEnd\r\n", 106, 1, "300ms"},
      {"second number not a number", "300\r\n\r\n5oo\r\nEnd\r\n", 106, 3, "5oo"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.ini != nullptr) folder_.Write("color.ini", c.ini);
    try {
      LoadColourTable(table_, leadIn_, pauseThreshold_);
      // Unlike FAIL, this does not leave the test, so the table is still freed and the remaining
      // cases run.
      ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.exitCode, c.exitCode);
      EXPECT_EQ(stop.context.file.view(), "color.ini");
      EXPECT_EQ(stop.context.line, c.line);
      EXPECT_EQ(stop.context.token.view(), c.token);
    }
    NextCase();
  }
}

TEST_F(ColourTableTest, ExhaustedMemoryIsError203) {
  folder_.Write("color.ini", "1\r\n2\r\n" + kC1 + "End\r\n");
  // Set after color.ini is written and cleared before the last check, so that only the loading
  // meets failing allocations.
  failNothrowNew = true;
  try {
    LoadColourTable(table_, leadIn_, pauseThreshold_);
    ADD_FAILURE() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 203);
  }
  failNothrowNew = false;
  // The file holds a single record and its entry could not be allocated, so the chain must still
  // be empty.
  EXPECT_EQ(table_, nullptr);
}

TEST_F(ColourTableTest, FindColourCopiesTheWholeEntry) {
  // The chain becomes c2, the second c1, the first c1. Looking up "c1" must give the second
  // definition, A, B and C, the one defined last in the file.
  Load("1\r\n2\r\n" + kC1 + "c1\r\nA\r\nB\r\nC\r\n" + kC2 + "End\r\n");
  ColourEntry found;
  FindColour(table_, BoundedString<255>("c1"), found);
  EXPECT_EQ(found.name, "c1");
  EXPECT_EQ(found.unsung, "A");
  EXPECT_EQ(found.singing, "B");
  EXPECT_EQ(found.sung, "C");
  // The link is copied with the texts, so it points at the older c1, third in the chain.
  EXPECT_EQ(found.next, table_->next->next);
  FindColour(table_, BoundedString<255>("c2"), found);
  EXPECT_EQ(found.sung, "0000FF");
  EXPECT_EQ(found.next, table_->next);
  EXPECT_EQ(Screen(), " ** Attention : la couleur \"c1\" est definie deux fois dans"
                      " \"color.ini\" (lignes 3 et 7) : seule la derniere compte\r\n");
}

// The notices of a color.ini that loads: each names its line as an editor
// counts it, whatever the line ends; a file without mistakes shows nothing.
TEST_F(ColourTableTest, NoticesNameTheirLines) {
  // The first record defines c1 and eleven repeat it; ten repeats get a notice of their own, which
  // leaves one to be counted.
  const std::string many = [] {
    std::string records;
    for (int i = 0; i < 12; ++i) records += "c1\r\nA\r\nB\r\nC\r\n";
    return records;
  }();
  const struct {
    const char* label;
    std::string ini;
    std::string screen;
  } cases[] = {
      {"no mistake", "\r\n300\r\n\r\n500\r\n" + kC1 + kC2 + "End\r\n\r\n", ""},
      {"blank line after the settings, settings after blank lines",
       "\r\n\r\n300\r\n500\r\n\r\n" + kC1 + "End\r\n",
       " ** Attention : la ligne 5 du fichier \"color.ini\" est vide :"
       " les lignes qui la suivent changent de role\r\n"},
      {"a blank colour line, LF and lone CR line ends",
       "300\n500\rc1\nFFFFFF\n \t\nFF0000\r\nEnd\n",
       " ** Attention : la ligne 5 du fichier \"color.ini\" est vide :"
       " les lignes qui la suivent changent de role\r\n"},
      {"trailing blanks on a name line, End with a blank",
       "300\r\n500\r\nc2 \r\n1\r\n2\r\n3\r\nEnd\t\r\n1\r\n2\r\n3\r\nEnd\r\n",
       " ** Attention : la ligne 3 du fichier \"color.ini\" finit par un blanc :"
       " la couleur s'appelle \"c2 \"\r\n"
       " ** Attention : la ligne 7 du fichier \"color.ini\" finit par un blanc :"
       " la couleur s'appelle \"End\t\"\r\n"},
      {"a name line cut at 16 keeps no blank", "1\r\n2\r\n"
       "abcdefghijklmnop  \r\nA\r\nB\r\nC\r\nEnd\r\n", ""},
      {"twelve definitions: ten named, the others counted",
       "1\r\n2\r\n" + many + "End\r\n",
       [] {
         std::string lines;
         for (int i = 1; i <= 10; ++i) {
           lines += " ** Attention : la couleur \"c1\" est definie deux fois dans"
                    " \"color.ini\" (lignes 3 et " + std::to_string(3 + 4 * i) +
                    ") : seule la derniere compte\r\n";
         }
         return lines + " ** Attention : et 1 autre couleur definie deux fois\r\n";
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Load(c.ini);
    EXPECT_EQ(Screen(), c.screen);
    EXPECT_EQ(pendingIoError, 0u);
    NextCase();
  }
}

// The stop carries the name (the program's top shows it and waits); it
// shows nothing and reads no key itself.
TEST_F(ColourTableTest, UnknownColourStop) {
  const std::string name240(240, 'n');
  struct StopCase {
    const char* label;
    std::string ini;
    std::string sought;
    std::string message;
    std::string keyboard = "\r\n";
    std::string echo = "\r\n";
  };
  // Names are compared in full and by exact case. The 20-byte name is not found although color.ini
  // spells it the same way, because its entry holds only the first 16 bytes.
  const StopCase cases[] = {
      {"empty table", "300\r\n500\r\nEnd\r\n", "c1", "c1"},
      {"case matters", "1\r\n2\r\n" + kC1 + "End\r\n", "C1", "C1"},
      {"only the first 16 bytes of a name are stored",
       "1\r\n2\r\nabcdefghijklmnopqrst\r\nA\r\nB\r\nC\r\nEnd\r\n",
       "abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
      {"empty name", "1\r\n2\r\n" + kC1 + "End\r\n", "", ""},
      {"message cut at 255 bytes", "1\r\n2\r\n" + kC1 + "End\r\n", name240,
       name240.substr(0, 223)},
      {"the typed line is discarded", "1\r\n2\r\nEnd\r\n", "c1", "c1",
       "whatever\r\nnext\r\n", "whatever\r\n"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.label);
    console_.Rebind(c.keyboard);
    Load(c.ini);
    ColourEntry found;
    try {
      FindColour(table_, BoundedString<255>(c.sought), found);
      ADD_FAILURE() << "no stop";
    } catch (const HandledProgramStop& stop) {
      EXPECT_EQ(stop.exitCode, 1);
      EXPECT_EQ(stop.handledKind, StopKind::kUnknownColour);
      // The stop keeps the name as it was sought, up to 240 bytes here, not cut to the 16 an entry
      // holds.
      EXPECT_EQ(stop.detail.name.view(), c.sought);
    }
    // None of these color.ini texts earns a notice, so the screen must be empty after the load and
    // the search together.
    EXPECT_EQ(Screen(), "");
    NextCase();
  }
}

}  // namespace
