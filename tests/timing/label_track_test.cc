/*
 * Checks the reading of label tracks at three depths: one time field to milliseconds, a track in
 * memory to labels or to its first fault, and a track on disk to the frame table built from it.
 * The in-memory tests go through Parse, which flattens labels to tuples that gtest can compare.
 * The disk tests go through BuildFromTrack, which reads the track, builds the table and takes the
 * first caption line in that order, and keeps what it saw in a TrackRun even when a stop cuts the
 * run short.
 */
#include "timing/label_track.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "stops/handled_stop.h"
#include "textio/text_file.h"
#include "support/error_report.h"
#include "support/scoped_console.h"
#include "support/work_folder.h"
#include "timing/frame_table.h"

namespace {

// The limit applies to the rounded value, and it is the largest 32-bit one: 2147483.6474999 rounds
// down to 2147483647 and passes, while 2147483.6475 would round to 2147483648 and is out of range.
TEST(LabelTrackTest, TimesToMillisecondsFromTheDigits) {
  struct Case {
    const char* field;
    LabelFault fault;
    std::int32_t ms;
  } cases[] = {
      {"0", LabelFault::kNone, 0},
      {"12.345678", LabelFault::kNone, 12346},
      {"12,345678", LabelFault::kNone, 12346},
      {"1.0005", LabelFault::kNone, 1001},       // the half goes up
      {"1.00049999999", LabelFault::kNone, 1000},
      {"0.0015", LabelFault::kNone, 2},          // 1.5 ms: 2 (a double gives 1.4999...)
      {"2.0004999", LabelFault::kNone, 2000},
      {"4.0625", LabelFault::kNone, 4063},
      {".5", LabelFault::kNone, 500},
      {"5.", LabelFault::kNone, 5000},
      {" 3.25 ", LabelFault::kNone, 3250},
      {"000000000000000000000001.5", LabelFault::kNone, 1500},
      {"-0.000000", LabelFault::kNone, 0},
      {"2147483.647", LabelFault::kNone, 2147483647},
      {"2147483.6474999", LabelFault::kNone, 2147483647},
      {"2147483.6475", LabelFault::kOutOfRange, 0},
      {"2147484", LabelFault::kOutOfRange, 0},
      {"99999999999999999999999", LabelFault::kOutOfRange, 0},
      {"-0.001", LabelFault::kNegative, 0},
      {"-3", LabelFault::kNegative, 0},
      {"", LabelFault::kNotANumber, 0},
      {".", LabelFault::kNotANumber, 0},
      {"1.2.3", LabelFault::kNotANumber, 0},
      {"1e3", LabelFault::kNotANumber, 0},
      {"+1", LabelFault::kNotANumber, 0},
      {"16O", LabelFault::kNotANumber, 0},
      {"1 2", LabelFault::kNotANumber, 0},
      {"--1", LabelFault::kNotANumber, 0},
  };
  for (const Case& c : cases) {
    std::int32_t ms = 0;
    EXPECT_EQ(ParseLabelTime(c.field, ms), c.fault) << '"' << c.field << '"';
    // The 0 in the fault rows is only a filler, since ms is compared for readable fields alone.
    if (c.fault == LabelFault::kNone) {
      EXPECT_EQ(ms, c.ms) << '"' << c.field << '"';
    }
  }
}

using Parsed = std::vector<std::tuple<std::int32_t, std::int32_t, std::int64_t, std::string>>;

// Returns the labels read even when fault is set, so look at fault before relying on them.
Parsed Parse(std::string_view data, LabelLineFault& fault) {
  std::vector<Label> labels;
  fault = ParseLabelTrack(data, labels);
  Parsed parsed;
  for (const Label& l : labels) parsed.emplace_back(l.start, l.finish, l.line, l.text);
  return parsed;
}

TEST(LabelTrackTest, LinesOfATrack) {
  struct Case {
    const char* name;
    // Held as a std::string because one row has a zero byte in its text, where a C string would
    // end.
    std::string data;
    Parsed labels;
  } cases[] = {
      {"region and point labels, LF",
       "1.000000\t1.500000\tSing\n2.250000\t2.250000\t\n",
       {{1000, 1500, 1, "Sing"}, {2250, 2250, 2, ""}}},
      {"no text, no third field", "1\t2\r\n", {{1000, 2000, 1, ""}}},
      {"CR LF, frequency range lines and blank lines",
       "1,5\t2,5\tla\r\n\\\t100.000000\t2000.000000\r\n\r\n \t \r\n3\t4\tli\r\n",
       {{1500, 2500, 1, "la"}, {3000, 4000, 5, "li"}}},
      {"lone CR", "1\t2\ta\r3\t4\tb", {{1000, 2000, 1, "a"}, {3000, 4000, 2, "b"}}},
      {"a text keeps its tabs, blanks and any bytes",
       std::string("1\t2\t a\tb \x1A\0\xFF\n", 13), {{1000, 2000, 1, std::string(" a\tb \x1A\0\xFF", 8)}}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    LabelLineFault fault;
    EXPECT_EQ(Parse(c.data, fault), c.labels) << c.name;
    EXPECT_EQ(fault.fault, LabelFault::kNone) << c.name;
  }
}

TEST(LabelTrackTest, TheFirstBadLineIsNamed) {
  struct Case {
    const char* data;
    LabelFault fault;
    std::int64_t line;
    // The field that failed, or the whole line when it has no tab: "3.5 4.5 b" is split by blanks
    // only, so it counts as one field.
    const char* token;
  } cases[] = {
      {"1\t2\ta\n\n3.5 4.5 b\n", LabelFault::kOneField, 3, "3.5 4.5 b"},
      {"1\t2\ta\n16O\t17\tb\n", LabelFault::kNotANumber, 2, "16O"},
      {"1\tdeux\n", LabelFault::kNotANumber, 1, "deux"},
      {"1\t\tx\n", LabelFault::kNotANumber, 1, ""},
      {"-1\t2\n", LabelFault::kNegative, 1, "-1"},
      {"1\t3000000\n", LabelFault::kOutOfRange, 1, "3000000"},
  };
  for (const Case& c : cases) {
    LabelLineFault fault;
    Parse(c.data, fault);
    EXPECT_EQ(fault.fault, c.fault) << c.data;
    EXPECT_EQ(fault.line, c.line) << c.data;
    EXPECT_EQ(fault.token, c.token) << c.data;
  }
}

// ReadLabelTrack on a file, then the frame table built from it.
struct TrackRun {
  // -1 stands for a run without a ProgramStop.
  int stopCode = -1;
  StopContext stop;  // what the stop carried
  std::string console;
  std::vector<std::pair<std::int32_t, std::int32_t>> table;
  std::string firstCaptionLine;
};

TrackRun BuildFromTrack(const std::string& track, const std::string& caption) {
  WorkFolder folder;
  ScopedConsole console("\r\n");
  folder.Write("x.labels.txt", track);
  folder.Write("x.txt", caption);
  TrackRun run;
  CaptionText captionText;
  TextFile file;
  EXPECT_EQ(OpenCaptionText(captionText, folder.At("x.txt")), 0u);
  AssignPath(file, folder.At("x.labels.txt"));
  OpenRead(file);
  FrameTable table;
  // Has to come before the try: the loop that empties the table also runs after a stop and must
  // then find a valid list.
  ListInit(table);
  try {
    LabelTrack labels;
    ReadLabelTrack(file, labels);
    BuildFrameTableFromLabels(labels, "entree/x.labels.txt", captionText, table);
    CaptionReader reader(captionText);
    CaptionLine line;
    ReadCaptionLine(reader, line);
    run.firstCaptionLine = line.text;
  } catch (const ProgramStop& stop) {
    run.stopCode = stop.exitCode;
    run.stop = ContextOf(stop);
  }
  // Each item is deleted before its node is dropped, since the node holds the pointer that leads
  // to it.
  while (!ListIsEmpty(table)) {
    run.table.emplace_back(table->item->start, table->item->finish);
    delete table->item;
    ListDropFirst(table);
  }
  run.console = console.Screen();
  return run;
}

TEST(LabelTrackTest, TheTrackAsTheFrameTable) {
  // Traced: the first start, 0, is raised to 1; the point label at 400 becomes 401 to 402 because
  // 400 is taken; the third start, 300, is raised to 403 while its finish, 900, stands. The byte
  // order mark does not spoil the first time.
  const TrackRun run = BuildFromTrack(
      "\xEF\xBB\xBF" "0.000000\t0.400000\tSing\r\n0.400000\t0.400000\r\n"
      "0.300000\t0.900000\n",
      "25\r\n&Sing &a &song\r\n");
  EXPECT_EQ(run.stopCode, -1);
  // Raised as the frame list's times are: strictly increasing from 1.
  EXPECT_EQ(run.table,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 400}, {401, 402}, {403, 900}}));
  EXPECT_EQ(run.firstCaptionLine, "&Sing &a &song");
  EXPECT_EQ(run.console,
            "\r\n--- initialisation du tableau de frame ---\r\n\r\n"
            "pas de fichier \".frm\" : les temps sont lus dans \"entree/x.labels.txt\"\r\n"
            " ** Attention : le label de la ligne 3 de \"entree/x.labels.txt\" recule :"
            " son debut vient avant la fin du label d'avant\r\n"
            "  ** Le tableau de frame a ete initialise avec succes\r\n");
  // Without a rate line all of the caption text is caption text, and no
  // rate is asked for.
  EXPECT_EQ(BuildFromTrack("1\t2\n", "&la &la\r\n").firstCaptionLine, "&la &la");
  // Unlike the 25 above, a 0 is not taken off as a rate line.
  EXPECT_EQ(BuildFromTrack("1\t2\n", "0\r\n&la\r\n").firstCaptionLine, "0");
}

TEST(LabelTrackTest, BadTracksStop) {
  TrackRun run = BuildFromTrack("1\t2\n3\n", "&a\r\n");
  // Empty, because the stop comes before the heading that a good run prints first.
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.stopCode, 106);
  EXPECT_EQ(run.stop.line, 2);
  EXPECT_EQ(run.stop.token.view(), "3");
  run = BuildFromTrack("\xFF\xFE" "1\0\t\0" "2\0", "&a\r\n");
  EXPECT_EQ(run.stopCode, kExitHandledStop);
  EXPECT_TRUE(run.stop.file.view().ends_with("/x.labels.txt")) << run.stop.file.view();
}

}  // namespace
