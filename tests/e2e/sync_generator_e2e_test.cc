// The SYNC generator through the built program: every case is a working
// folder with its caption text, frame list, colours and template, and the
// expected output after the head and the generator's console lines.
//
// Unless a case says otherwise the caption text starts with the frame rate
// 1000, so one frame is one millisecond and the frame numbers below are the
// block times. Colour c1 is u (unsung), g (singing), s (sung); c2 is U2, G2,
// S2.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/error_report.h"
#include "support/work_folder.h"

namespace {

constexpr char kHead[] = "HEAD\r\n";
constexpr char kColourMarker = '\xA7';

// The generator's console lines before its progress lines.
constexpr char kGeneratorStart[] =
    "--- chargement des couleur (color.ini) ---\r\n"
    "\r\n"
    "  ** chargement des couleur termine\r\n"
    "--- generation du fichier \"smi\" ---\r\n"
    "\r\n";
constexpr char kGeneratorEnd[] = "  ** Fichier \"smi\" genere\r\n";
// The final wait reads this line; the console echoes it.
constexpr char kFinalLine[] = "fin\r\n";

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Sync(int time) {
  return "<SYNC Start=" + std::to_string(time) + "MS><P Class=KRCC>";
}

std::string ColourIni(int leadIn, int pauseThreshold) {
  return std::to_string(leadIn) + "\r\n" + std::to_string(pauseThreshold) +
         "\r\nc1\r\nu\r\ng\r\ns\r\nc2\r\nU2\r\nG2\r\nS2\r\nEnd\r\n";
}

struct GeneratorRun {
  int exitCode = -1;
  std::string body;     // the output after the head
  std::string console;  // from the generator's first line on
};

using Sources = SongSources;

GeneratorRun RunGenerator(const Sources& sources) {
  WorkFolder folder;
  WriteSongFolder(folder, sources, kHead);
  ProgramRun run = RunProgramIn(folder, std::string("k\r\n") + kFinalLine);

  GeneratorRun result;
  result.exitCode = run.exitCode;
  std::string output = folder.Read("sortie/k.smi");
  EXPECT_EQ(output.substr(0, sizeof kHead - 1), kHead);
  result.body = output.substr(sizeof kHead - 1);
  std::size_t start = run.console.find("--- chargement des couleur");
  EXPECT_NE(start, std::string::npos) << run.console;
  if (start != std::string::npos) result.console = run.console.substr(start);
  return result;
}

// A run that stops: made without and over a previous output, it leaves
// sortie/ as it was; only its exit code and its console are left to see.
GeneratorRun RunGeneratorStop(const Sources& sources) {
  WorkFolder folder;
  WriteSongFolder(folder, sources, kHead);
  ProgramRun run =
      RunStopIn(folder, std::string("k\r\n") + kFinalLine, "sortie/k.smi");
  GeneratorRun result;
  result.exitCode = run.exitCode;
  std::size_t start = run.console.find("--- chargement des couleur");
  EXPECT_NE(start, std::string::npos) << run.console;
  if (start != std::string::npos) result.console = run.console.substr(start);
  return result;
}

// A complete run's console: the start, the progress lines, the end and the
// echo of the line that the final wait reads.
std::string CompleteConsole(const std::vector<std::string>& progress) {
  return kGeneratorStart + Lines(progress) + kGeneratorEnd + kFinalLine;
}

constexpr char kClosing[] = "\r\n</body></sami>\r\n";

// --- The two-line song, rate 25 ----------------------------------------

TEST(SyncGeneratorTwoLineSong, RowsAlternate) {
  GeneratorRun run = RunGenerator(TwoLineSong(1000));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.body, Lines({
      "<SYNC Start=1000MS><P Class=KRCC><font color=#FFFFFF>Sing a song</font>",
      "<br>\\n ",
      "",
      "<SYNC Start=2000MS><P Class=KRCC><font color=#0000FF></font><font color=#FF0000>Sing </font><font color=#FFFFFF>a song</font>",
      "<br>\\n ",
      "<SYNC Start=2440MS><P Class=KRCC><font color=#0000FF>Sing </font><font color=#FF0000>a </font><font color=#FFFFFF>song</font>",
      "<br>\\n ",
      "<SYNC Start=2800MS><P Class=KRCC><font color=#0000FF>Sing a </font><font color=#FFFFFF>song</font>",
      "<br>\\n ",
      "<SYNC Start=3600MS><P Class=KRCC><font color=#0000FF>Sing a </font><font color=#FF0000>song</font><font color=#FFFFFF></font>",
      "<br><font color=#FFFFFF>Goodbye</font>",
      "",
      "<SYNC Start=4400MS><P Class=KRCC>\\n ",
      "<br><font color=#0000FF></font><font color=#FF0000>Good</font><font color=#FFFFFF>bye</font>",
      "",
      "<SYNC Start=4840MS><P Class=KRCC>\\n ",
      "<br><font color=#0000FF>Good</font><font color=#FF0000>bye</font><font color=#FFFFFF></font>",
      "",
      "<SYNC Start=5600MS><P Class=KRCC>\\n ",
      "<br><font color=#0000FF>Goodbye</font><font color=#FFFFFF></font>",
      "",
      "",
      "</body></sami>",
  }));
  EXPECT_EQ(run.console, CompleteConsole({"& =    3 : +++", "& =    2 : ++"}));
}

