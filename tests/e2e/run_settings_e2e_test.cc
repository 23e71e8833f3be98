// The settings given for one run through the built program: --lead-in and
// --pause-threshold change every file exactly as the same numbers in
// color.ini do, --title only the title of the files that have one; bad
// values are refused before anything is done. Then the notices of a song
// that is never previewed and of a colour marker that is never closed.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/work_folder.h"

namespace {

// Runs the built program on small songs and compares exit codes, console text and output files,
// for the most part between runs that differ in one setting. RunSong carries that path: it writes
// the song into a WorkFolder of its own, runs the program there and hands back the results as
// values. The expected files come from a reference run, either taken whole or with the title
// edited by the string helpers. The refusal cases drive the folder directly, because they compare
// its listing before and after the run.
constexpr char kTemplate[] =
    "<SAMI>\r\n<HEAD>\r\n<TITLE>Old title</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";

using Files = std::map<std::string, std::string>;

// RunSong fills this by position, so the order of the fields matters: console and errors are both
// strings, and swapping them would still compile.
struct SongRun {
  int exitCode = -1;
  std::string console;
  std::string errors;
  Files files;  // sortie/ afterwards
};

// The song "k" in every format, with the arguments.
SongRun RunSong(const SongSources& song, const std::vector<std::string>& arguments = {},
                std::string_view templateBytes = kTemplate) {
  WorkFolder folder;
  WriteSongFolder(folder, song, templateBytes);
  // The caller's arguments go after this default, so a test can follow it with a --format of its
  // own, as the colour marker test does with smi.
  std::vector<std::string> all = {"--format", "all"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  ProgramRun run = RunProgramIn(folder, "k\r\n\r\n", all);
  return {run.exitCode, run.console, run.errors, folder.Files("sortie")};
}

// The two-line song with these settings in color.ini.
SongSources TwoLineSongWith(int leadIn, int pauseThreshold) {
  SongSources song = TwoLineSong(leadIn);
  // Only the first match is changed, and the text must hold a line that is exactly 500: without
  // one, at is npos and replace throws std::out_of_range. The 7 is the length of the match, three
  // digits and two line ends of two bytes.
  const std::size_t at = song.colourIni.find("\r\n500\r\n");
  song.colourIni.replace(at, 7, "\r\n" + std::to_string(pauseThreshold) + "\r\n");
  return song;
}

// Changes the first occurrence only. When from is missing, the test is marked as failed but goes
// on with the text unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The ASS file with its Title line giving title.
std::string WithAssTitle(std::string ass, const std::string& title) {
  const std::size_t at = ass.find("\r\nTitle: ");
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return ass;
  // The search starts after the CR LF that begins the match, or it would find that one again. In
  // "\r\nTitle: Old\r\n" at is 0, the title starts at 9 and end is 12, so three characters are
  // replaced. An empty title gives a length of 0, which inserts.
  const std::size_t end = ass.find("\r\n", at + 2);
  return ass.replace(at + 9, end - at - 9, title);
}

std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  // Moving on by one character counts overlapping matches too: ",Lower,Lower," holds ",Lower,"
  // twice.
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(RunSettingsTest, TimingOptionsActAsColourIni) {
  struct Case {
    std::vector<std::string> arguments;
    int leadIn;  // the color.ini that writes the same
    int pauseThreshold;
  } cases[] = {
      {{"--lead-in", "1000"}, 1000, 500},        // the second line previewed
      {{"--pause-threshold=100"}, 300, 100},     // a pause after "a"
      {{"--lead-in=0", "--pause-threshold", "0"}, 0, 0},
      {{"--lead-in", "50", "--lead-in", "1000"}, 1000, 500},  // the last one counts
  };
  const SongRun base = RunSong(TwoLineSongWith(300, 500));
  ASSERT_EQ(base.exitCode, 0) << base.console;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const SongRun given = RunSong(TwoLineSongWith(300, 500), c.arguments);
    // The same numbers reach the program through color.ini alone, which makes this run the
    // reference for the one with options.
    const SongRun edited = RunSong(TwoLineSongWith(c.leadIn, c.pauseThreshold));
    EXPECT_EQ(given.exitCode, 0) << given.console;
    EXPECT_EQ(given.files, edited.files);
    EXPECT_EQ(given.console, edited.console);
    // Without this, a setting ignored in both places would pass, since given and edited would then
    // be equal. A new case therefore needs numbers that change the display of this song.
    EXPECT_NE(given.files.at("k.smi"), base.files.at("k.smi"));
    // The label track is the syllables' times, whatever the display.
    EXPECT_EQ(given.files.at("k.labels.txt"), base.files.at("k.labels.txt"));
  }
}

TEST(RunSettingsTest, TitleOnlyInTheTitles) {
  struct Case {
    const char* what;
    std::string templateBytes;
    std::string title;
    // For a head without a title this is the closing tag, so the expected title lands just before
    // </HEAD>.
    std::string oldSami;  // the template's text that the title replaces
    std::string newSami;
    // The ASS file takes the title as plain UTF-8, while SAMI needs entities: the bytes C3 A9 are
    // character 233, written &#233; there and left as they are here.
    std::string assTitle;
  } cases[] = {
      {"marks, accents and entities", kTemplate, "Rock & Roll <3 \xC3\xA9t\xC3\xA9",
       "<TITLE>Old title</TITLE>",
       "<TITLE>Rock &amp; Roll &lt;3 &#233;t&#233;</TITLE>",
       "Rock & Roll <3 \xC3\xA9t\xC3\xA9"},
      {"a title over two lines, in lower case",
       "<SAMI>\r\n<head><title>Old\r\ntitle</title></head>\r\n<BODY>\r\n", "New",
       "<title>Old\r\ntitle</title>", "<title>New</title>", "New"},
      {"a head without a title",
       "<SAMI>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n", "New", "</HEAD>",
       "<TITLE>New</TITLE></HEAD>", "New"},
      {"an empty title", kTemplate, "", "<TITLE>Old title</TITLE>", "<TITLE></TITLE>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SongRun base = RunSong(TwoLineSong(1000), {}, c.templateBytes);
    const SongRun titled = RunSong(TwoLineSong(1000), {"--title", c.title}, c.templateBytes);
    ASSERT_EQ(titled.exitCode, 0) << titled.console;
    EXPECT_EQ(titled.console, base.console);
    // Starting from all the files of the base run means that every other format must stay
    // identical to the byte, and that no file may appear or vanish.
    Files expected = base.files;
    expected["k.smi"] = Replaced(expected["k.smi"], c.oldSami, c.newSami);
    expected["k.ass"] = WithAssTitle(expected["k.ass"], c.assTitle);
    EXPECT_EQ(titled.files, expected);
  }
}

// n times the letter e with an acute accent, in UTF-8.
std::string Accents(int n) {
  std::string accents;
  for (int i = 0; i < n; ++i) accents += "\xC3\xA9";
  return accents;
}

TEST(RunSettingsTest, BadValuesAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    // The first line expected on standard error, without the program name that the check below
    // puts before it. The line feed in a title is expected as \x0A, which keeps that message on
    // one line.
    std::string error;
  } cases[] = {
      {{"--lead-in", "-1"},
       "--lead-in takes a whole number of milliseconds from 0 to 86400000: '-1'"},
      {{"--lead-in=1.5"},
       "--lead-in takes a whole number of milliseconds from 0 to 86400000: '1.5'"},
      {{"--lead-in", ""}, "--lead-in takes a whole number of milliseconds from 0 to 86400000: ''"},
      {{"--pause-threshold", "86400001"},
       "--pause-threshold takes a whole number of milliseconds from 0 to 86400000: "
       "'86400001'"},
      {{"k", "--pause-threshold"}, "option '--pause-threshold' needs a value"},
      {{"--title"}, "option '--title' needs a value"},
      {{"--title", "two\nlines"}, "--title with a control character: 'two\\x0Alines'"},
      // Characters are counted, not bytes: 250 accents pass (below).
      {{"--title", Accents(251)},
       "--title longer than 250 characters: 251"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    WorkFolder folder;
    WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
    // Listed once the song is written, so that whatever the refused run adds or removes shows up
    // as a difference.
    const std::vector<std::string> before = folder.List();
    ProgramRun run = RunProgramIn(folder, "k\r\n\r\n", c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.console, "");
    // If the output has no line feed, find gives npos and substr keeps the whole text.
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), "vornakelthimbrule: " + c.error);
    EXPECT_EQ(folder.List(), before);
  }
  // The longest title accepted: 250 characters in 500 bytes, which a limit on bytes would refuse.
  const SongRun run = RunSong(TwoLineSong(1000), {"--title", Accents(250)});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
}

