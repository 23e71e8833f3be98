// An ASS file's \k timing (Aegisub's karaoke mode) read by the built
// program in place of the frame list.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/driver_song.h"
#include "support/work_folder.h"

namespace {

const std::string kAssHead =
    "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[V4+ Styles]\r\n"
    "Format: Name, Fontname, Fontsize\r\nStyle: Default,Arial,20\r\n\r\n[Events]\r\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";

// The two-line song's frames as Aegisub times them: "Sing a song" from 2 s,
// "Goodbye" from 4.4 s, the silences as gaps; a comment, then LF line ends
// after the first event, as after an edit elsewhere.
const std::string kTwoLineAss =
    "\xEF\xBB\xBF" + kAssHead +
    "Comment: 0,0:00:00.00,0:00:09.00,Default,,0,0,0,,{\\k100}not{\\k100}read\r\n"
    "Dialogue: 0,0:00:02.00,0:00:04.00,Default,,0,0,0,,{\\k40}Sing {\\k4}{\\kf36}a {\\k80}"
    "{\\ko40}song\n"
    "Dialogue: 0,0:00:04.40,0:00:05.60,Default,,0,0,0,,{\\K40}Good{\\k4}{\\kf76}bye\n";

// A complete run of song k in the folder; the run must complete.
ProgramRun RunSong(const WorkFolder& folder, std::vector<std::string> arguments = {}) {
  arguments.push_back("k");
  ProgramRun run = RunProgramIn(folder, "\r\n", arguments);
  EXPECT_EQ(run.exitCode, 0) << run.console << run.errors;
  return run;
}

// The console of a run from the frame list, as a run from entree/k.ass
// shows it.
std::string AsFromAss(std::string console) {
  const std::string rateLine = "nombre de frame par seconde de la video :  2.5000000000E+01";
  console.replace(console.find(rateLine), rateLine.size(),
                  "les temps sont lus dans les \\k de \"entree/k.ass\"");
  return console;
}

TEST(AssTimingE2eTest, AnAegisubFileIsTheTiming) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  const ProgramRun withFrames = RunSong(folder);
  const std::string sami = folder.Read("sortie/k.smi");

  // Beside the frame list, the ASS file is not read.
  folder.Write("entree/k.ass", "no ASS at all");
  EXPECT_EQ(RunSong(folder).console, withFrames.console);

  std::filesystem::remove(folder.At("entree/k.frm"));
  folder.Write("entree/k.ass", kTwoLineAss);
  ProgramRun run = RunSong(folder);
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  EXPECT_EQ(run.console, AsFromAss(withFrames.console));

  // A rate given for the question is said unused, and changes nothing else.
  run = RunSong(folder, {"--rate", "29,97"});
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  std::string console = AsFromAss(withFrames.console);
  const std::string from = "\"entree/k.ass\"\r\n";
  console.insert(console.find(from) + from.size(),
                 " ** Attention : --rate 29,97 n'est pas utilise : les temps de l'ASS sont en "
                 "centiemes de seconde\r\n");
  EXPECT_EQ(run.console, console);
}