TEST(SyncGeneratorTwoLineSong, GapClearsAndShowsTheNextLine) {
  GeneratorRun run = RunGenerator(TwoLineSong(300));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.body, Lines({
      "<SYNC Start=1700MS><P Class=KRCC><font color=#FFFFFF>Sing a song</font>",
      "<br>\\n ",
      "",
      "<SYNC Start=2000MS><P Class=KRCC><font color=#0000FF></font><font color=#FF0000>Sing </font><font color=#FFFFFF>a song</font>",
      "<br>\\n ",
      "<SYNC Start=2440MS><P Class=KRCC><font color=#0000FF>Sing </font><font color=#FF0000>a </font><font color=#FFFFFF>song</font>",
      "<br>\\n ",
      "<SYNC Start=2800MS><P Class=KRCC><font color=#0000FF>Sing a </font><font color=#FFFFFF>song</font>",
      "<br>\\n ",
      "<SYNC Start=3600MS><P Class=KRCC><font color=#0000FF>Sing a </font><font color=#FF0000>song</font><font color=#FFFFFF></font>",
      "<br>\\n ",
      "<SYNC Start=4001MS><P Class=KRCC>\\n ",
      "",
      "<SYNC Start=4101MS><P Class=KRCC><font color=#FFFFFF>Goodbye</font>",
      "<br>\\n ",
      "",
      "<SYNC Start=4400MS><P Class=KRCC><font color=#0000FF></font><font color=#FF0000>Good</font><font color=#FFFFFF>bye</font>",
      "<br>\\n ",
      "",
      "<SYNC Start=4840MS><P Class=KRCC><font color=#0000FF>Good</font><font color=#FF0000>bye</font><font color=#FFFFFF></font>",
      "<br>\\n ",
      "",
      "<SYNC Start=5600MS><P Class=KRCC><font color=#0000FF>Goodbye</font><font color=#FFFFFF></font>",
      "<br>\\n ",
      "",
      "",
      "</body></sami>",
  }));
  EXPECT_EQ(run.console, CompleteConsole({"& =    3 : +++", "& =    2 : ++"}));
}

// --- Edge cases, rate 1000 ---------------------------------------------

struct SyncCase {
  const char* name;
  int leadIn;
  int pauseThreshold;
  std::string captionLines;  // the caption text after the rate line
  std::string frameList;
  const char* intro;
  std::vector<std::string> body;  // the output after the head
  std::vector<std::string> progress;
};

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

const std::string kSwitchToC2 = std::string(1, kColourMarker) + "+c2" + kColourMarker;