// Lines sung with 600 ms to 9 s of silence between them, and leadIn 500
// (at 100 frames a second, a frame is 10 ms).
SongSources NeverPreviewedSong() {
  SongSources song = TwoLineSong(500);
  song.captionText = "100\r\n&Le &ma&tin\r\n&il &pleut\r\n&sur &la &ville\r\n&puis &rien\r\n"
                     "&le &soir\r\n";
  // One pair for each & of the caption text, 12 in all, in the same order. A silence runs from the
  // end of one line's last pair to the start of the next line's first: 160 to 220 is 60 frames, or
  // 600 ms.
  song.frameList =
      "100 120\r\n130 140\r\n150 160\r\n"  // then 600 ms
      "220 230\r\n240 250\r\n"            // 700 ms
      "320 330\r\n340 350\r\n360 370\r\n"  // 1000 ms
      "470 480\r\n490 500\r\n"            // 9 s
      "1400 1410\r\n1420 1430\r\n";
  return song;
}

TEST(RunSettingsTest, NeverPreviewedSongIsTold) {
  // The notice is cut where it names the source of the leadIn, so that the same two pieces serve
  // for color.ini and for --lead-in.
  const std::string start =
      " ** Attention : aucune ligne n'est montree pendant que celle d'avant est chantee :"
      " le leadIn (500 ms, ";
  // A leadIn of 1000 ms covers the silences of 600, 700 and 1000 ms but not the one of 9000 ms,
  // hence 3 out of 4; a silence equal to the leadIn counts. The text runs on into the first
  // progress line, so nothing may be shown in between.
  const std::string rest =
      ") est plus court que chaque silence entre deux lignes (600 a 9000 ms)\r\n"
      "    avec un leadIn de 1000 ms (--lead-in 1000), la ligne suivante est montree a 3"
      " changements de ligne sur 4\r\n"
      "& =    3 : +++\r\n";
  const SongRun plain = RunSong(NeverPreviewedSong());
  ASSERT_EQ(plain.exitCode, 0) << plain.console;
  EXPECT_NE(plain.console.find("\r\n\r\n" + start + "color.ini" + rest), std::string::npos)
      << plain.console;
  EXPECT_EQ(CountOf(plain.files.at("k.ass"), ",Lower,"), 0u);

  const SongRun given = RunSong(NeverPreviewedSong(), {"--lead-in", "500"});
  EXPECT_NE(given.console.find(start + "--lead-in" + rest), std::string::npos)
      << given.console;
  // The option repeats the value of color.ini, so only the source named in the notice may differ.
  EXPECT_EQ(given.files, plain.files);

  // The leadIn it names shows the lower row; no notice then.
  const SongRun suggested = RunSong(NeverPreviewedSong(), {"--lead-in", "1000"});
  EXPECT_EQ(suggested.console.find(" ** Attention"), std::string::npos) << suggested.console;
  EXPECT_GT(CountOf(suggested.files.at("k.ass"), ",Lower,"), 0u);
}