TEST(AssTimingE2eTest, TheTimingChosen) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  RunSong(folder);
  const std::string sami = folder.Read("sortie/k.smi");
  // Three timings, each of its own times: only the chosen one is read.
  folder.Write("entree/k.labels.txt", "2\t2.4\n2.44\t2.8\n3.6\t4\n4.4\t4.8\n4.84\t5.7\n");
  std::string ass = kTwoLineAss;
  ass.replace(ass.find("{\\kf76}"), 7, "{\\kf96}");
  folder.Write("entree/k.ass", ass);
  struct Case {
    std::vector<std::string> arguments;
    const char* lastTime;  // of the SAMI file's last block
  } cases[] = {
      {{}, "5600"},
      {{"--timing", "frm"}, "5600"},
      {{"--timing=labels"}, "5700"},
      {{"--timing", "ass"}, "5800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastTime);
    RunSong(folder, c.arguments);
    const std::string written = folder.Read("sortie/k.smi");
    EXPECT_NE(written.find(std::string("<SYNC Start=") + c.lastTime + "MS>"), std::string::npos)
        << written;
  }
  folder.Write("entree/k.ass", kTwoLineAss);
  RunSong(folder, {"--timing", "ass"});
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);

  // A chosen timing that is missing is the stop of a missing frame list,
  // naming that file; a timing of no kind is refused.
  std::filesystem::remove(folder.At("entree/k.ass"));
  ProgramRun run = RunProgramIn(folder, "", {"--timing", "ass", "k"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, " ** le fichier \"entree/k.ass\" est introuvable\n"
                        "    enregistrez le minutage du mode karaoke d'Aegisub a cote du "
                        "fichier \".txt\", sous le meme nom\n");
  run = RunProgramIn(folder, "", {"--timing", "aegisub", "k"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')),
            "vornakelthimbrule: unknown timing 'aegisub' (frm, labels or ass)");
}

TEST(AssTimingE2eTest, SyllablesThatDifferGetNotices) {
  WorkFolder folder;
  // A missing '&' in "&Good&bye": the file times one syllable more than
  // the text has.
  SongSources song = TwoLineSong(1000);
  song.captionText = "25\r\n&Sing &a &song\r\n&Goodbye\r\n";
  WriteSongFolder(folder, song, kTemplate);
  std::filesystem::remove(folder.At("entree/k.frm"));
  std::string ass = kTwoLineAss;
  ass.replace(ass.find("{\\kf36}a"), 8, "{\\kf36}A");
  folder.Write("entree/k.ass", ass);
  const ProgramRun run = RunSong(folder);
  const Lines lines = SplitLines(run.console);
  const auto at = std::find(lines.begin(), lines.end(),
                            "  ** Le tableau de frame a ete initialise avec succes");
  ASSERT_NE(at, lines.end());
  // "A" is sung as "a"; the missing mark is named where the shift begins.
  EXPECT_EQ(Lines(at + 1, at + 3),
            (Lines{" ** Attention : decalage a la ligne 12 de \"entree/k.ass\" : la syllabe "
                   "\"Goodbye\" (ligne 3 du fichier \".txt\") a 2 syllabes, \"Good\" \"bye\"",
                   "    il y manque 1 \"&\" : chaque syllabe suivante prend le temps d'une "
                   "syllabe plus loin et s'allume trop tard"}));
  // A text that differs without a shift is named with the line it stands on.
  std::string typo = kTwoLineAss;
  typo.replace(typo.find("{\\kf36}a"), 8, "{\\kf36}o");
  folder.Write("entree/k.ass", typo);
  EXPECT_NE(RunSong(folder).console.find(
                " ** Attention : la ligne 11 de \"entree/k.ass\" a le texte \"o\"\r\n"
                "    mais la syllabe qu'elle minute (ligne 2 du fichier \".txt\") est \"a\"\r\n"),
            std::string::npos);

}

// Events out of order are read in time order, with a notice; so are
// events of one row that overlap, whose times the frame table then raises.
TEST(AssTimingE2eTest, EventsOutOfOrderAndOverlapping) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  RunSong(folder);
  const std::string sami = folder.Read("sortie/k.smi");
  std::filesystem::remove(folder.At("entree/k.frm"));
  const std::string first =
      "Dialogue: 0,0:00:02.00,0:00:04.50,Default,,0,0,0,,{\\k40}Sing {\\k4}{\\kf36}a {\\k80}"
      "{\\ko40}song\r\n";
  const std::string second =
      "Dialogue: 0,0:00:04.40,0:00:05.60,Default,,0,0,0,,{\\K40}Good{\\k4}{\\kf76}bye\r\n";
  folder.Write("entree/k.ass", kAssHead + second + first);
  const ProgramRun run = RunSong(folder);
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  const Lines lines = SplitLines(run.console);
  const auto at = std::find(lines.begin(), lines.end(),
                            "  ** Le tableau de frame a ete initialise avec succes");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(Lines(at + 1, at + 3),
            (Lines{" ** Attention : la ligne 11 de \"entree/k.ass\" commence avant la ligne 10 :"
                   " les evenements sont lus dans l'ordre de leurs debuts (1 hors de l'ordre)",
                   " ** Attention : la ligne 10 de \"entree/k.ass\" commence avant la fin de la "
                   "ligne 11 (style \"Default\") : leurs syllabes se melent (1 evenement(s) qui "
                   "en chevauchent un autre)"}));
}