std::vector<SyncCase> EdgeCases() {
  return {
      // The first start lies before leadIn: the opening block is at 0. A
      // 0x1A ends the caption text.
      {"OpeningBlockAtZeroSingleLine", 1000, 500, "&a\r\n\x1A&zz\r\n",
       "300 400\r\n", nullptr,
       {Sync(0) + "<font color=#u>a</font>", "<br>\\n ", "",
        Sync(300) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(400) + "<font color=#s>a</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +"}},

      // nextLineTime 400 equals the finish of the second syllable, which is
      // also the finish of lastEntry: that syllable's blocks preview the
      // next line, and the rows alternate. Pause blocks keep the preview
      // test of their syllable.
      {"NextLineTimeEqualToFinish", 100, 50, "&a&b\r\n&c\r\n",
       "100 200\r\n300 400\r\n500 600\r\n", nullptr,
       {Sync(0) + "<font color=#u>ab</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u>b</font>",
        "<br>\\n ",
        Sync(200) + "<font color=#s>a</font><font color=#u>b</font>",
        "<br>\\n ",
        Sync(300) + "<font color=#s>a</font><font color=#g>b</font><font color=#u></font>",
        "<br><font color=#u>c</font>", "",
        Sync(400) + "<font color=#s>ab</font><font color=#u></font>",
        "<br><font color=#u>c</font>", "",
        Sync(500) + "\\n ",
        "<br><font color=#s></font><font color=#g>c</font><font color=#u></font>", "",
        Sync(600) + "\\n ",
        "<br><font color=#s>c</font><font color=#u></font>", "",
        "", "</body></sami>"},
       {"& =    2 : ++", "& =    1 : +"}},

      // Silence of exactly pauseThreshold (300 - 200) gives no pause block;
      // one millisecond more (501 - 400) gives one.
      {"SilenceAtAndAbovePauseThreshold", 0, 100, "&a&b&c\r\n",
       "100 200\r\n300 400\r\n501 600\r\n", nullptr,
       {Sync(100) + "<font color=#u>abc</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u>bc</font>",
        "<br>\\n ", "",
        Sync(300) + "<font color=#s>a</font><font color=#g>b</font><font color=#u>c</font>",
        "<br>\\n ", "",
        Sync(400) + "<font color=#s>ab</font><font color=#u>c</font>",
        "<br>\\n ", "",
        Sync(501) + "<font color=#s>ab</font><font color=#g>c</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(600) + "<font color=#s>abc</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    3 : +++"}},

      // leadIn 0: the opening block at the first syllable's start is kept;
      // the show block at 301 would come after the singing block at 300,
      // so it is left out and the singing block shows the line.
      {"LeadInZeroGap", 0, 1000, "&a\r\n&b\r\n", "100 200\r\n300 400\r\n",
       nullptr,
       {Sync(100) + "<font color=#u>a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br>\\n ",
        Sync(201) + "\\n ", "",
        Sync(300) + "<font color=#s></font><font color=#g>b</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(400) + "<font color=#s>b</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +", "& =    1 : +"}},

      // leadIn -200: the opening block at 100 + 200 and the show block at
      // 500 + 1 would come after their lines' first singing blocks; both
      // are left out. The clear block stays.
      {"NegativeLeadIn", -200, 1000, "&a\r\n&b\r\n", "100 200\r\n300 400\r\n",
       nullptr,
       {Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br>\\n ",
        Sync(201) + "\\n ", "",
        Sync(300) + "<font color=#s></font><font color=#g>b</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(400) + "<font color=#s>b</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +", "& =    1 : +"}},

      {"SplitTwoThenOne", 0, 1000, "&a&b|&c\r\n",
       "100 200\r\n300 400\r\n500 600\r\n", nullptr,
       {Sync(100) + "<font color=#u>ab</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u>b</font>",
        "<br>\\n ",
        Sync(300) + "<font color=#s>a</font><font color=#g>b</font><font color=#u></font>",
        "<br>\\n ",
        Sync(401) + "\\n ", "",
        Sync(500) + "<font color=#s></font><font color=#g>c</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(600) + "<font color=#s>c</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    2 : ++", "& =    1 : +"}},

      // "&a|": an empty last line; the one left-over entry gives the
      // spare-entry block, the empty line sung up to syllable 0. With leadIn
      // 0 the line's show block at 301 would come after that entry's start:
      // it is left out.
      {"SplitLeavesEmptyLastLine", 0, 1000, "&a|\r\n",
       "100 200\r\n300 400\r\n", nullptr,
       {Sync(100) + "<font color=#u>a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br>\\n ",
        Sync(201) + "\\n ", "",
        Sync(400) + "<font color=#s></font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +", "& =    0 : "}},

      // "|&a": an empty first line writes no block of its own; after it the
      // rows alternate and "&a" is sung in the lower row.
      {"SplitLeavesEmptyFirstLine", 0, 1000, "|&a\r\n", "100 200\r\n",
       nullptr,
       {Sync(100) + "<font color=#u></font>", "<br>\\n ", "",
        Sync(100) + "\\n ",
        "<br><font color=#s></font><font color=#g>a</font><font color=#u></font>", "",
        Sync(200) + "\\n ",
        "<br><font color=#s>a</font><font color=#u></font>", "",
        "", "</body></sami>"},
       {"& =    0 : ", "& =    1 : +"}},

      // An empty physical line right after an intro line is an empty caption
      // line; the intro block stands at the gap, between the clear and the
      // show block.
      {"EmptyLineAfterIntroAtGap", 50, 1000, "&a\r\n<intro>\r\n\r\n&b\r\n",
       "100 200\r\n300 400\r\n", "INTRO\r\n",
       {Sync(50) + "<font color=#u>a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br>\\n ",
        Sync(201) + "\\n ", "",
        "", "", "INTRO", "", "",
        Sync(251) + "<font color=#u></font>", "<br>\\n ", "",
        Sync(300) + "\\n ",
        "<br><font color=#s></font><font color=#g>b</font><font color=#u></font>", "",
        Sync(400) + "\\n ",
        "<br><font color=#s>b</font><font color=#u></font>", "",
        "", "</body></sami>"},
       {"& =    1 : +", "& =    0 : ", "& =    1 : +"}},

      // Leading blanks stay in the first physical line and in the line after
      // an intro line; the tab of "\t&b" and the blank lines go. The intro
      // flag is never served (no gap) and is dropped; trailing blank lines
      // are consumed by the loop test.
      {"LeadingBlanksKeptAndDropped", 1000, 1000,
       "  &a\r\n\r\n   \r\n\t&b\r\n<intro>\r\n  &c\r\n\r\n  \r\n",
       "100 200\r\n300 400\r\n500 600\r\n", "INTRO\r\n",
       {Sync(0) + "<font color=#u>  a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s>  </font><font color=#g>a</font><font color=#u></font>",
        "<br><font color=#u>b</font>", "",
        Sync(300) + "<font color=#u>  c</font>",
        "<br><font color=#s></font><font color=#g>b</font><font color=#u></font>", "",
        Sync(500) + "<font color=#s>  </font><font color=#g>c</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(600) + "<font color=#s>  c</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +", "& =    1 : +", "& =    1 : +"}},

      // "<intro> " and "<INTRO>" are caption lines without syllables.
      {"IntroLookalikesAreCaptionText", 1000, 1000,
       "&a\r\n<intro> \r\n&b\r\n<INTRO>\r\n&c\r\n",
       "100 200\r\n300 400\r\n500 600\r\n", "INTRO\r\n",
       {Sync(0) + "<font color=#u>a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br><font color=#u><intro> </font>", "",
        Sync(300) + "<font color=#s></font><font color=#g>b</font><font color=#u></font>",
        "<br><font color=#u><INTRO></font>", "",
        Sync(500) + "<font color=#s></font><font color=#g>c</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(600) + "<font color=#s>c</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +", "& =    0 : ", "& =    1 : +", "& =    0 : ",
        "& =    1 : +"}},

      // The second of two intro lines is caption text. The intro file is
      // missing: its message stands inside the progress line of "&a". With
      // leadIn 0 the show block of that line without syllables would come
      // after the next syllable's start: it is left out.
      {"TwoIntroLinesInARow", 0, 1000, "&a\r\n<intro>\r\n<intro>\r\n&b\r\n",
       "100 200\r\n300 400\r\n", nullptr,
       {Sync(100) + "<font color=#u>a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br>\\n ",
        Sync(201) + "\\n ", "",
        Sync(300) + "\\n ",
        "<br><font color=#s></font><font color=#g>b</font><font color=#u></font>", "",
        Sync(400) + "\\n ",
        "<br><font color=#s>b</font><font color=#u></font>", "",
        "", "</body></sami>"},
       {"& =    1 : +", "Fichier \".int\" inexistant", "", "& =    0 : ",
        "& =    1 : +"}},

      // An intro line before a line change without a gap: its block waits
      // for the next gap, and is written once, not again at a later gap.
      // The lower row without preview, too.
      {"IntroFlagWaitsForTheGap", 50, 1000, "&a\r\n<intro>\r\n&b\r\n&c\r\n&d\r\n",
       "100 200\r\n230 300\r\n500 600\r\n800 900\r\n", "INTRO\r\n",
       {Sync(50) + "<font color=#u>a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br><font color=#u>b</font>", "",
        Sync(230) + "\\n ",
        "<br><font color=#s></font><font color=#g>b</font><font color=#u></font>", "",
        Sync(301) + "\\n ", "",
        "", "", "INTRO", "", "",
        Sync(451) + "<font color=#u>c</font>", "<br>\\n ", "",
        Sync(500) + "<font color=#s></font><font color=#g>c</font><font color=#u></font>",
        "<br>\\n ",
        Sync(601) + "\\n ", "",
        Sync(751) + "<font color=#u>d</font>", "<br>\\n ", "",
        Sync(800) + "<font color=#s></font><font color=#g>d</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(900) + "<font color=#s>d</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +", "& =    1 : +", "& =    1 : +", "& =    1 : +"}},

      // An intro line first: its block stands before the opening block, and
      // the line after it keeps its leading blanks.
      {"IntroLineFirst", 0, 1000, "<intro>\r\n  &a\r\n", "100 200\r\n",
       "  INTRO\r\n\r\nX\r\n",
       {"", "", "INTRO", "X", "", "",
        Sync(100) + "<font color=#u>  a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s>  </font><font color=#g>a</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(200) + "<font color=#s>  a</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +"}},

      // Nothing after the rate line and one entry: the spare-entry block.
      {"NothingAfterRateLine", 0, 1000, "", "100 200\r\n", nullptr,
       {Sync(100) + "<font color=#u></font>", "<br>\\n ", "",
        Sync(200) + "<font color=#s></font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    0 : "}},

      // One left-over entry after the last syllable: its start is what the
      // syllable's pause test compares with (no pause here), the syllable
      // gets no end block, and the spare-entry block shows the line sung at
      // the entry's finish.
      {"OneLeftOverEntry", 0, 1000, "&a\r\n", "100 200\r\n300 400\r\n",
       nullptr,
       {Sync(100) + "<font color=#u>a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(400) + "<font color=#s>a</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +"}},

      // Two left-over entries: a pause block before the first, no end and
      // no spare-entry block.
      {"TwoLeftOverEntries", 0, 50, "&a\r\n",
       "100 200\r\n300 400\r\n500 600\r\n", nullptr,
       {Sync(100) + "<font color=#u>a</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>a</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(200) + "<font color=#s>a</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       {"& =    1 : +"}},

      // A physical line of 300 characters: its first 250 are "&", 248 x and
      // the '|' that ends them, so it gives "&xx...x" and an empty line; the
      // "&yy...y" beyond is lost.
      {"LongPhysicalLineCutAt250", 1000, 1000,
       "&" + Repeat('x', 248) + "|&" + Repeat('y', 49) + "\r\n&b\r\n",
       "100 200\r\n300 400\r\n", nullptr,
       {Sync(0) + "<font color=#u>" + Repeat('x', 248) + "</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#s></font><font color=#g>" + Repeat('x', 248) +
            "</font><font color=#u></font>",
        "<br><font color=#u></font>", "",
        Sync(300) + "<font color=#s></font><font color=#g>b</font><font color=#u></font>",
        "<br>\\n ", "",
        Sync(400) + "<font color=#s>b</font><font color=#u></font>",
        "<br>\\n ", "", "", "</body></sami>"},
       // The cut is told before the first block; the output is as before.
       {" ** Attention : la ligne 2 du fichier \".txt\" a 300 caracteres : coupee a 250",
        "& =    1 : +", "& =    0 : ", "& =    1 : +"}},

      // A persistent switch to c2 met in the opening block holds for every
      // later writer call, in every row and line.
      {"PersistentColourSwitchCarriesOn", 1000, 1000,
       "&a" + kSwitchToC2 + "&b\r\n&c\r\n",
       "100 200\r\n300 400\r\n500 600\r\n", nullptr,
       {Sync(0) + "<font color=#u>a</font><font color=#U2>b</font>", "<br>\\n ", "",
        Sync(100) + "<font color=#S2></font><font color=#G2>a</font><font color=#G2></font><font color=#U2>b</font>",
        "<br><font color=#U2>c</font>", "",
        Sync(300) + "<font color=#S2>a</font><font color=#S2></font><font color=#G2>b</font><font color=#U2></font>",
        "<br><font color=#U2>c</font>", "",
        Sync(500) + "\\n ",
        "<br><font color=#S2></font><font color=#G2>c</font><font color=#U2></font>", "",
        Sync(600) + "\\n ",
        "<br><font color=#S2>c</font><font color=#U2></font>", "",
        "", "</body></sami>"},
       {"& =    2 : ++", "& =    1 : +"}},
  };
}

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class SyncGeneratorEdgeCase : public testing::TestWithParam<SyncCase> {};

TEST_P(SyncGeneratorEdgeCase, WritesExactly) {
  const SyncCase& c = GetParam();
  GeneratorRun run = RunGenerator(
      Sources{"1000\r\n" + c.captionLines, c.frameList,
              ColourIni(c.leadIn, c.pauseThreshold), c.intro});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.body, Lines(c.body));
  EXPECT_EQ(run.console, CompleteConsole(c.progress));
}

// The program's own \kf karaoke read back as the timing gives the same
// SAMI file when its times are whole centiseconds (at rate 1000 a frame is
// a millisecond). A time rounded to the centisecond may cross the pause
// threshold or a line's appearance, and so add or take away a block: such
// a case is left out.
TEST_P(SyncGeneratorEdgeCase, ComesBackFromItsKaraokeAss) {
  const SyncCase& c = GetParam();
  std::istringstream frames(c.frameList);
  for (long frame = 0; frames >> frame;) {
    if (frame % 10 != 0) GTEST_SKIP() << "frame " << frame << " is no whole centisecond";
  }
  WorkFolder folder;
  WriteSongFolder(folder,
                  Sources{"1000\r\n" + c.captionLines, c.frameList,
                          ColourIni(c.leadIn, c.pauseThreshold), c.intro},
                  kHead);
  ASSERT_EQ(RunProgramIn(folder, "", {"--format", "smi,ass-k", "k"}).exitCode, 0);
  const std::string sami = folder.Read("sortie/k.smi");
  folder.Write("entree/k.ass", folder.Read("sortie/k.k.ass"));
  std::filesystem::remove(folder.At("entree/k.frm"));
  const ProgramRun run = RunProgramIn(folder, "", {"k"});
  ASSERT_EQ(run.exitCode, 0) << run.console;
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncGeneratorEdgeCase, testing::ValuesIn(EdgeCases()),
    [](const testing::TestParamInfo<SyncCase>& info) { return info.param.name; });

// --- Block times never go back -------------------------------------------

// The block times of an output, in file order (an intro text's own SYNC
// tags, which have no "MS", are not the generator's).
std::vector<long long> BlockTimes(const std::string& output) {
  static const std::regex kHead("<SYNC Start=(-?[0-9]+)MS>");
  std::vector<long long> times;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), kHead);
       it != std::sregex_iterator(); ++it) {
    times.push_back(std::stoll((*it)[1].str()));
  }
  return times;
}

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(VORNA_SOURCE_DIR "/") + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct TimedSong {
  std::string name;
  std::string captionText;
  std::string frameList;
  std::string intro;  // empty: none
  std::string colourTail;  // color.ini after its two timing lines
};

// Every song of this file, the shared two-line song and the sample.
std::vector<TimedSong> GeneratorSongs() {
  const std::string colours = ColourIni(0, 0).substr(ColourIni(0, 0).find("c1"));
  std::vector<TimedSong> songs;
  for (const SyncCase& c : EdgeCases()) {
    songs.push_back({c.name, "1000\r\n" + c.captionLines, c.frameList,
                     c.intro == nullptr ? "" : c.intro, colours});
  }
  const Sources twoLines = TwoLineSong(1000);
  songs.push_back({"TwoLineSong", twoLines.captionText, twoLines.frameList, "",
                   colours});
  const std::string sampleColours = ReadSourceFile("examples/color.ini");
  std::size_t tail = sampleColours.find('\n', sampleColours.find('\n') + 1) + 1;
  songs.push_back({"Sample", ReadSourceFile("examples/entree/demo.txt"),
                   ReadSourceFile("examples/entree/demo.frm"),
                   ReadSourceFile("examples/entree/demo.int"),
                   sampleColours.substr(tail)});
  return songs;
}

// For every leadIn and pauseThreshold, 0, negative, 1 and the sample's
// among them, the blocks' times never decrease.
TEST(SyncGeneratorTimes, NeverGoBack) {
  const std::vector<int> leadIns = {0, -1, -300, 1, 500, 1000};
  const std::vector<int> pauseThresholds = {0, -50, 1, 400};
  for (const TimedSong& song : GeneratorSongs()) {
    for (int leadIn : leadIns) {
      for (int pauseThreshold : pauseThresholds) {
        SCOPED_TRACE(song.name + " leadIn " + std::to_string(leadIn) +
                     " pauseThreshold " + std::to_string(pauseThreshold));
        WorkFolder folder;
        const std::string colourIni = std::to_string(leadIn) + "\r\n" +
                                      std::to_string(pauseThreshold) + "\r\n" +
                                      song.colourTail;
        WriteSongFolder(folder,
                        Sources{song.captionText, song.frameList, colourIni,
                                song.intro.empty() ? nullptr : song.intro.c_str()},
                        kHead);
        ProgramRun run = RunProgramIn(folder, std::string("k\r\n") + kFinalLine);
        ASSERT_EQ(run.exitCode, 0) << run.console;
        const std::vector<long long> times = BlockTimes(folder.Read("sortie/k.smi"));
        ASSERT_FALSE(times.empty());
        for (std::size_t i = 1; i < times.size(); ++i) {
          ASSERT_LE(times[i - 1], times[i]) << "block " << i;
        }
      }
    }
  }
}

// --- Stops ---------------------------------------------------------------

// An unknown colour met in the preview of the first singing block: the
// stop comes in the middle of the first line's progress.
TEST(SyncGeneratorStops, UnknownColourStopsInTheFirstSingingBlock) {
  GeneratorRun run = RunGeneratorStop(Sources{
      "1000\r\n&a\r\n&b" + std::string(1, kColourMarker) + "zz" +
          std::string(1, kColourMarker) + "\r\n",
      "100 200\r\n300 400\r\n", ColourIni(1000, 1000)});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.console, std::string(kGeneratorStart) +
                             "& =    1 :  ** Erreur : Couleur inconnue : zz\r\n" +
                             kFinalLine);
}

// A block time beyond the 32-bit range never wraps into a negative or
// early time: the program stops with error 207 where it would be written.
TEST(SyncGeneratorStops, TimeBeyondTheRangeIs207) {
  // With leadIn -32768 the opening block's time passes the range at once.
  GeneratorRun run = RunGeneratorStop(Sources{
      "1000\r\n&a\r\n&b\r\n",
      "2147483000 2147483001\r\n2147483002 2147483003\r\n",
      ColourIni(-32768, 1000)});
  EXPECT_EQ(run.exitCode, 207);
  EXPECT_TRUE(IsErrorReport(run.console, 207, kGeneratorStart, "\r\n"));

  // The next line due at the largest time: its show block, one millisecond
  // later, is where the stop falls, after the first line's syllable.
  run = RunGeneratorStop(Sources{"1000\r\n&a\r\n&b\r\n",
                                 "1 2\r\n2147483646 2147483647\r\n",
                                 ColourIni(-1, 1000)});
  EXPECT_EQ(run.exitCode, 207);
  EXPECT_TRUE(IsErrorReport(run.console, 207,
                            std::string(kGeneratorStart) + "& =    1 : +", "\r\n"));
}

TEST(SyncGeneratorStops, NoColourC1StopsBeforeAnyBlock) {
  GeneratorRun run = RunGeneratorStop(Sources{
      "1000\r\n&a\r\n", "100 200\r\n",
      "0\r\n0\r\nC1\r\nu\r\ng\r\ns\r\nEnd\r\n"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.console,
            std::string("--- chargement des couleur (color.ini) ---\r\n"
                        " ** Erreur : Couleur inconnue : c1\r\n") +
                kFinalLine);
}

// A frame table that breaks its limits stops the program before the first
// block (and before an intro block at the very start), with the counts.
struct LimitCase {
  const char* name;
  std::string captionLines;
  std::string frameList;
  std::string counts;
  std::string reason;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class SyncGeneratorFrameTableLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(SyncGeneratorFrameTableLimits, StopsBeforeTheFirstBlock) {
  const LimitCase& c = GetParam();
  GeneratorRun run = RunGeneratorStop(Sources{"1000\r\n" + c.captionLines,
                                              c.frameList, ColourIni(0, 1000),
                                              "INTRO\r\n"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.console,
            std::string(kGeneratorStart) +
                " ** Erreur : pas assez d'entrees dans le fichier \".frm\"\r\n" +
                c.counts + "\r\n" + c.reason + "\r\n" + kFinalLine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncGeneratorFrameTableLimits,
    testing::ValuesIn(std::vector<LimitCase>{
        {"FewerEntriesThanMarks", "<intro>\r\n&a&b\r\n&c|&d\r\n",
         "100 200\r\n300 400\r\n500 600\r\n",
         "    marques de syllabe : 4, entrees : 3",
         "    il faut une entree par marque de syllabe"},
        {"NoEntryAfterALineThatIsNotTheLast", "&a|\r\n", "100 200\r\n",
         "    marques de syllabe : 1, entrees : 1",
         "    la derniere ligne n'a pas de syllabe : il faut une entree de plus"},
        {"EmptyTable", "", "",
         "    marques de syllabe : 0, entrees : 0",
         "    il faut au moins une entree"},
        {"EmptyTableWithMarks", "&a\r\n", "\r\n",
         "    marques de syllabe : 1, entrees : 0",
         "    il faut une entree par marque de syllabe"},
    }),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// The frame table is checked against the caption lines that the generator
// will cut, from where the frame table builder left the caption text: a
// rate line of "3" with three entries and three marks is within limits.
TEST(SyncGeneratorStops, CheckStartsWhereTheCaptionLinesBegin) {
  GeneratorRun run = RunGenerator(Sources{"1000 &x&y&z\r\n&a&b&c\r\n",
                                          "100 200\r\n300 400\r\n500 600\r\n",
                                          ColourIni(1000, 1000)});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console, CompleteConsole({"& =    3 : +++"}));
}

}  // namespace