TEST(RunSettingsTest, UnclosedColourMarkersAreNamed) {
  const std::string mark = "\xC2\xA7";
  std::string manyLines = "25\r\n";
  std::string manyPairs;
  for (int i = 0; i < 12; ++i) {
    manyLines += "&la " + mark + "c2\r\n";
    manyPairs += std::to_string(50 + 20 * i) + " " + std::to_string(60 + 20 * i) + "\r\n";
  }
  struct Case {
    const char* what;
    std::string captionText;
    // The first two cases share one frame list, so their texts must keep the same number of &
    // marks, five each.
    std::string frameList;
    std::vector<std::string> notices;
  } cases[] = {
      {"one line", "25\r\n&Sing &a &song\r\n&Good" + mark + "c2&bye\r\n",
       TwoLineSong(1000).frameList,
       {" ** Attention : la ligne 3 du fichier \".txt\" ouvre un changement de couleur sans"
        " le fermer : le marqueur et ce qui le suit sont ecrits tels quels"}},
      {"two caption lines of one physical line: named once",
       "25\r\n&Sing &a " + mark + "c2|&song\r\n&Good" + mark + "+c3&bye\r\n",
       TwoLineSong(1000).frameList,
       {" ** Attention : la ligne 2 du fichier \".txt\" ouvre un changement de couleur sans"
        " le fermer : le marqueur et ce qui le suit sont ecrits tels quels",
        " ** Attention : la ligne 3 du fichier \".txt\" ouvre un changement de couleur sans"
        " le fermer : le marqueur et ce qui le suit sont ecrits tels quels"}},
      {"ten named, the others counted", manyLines, manyPairs, {}},
  };
  for (int line = 2; line <= 11; ++line) {
    cases[2].notices.push_back(" ** Attention : la ligne " + std::to_string(line) +
                               " du fichier \".txt\" ouvre un changement de couleur sans le"
                               " fermer : le marqueur et ce qui le suit sont ecrits tels quels");
  }
  cases[2].notices.push_back(
      " ** Attention : et 2 autres lignes avec un changement de couleur sans fin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SongSources song = TwoLineSong(1000);
    song.captionText = c.captionText;
    song.frameList = c.frameList;
    const SongRun run = RunSong(song, {"--format", "smi"});
    ASSERT_EQ(run.exitCode, 0) << run.console << run.errors;
    std::string notices;
    for (const std::string& notice : c.notices) notices += notice + "\r\n";
    // The notices must stand together and in line order between the heading and the first progress
    // line.
    EXPECT_NE(run.console.find("--- generation du fichier \"smi\" ---\r\n\r\n" + notices + "& = "),
              std::string::npos)
        << run.console;
    // Catches what the search above would miss: a notice repeated or added elsewhere in the
    // console.
    EXPECT_EQ(CountOf(run.console, " ** Attention"), c.notices.size());
    // The marker is written as text.
    EXPECT_NE(run.files.at("k.smi").find(mark + "c2"), std::string::npos);
  }
}

}  // namespace