TEST(AssTimingE2eTest, BadFilesStopAsABadFrameListDoes) {
  const std::string event = "Dialogue: 0,0:00:02.00,0:00:04.00,Default,,0,0,0,,";
  struct Case {
    const char* what;
    std::string ass;
    int exitCode;
    const char* console;  // a line the console shows
    const char* errors;   // the first line on standard error
  } cases[] = {
      {"too few syllables", kAssHead + event + "{\\k40}Sing {\\k4}{\\kf36}a\r\n", 1,
       " ** Erreur : pas assez d'entrees dans le fichier \"entree/k.ass\"",
       " ** la ligne 2 du fichier \"entree/k.txt\" n'a plus de syllabe dans l'ASS : 2 syllabes "
       "pour 5 marques &"},

      {"a tag that is no number", kAssHead + event + "{\\k40}Sing {\\kf3x}a\r\n", 106,
       "Runtime error 106",
       " ** ligne 10 du fichier \"entree/k.ass\" : \"\\kf3x\" : il faut une duree en centiemes "
       "de seconde, en chiffres (\\k50)"},
      {"a negative duration", kAssHead + event + "{\\k-40}Sing\r\n", 106, "Runtime error 106",
       " ** ligne 10 du fichier \"entree/k.ass\" : \"\\k-40\" : il faut une duree de 0 ou plus"},
      {"no [Events]", "[Script Info]\r\nTitle: k\r\n", 106, "Runtime error 106",
       " ** fichier \"entree/k.ass\" : il faut une section [Events] avec les lignes Dialogue "
       "du karaoke"},
      {"a line that is no event", kAssHead + "Dialogue 0,0:00:02.00\r\n", 106, "Runtime error 106",
       " ** ligne 10 du fichier \"entree/k.ass\" : \"Dialogue 0,0:00:02.00\" : il faut une ligne "
       "Dialogue:, Comment: ou Format: dans la section [Events]"},
      {"a time past the 32-bit milliseconds",
       kAssHead + "Dialogue: 0,596:31:23.64,0:00:04.00,Default,,0,0,0,,{\\k1}Sing\r\n", 207,
       "Runtime error 207",
       " ** un temps depasse 2147483647 ms (24 jours) : ligne 10 du fichier \"entree/k.ass\" : "
       "\"\\k1\""},
      {"UTF-16", std::string("\xFF\xFE[\0E\0", 6), 1, "est en UTF-16",
       " ** le fichier \"entree/k.ass\" est en UTF-16, que le programme ne lit pas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
    std::filesystem::remove(folder.At("entree/k.frm"));
    folder.Write("entree/k.ass", c.ass);
    const ProgramRun run = RunStopIn(folder, "k\r\n\r\n", "sortie/k.smi");
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.console.find(c.console), std::string::npos) << run.console;
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), c.errors);
  }
}

// A hundred thousand events: the spare syllables get the notice of a
// frame list's spare pairs, and the run stays quick.
TEST(AssTimingE2eTest, AHundredThousandEvents) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  std::filesystem::remove(folder.At("entree/k.frm"));
  std::string ass = kAssHead;
  for (int i = 0; i < 100000; ++i) {
    const int second = 2 + i;
    ass += "Dialogue: 0," + std::to_string(second / 3600) + ":" +
           std::to_string(second / 60 % 60 / 10) + std::to_string(second / 60 % 10) + ":" +
           std::to_string(second % 60 / 10) + std::to_string(second % 10) +
           ".00,0:00:00.00,Default,,0,0,0,,{\\k20}la{\\k20}la\r\n";
  }
  folder.Write("entree/k.ass", ass);
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun run = RunSong(folder);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_NE(run.console.find(" ** Attention : 199995 labels en trop dans \"entree/k.ass\", a "
                             "partir de la ligne 12"),
            std::string::npos)
      << run.console.substr(0, 3000);
}

}  // namespace
