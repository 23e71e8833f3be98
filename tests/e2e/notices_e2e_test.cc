// The notices of mistakes that pass without a stop, through the built
// program: each stands on the console where it belongs, names the line of
// its file, and leaves the output as it is (the same bytes as a song
// without the mistake that makes the same times, where there is one).

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/work_folder.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kHead[] = "<SAMI>\r\n<BODY>\r\n";
// Compared with whole console lines by the test, so the two leading blanks and the missing accents
// must match what the program prints, byte for byte.
constexpr char kFrameTableDone[] =
    "  ** Le tableau de frame a ete initialise avec succes";
constexpr char kColoursDone[] = "  ** chargement des couleur termine";

struct SongRun {
  int exitCode;
  Lines console;
  std::string output;
};

// Writes the song into a fresh folder, types k as the base name and gathers what the test looks
// at. A missing sortie/k.smi gives an empty output instead of a read, and the test then fails on
// its search for the closing tags.
SongRun RunSong(const SongSources& song) {
  WorkFolder folder;
  WriteSongFolder(folder, song, kHead);
  ProgramRun run = RunProgramIn(folder, "k\r\n\r\n");
  return {run.exitCode, SplitLines(run.console),
          folder.Exists("sortie/k.smi") ? folder.Read("sortie/k.smi") : ""};
}

// The song with its frame list, caption text or colours replaced.
SongSources With(SongSources song, std::optional<std::string> caption,
                 std::optional<std::string> frames,
                 std::optional<std::string> colours = std::nullopt) {
  // The song came in by value, so replacing its parts leaves the caller's song as it was and Cases
  // can build every variant from the same one. A nullopt keeps that part.
  if (caption) song.captionText = *caption;
  if (frames) song.frameList = *frames;
  if (colours) song.colourIni = *colours;
  return song;
}

struct NoticeCase {
  const char* name;
  SongSources song;
  Lines notices;       // shown in this order,
  const char* before;  // right before this console line, or the empty line
                       // that comes right before it
  // A song without the mistake that writes the same output; its console
  // is the same but for the notices when sameConsole.
  std::optional<SongSources> twin;
  // Read only when there is a twin. The two rate cases turn it off and compare just the output, as
  // their twins differ in frame numbers and rate.
  bool sameConsole = true;
};

std::vector<NoticeCase> Cases() {
  const SongSources song = TwoLineSong(1000);
  // Kept in a string of its own because a hex escape takes every hex digit after it: written
  // straight before c2, the second escape would swallow those two characters.
  const std::string utf8Marker = "\xC2\xA7";
  const std::string c2 = "c2\r\n111111\r\n222222\r\n333333\r\n";
  const std::string withC2 = "1000\r\n500\r\nc1\r\nFFFFFF\r\nFF0000\r\n0000FF\r\n" + c2 +
                             "End\r\n";
  // Both colour twins use this caption, so the output compared depends on which definition of c2
  // the program took.
  const std::string switchToC2 =
      "25\r\n&Sing " + utf8Marker + "c2" + utf8Marker + "&a &song\r\n&Good&bye\r\n";
  return {
      {"OneMarkTooFew",
       With(song, "25\r\n&Sing &a song\r\n&Good&bye\r\n", std::nullopt),
       {" ** Attention : 1 paire de frame en trop dans le fichier \".frm\", a la"
        " ligne 5 : il manque peut-etre un & au fichier \".txt\""},
       kFrameTableDone, std::nullopt},
      {"PairsLeftOverAfterLinesOfEveryEnd",
       With(song, std::nullopt,
            "50 60\n61 70\r90 100\r\n\r\n110 120\r121 140\n150 160\r\n170 180\r\n"),
       {" ** Attention : 2 paires de frame en trop dans le fichier \".frm\", a partir"
        " de la ligne 7 : il manque peut-etre des & au fichier \".txt\""},
       kFrameTableDone, std::nullopt},
      {"LastFrameBeforeFirst",
       With(song, std::nullopt, "50 60\r\n70 61\r\n90 100\r\n110 120\r\n121 140\r\n"),
       {" ** Attention : la paire de la ligne 2 du fichier \".frm\" recule :"
        " sa derniere frame vient avant sa premiere"},
       kFrameTableDone,
       With(song, std::nullopt, "50 60\r\n70 70\r\n90 100\r\n110 120\r\n121 140\r\n")},
      {"FirstFrameBeforeThePreviousLast",
       With(song, std::nullopt, "50 60\r\n61 70\r\n\r\n65 100\r\n110 120\r\n121 140\r\n"),
       {" ** Attention : la paire de la ligne 4 du fichier \".frm\" recule :"
        " sa premiere frame vient avant la derniere de la paire d'avant"},
       kFrameTableDone,
       With(song, std::nullopt, "50 60\r\n61 70\r\n\r\n70 100\r\n110 120\r\n121 140\r\n")},
      {"RateAbove300",
       With(song, "400\r\n&Sing &a &song\r\n&Good&bye\r\n",
            "800 960\r\n976 1120\r\n1440 1600\r\n1760 1920\r\n1936 2240\r\n"),
       {" ** Attention : le nombre de frame par seconde n'est pas entre 1 et 300 :"
        " est-ce bien celui de la video ?"},
       kFrameTableDone, song, false},
      // A leadIn of 2 s previews the second line after its 2 s of silence.
      {"RateBelow1",
       With(TwoLineSong(2000), "0.5\r\n&Sing &a &song\r\n&Good&bye\r\n",
            "1 2\r\n3 4\r\n5 6\r\n7 8\r\n9 10\r\n"),
       {" ** Attention : le nombre de frame par seconde n'est pas entre 1 et 300 :"
        " est-ce bien celui de la video ?"},
       kFrameTableDone,
       With(TwoLineSong(2000), std::nullopt,
            "50 100\r\n150 200\r\n250 300\r\n350 400\r\n450 500\r\n"),
       false},
      {"ColourNameWithATrailingBlank",
       With(song, "25\r\n&Sing " + utf8Marker + "c2 " + utf8Marker + "&a &song\r\n&Good&bye\r\n",
            std::nullopt,
            "1000\r\n500\r\nc1\r\nFFFFFF\r\nFF0000\r\n0000FF\r\nc2 \r\n111111\r\n"
            "222222\r\n333333\r\nEnd\r\n"),
       {" ** Attention : la ligne 7 du fichier \"color.ini\" finit par un blanc :"
        " la couleur s'appelle \"c2 \""},
       kColoursDone, With(song, switchToC2, std::nullopt, withC2)},
      {"ColourDefinedTwice",
       With(song, switchToC2, std::nullopt,
            "1000\r\n500\r\nc2\r\nAAAAAA\r\nBBBBBB\r\nCCCCCC\r\nc1\r\nFFFFFF\r\n"
            "FF0000\r\n0000FF\r\n" + c2 + "End\r\n"),
       {" ** Attention : la couleur \"c2\" est definie deux fois dans \"color.ini\""
        " (lignes 3 et 11) : seule la derniere compte"},
       kColoursDone, With(song, switchToC2, std::nullopt, withC2)},
      // The blank line leaves c1 without its singing colour.
      {"BlankLineAmongTheColours",
       With(song, std::nullopt, std::nullopt,
            "1000\n500\nc1\nFFFFFF\n\nFF0000\n0000FF\nEnd\n"),
       {" ** Attention : la ligne 5 du fichier \"color.ini\" est vide :"
        " les lignes qui la suivent changent de role"},
       kColoursDone, std::nullopt},
  };
}

// GoogleTest finds this by argument type, so it has to stay in the namespace of NoticeCase;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class NoticeTest : public testing::TestWithParam<NoticeCase> {};

// Finds the notices by their place before a known line, then checks that there are no others, then
// runs the twin and compares.
TEST_P(NoticeTest, ShownWithTheOutputUnchanged) {
  const NoticeCase& c = GetParam();
  SongRun run = RunSong(c.song);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("</body></sami>"), std::string::npos);
  auto at = std::find(run.console.begin(), run.console.end(), c.before);
  ASSERT_NE(at, run.console.end());
  // Steps back over the blank line, so that at is the end of the notices in both layouts.
  if (at != run.console.begin() && (at - 1)->empty()) --at;
  const auto count = static_cast<std::ptrdiff_t>(c.notices.size());
  // Must stop the test here: with fewer lines than notices before it, at - count would point
  // before the start of the console.
  ASSERT_GE(at - run.console.begin(), count);
  EXPECT_EQ(Lines(at - count, at), c.notices);
  EXPECT_EQ(std::count_if(run.console.begin(), run.console.end(),
                          [](const std::string& line) {
                            return line.starts_with(" ** Attention");
                          }),
            count)
      << "no other notice";
  if (!c.twin) return;
  SongRun twin = RunSong(*c.twin);
  EXPECT_EQ(run.output, twin.output);
  if (c.sameConsole) {
    Lines without = run.console;
    // An iterator into run.console can't be used on the copy, so the position is carried over as
    // an offset.
    const auto end = without.begin() + (at - run.console.begin());
    without.erase(end - count, end);
    EXPECT_EQ(without, twin.console);
  }
}

// The case name becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeTest, testing::ValuesIn(Cases()),
    [](const testing::TestParamInfo<NoticeCase>& info) { return info.param.name; });

}  // namespace
