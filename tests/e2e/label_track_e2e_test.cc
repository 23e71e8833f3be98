// Label tracks through the built program: the track written with --format
// labels,
// a track read as the timing when there is no frame list, and the round
// trip from one to the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "e2e/driver_song.h"
#include "support/work_folder.h"

namespace {

const std::string kSwitchSong =
    "25\r\n&Sing \xC2\xA7" "c2\xC2\xA7&a <i>&song</i> |&Good\xC2\xA7+c2\xC2\xA7&bye\r\n";
const std::string kSwitchColours =
    "1000\r\n500\r\nc1\r\nFFFFFF\r\nFF0000\r\n0000FF\r\nc2\r\n00FF00\r\n"
    "008000\r\n004000\r\nEnd\r\n";

SongSources SwitchSong() {
  return {kSwitchSong, "50 60\r\n61 70\r\n90 100\r\n110 120\r\n121 140\r\n150 160\r\n",
          kSwitchColours};
}

// A complete run of song k in the folder; the run must complete.
ProgramRun RunSong(const WorkFolder& folder, std::vector<std::string> arguments = {}) {
  arguments.push_back("k");
  ProgramRun run = RunProgramIn(folder, "\r\n", arguments);
  EXPECT_EQ(run.exitCode, 0) << run.console;
  return run;
}

TEST(LabelTrackE2eTest, TheTrackWrittenBesideTheSami) {
  WorkFolder folder;
  WriteSongFolder(folder, SwitchSong(), kTemplate);
  const ProgramRun plain = RunSong(folder);
  const std::string sami = folder.Read("sortie/k.smi");
  const ProgramRun labelled = RunSong(folder, {"--format", "smi,labels"});
  // The colour switches and the mark-up leave the texts, the split ends a
  // syllable, and the spare entry has no text.
  EXPECT_EQ(folder.Read("sortie/k.labels.txt"),
            "2.000000\t2.400000\tSing\r\n"
            "2.440000\t2.800000\ta\r\n"
            "3.600000\t4.000000\tsong\r\n"
            "4.400000\t4.800000\tGood\r\n"
            "4.840000\t5.600000\tbye\r\n"
            "6.000000\t6.400000\t\r\n");
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  // The console says the track is made, after the SAMI file.
  const std::string made = "  ** Fichier \"smi\" genere";
  std::string console = plain.console;
  ASSERT_NE(console.find(made), std::string::npos) << console;
  console.insert(console.find(made) + made.size(), "\r\n  ** Fichier \"labels\" genere");
  EXPECT_EQ(labelled.console, console);
}

// The track alone, and with every other file ("all").
TEST(LabelTrackE2eTest, TheTrackAloneOrWithAll) {
  WorkFolder folder;
  WriteSongFolder(folder, SwitchSong(), kTemplate);
  const ProgramRun alone = RunSong(folder, {"--format", "labels"});
  EXPECT_EQ(folder.Files("sortie").size(), 1u);
  EXPECT_EQ(folder.Files("sortie").count("k.labels.txt"), 1u);
  EXPECT_NE(alone.console.find("  ** Fichier \"labels\" genere"), std::string::npos)
      << alone.console;
  EXPECT_EQ(alone.console.find("Fichier \"smi\" genere"), std::string::npos) << alone.console;
  const std::string track = folder.Read("sortie/k.labels.txt");
  const ProgramRun all = RunSong(folder, {"-f", "all"});
  EXPECT_NE(all.console.find("  ** Fichier \"smi\" genere\r\n  ** Fichier \"ass\" genere\r\n"
                             "  ** Fichier \"srt\" genere\r\n  ** Fichier \"vtt\" genere\r\n"
                             "  ** Fichier \"labels\" genere\r\n"),
            std::string::npos)
      << all.console;
  std::vector<std::string> names;
  for (const auto& [name, bytes] : folder.Files("sortie")) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"k.ass", "k.labels.txt", "k.smi", "k.srt", "k.vtt"}));
  EXPECT_EQ(folder.Read("sortie/k.labels.txt"), track);
}

TEST(LabelTrackE2eTest, TheSamplesTrack) {
  WorkFolder folder;
  CopySample(folder);
  RunProgramIn(folder, "\r\n", {"--format", "smi,labels", "demo"});
  const std::vector<std::string> lines = SplitLines(folder.Read("sortie/demo.labels.txt"));
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(lines[0], "2.000000\t2.320000\tFr\xC3\xA8");
  EXPECT_EQ(lines[3], "3.200000\t3.520000\tques,");
  EXPECT_EQ(lines[10], "6.400000\t6.720000\tvous ?");
}

// The song read once with its frame list and once with the label track
// that the first run wrote: the same SAMI file.
void ExpectRoundTrip(const WorkFolder& folder, const std::string& name) {
  ASSERT_EQ(RunProgramIn(folder, "\r\n", {"--format", "smi,labels", name}).exitCode, 0);
  const std::string sami = folder.Read("sortie/" + name + ".smi");
  const std::string track = folder.Read("sortie/" + name + ".labels.txt");
  folder.Write("entree/" + name + ".labels.txt", track);
  std::filesystem::remove(folder.At("entree/" + name + ".frm"));
  const ProgramRun run = RunProgramIn(folder, "\r\n", {name});
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_EQ(folder.Read("sortie/" + name + ".smi"), sami);
  // Every text matches its syllable.
  EXPECT_EQ(run.console.find("a le texte"), std::string::npos) << run.console;
}

TEST(LabelTrackE2eTest, RoundTrip) {
  {
    WorkFolder folder;
    CopySample(folder);
    SCOPED_TRACE("sample");
    ExpectRoundTrip(folder, "demo");
  }
  // A Latin-1 caption text: its labels are written in UTF-8 and still match.
  SongSources latin1 = TwoLineSong(1000);
  latin1.captionText = "25\r\n&Fr\xE8&re &Jac\r\n&\xE7" "a &va\r\n";
  for (const SongSources& song :
       {TwoLineSong(1000), TwoLineSong(300), OneLineSong(), SwitchSong(), latin1}) {
    WorkFolder folder;
    WriteSongFolder(folder, song, kTemplate);
    SCOPED_TRACE(song.captionText);
    ExpectRoundTrip(folder, "k");
  }
}

// Random songs: lines of random syllables, frames at random rates with
// pairs that overlap, repeat and go backwards, and spare pairs.
TEST(LabelTrackE2eTest, RoundTripOnRandomSongs) {
  std::mt19937 random(20);
  const char* rates[] = {"25", "29.97", "23.976", "48", "16"};
  for (int song = 0; song < 12; ++song) {
    WorkFolder folder;
    SCOPED_TRACE(WriteRandomSong(folder, random, rates[song % 5]));
    ExpectRoundTrip(folder, "k");
  }
}

// The two-line song's frames in seconds, as a hand-made or Audacity track.
const std::string kTwoLineTrack =
    "\xEF\xBB\xBF" "2,000000\t2,400000\tSing\r\n\\\t120.0\t4000.0\r\n"
    "2.44\t2.8\ta\r\n\r\n3.6\t4\tsong\r\n4.4\t4.8\tGood\r\n4.8399995\t5.6\tbye\r\n";

TEST(LabelTrackE2eTest, ATrackReadAsTheTiming) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  const ProgramRun withFrames = RunSong(folder);
  const std::string sami = folder.Read("sortie/k.smi");

  // Both files: the frame list is read, as without the track.
  folder.Write("entree/k.labels.txt", "1\t2\tnothing\n");
  EXPECT_EQ(RunSong(folder).console, withFrames.console);
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);

  std::filesystem::remove(folder.At("entree/k.frm"));
  folder.Write("entree/k.labels.txt", kTwoLineTrack);
  ProgramRun run = RunSong(folder);
  // Comma decimals, a frequency range line, a blank line, a UTF-8 mark and
  // 4.8399995 s rounded to 4840 ms: the frame list's times.
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  std::string console = withFrames.console;
  console.replace(console.find("nombre de frame"),
                  std::string("nombre de frame par seconde de la video :  2.5000000000E+01").size(),
                  "pas de fichier \".frm\" : les temps sont lus dans \"entree/k.labels.txt\"");
  EXPECT_EQ(run.console, console);

  // A rate given for the question is said unused, and changes nothing else.
  run = RunSong(folder, {"--rate", "29,97"});
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  const std::string from = "\"entree/k.labels.txt\"\r\n";
  console.insert(console.find(from) + from.size(),
                 " ** Attention : --rate 29,97 n'est pas utilise : les temps des labels sont en "
                 "secondes\r\n");
  EXPECT_EQ(run.console, console);
}

// --timing chooses between the frame list and the track when both exist;
// the one it names must exist, the other is not looked for.
TEST(LabelTrackE2eTest, TimingChosenOnTheCommandLine) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  const ProgramRun withFrames = RunSong(folder);
  const std::string sami = folder.Read("sortie/k.smi");
  // A track of other times: the file read shows in the output.
  folder.Write("entree/k.labels.txt", "1\t2\tSing\n3\t4\ta\n5\t6\tsong\n7\t8\tGood\n9\t10\tbye\n");
  EXPECT_EQ(RunSong(folder, {"--timing", "frm"}).console, withFrames.console);
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  const ProgramRun fromLabels = RunSong(folder, {"--timing=labels"});
  EXPECT_NE(fromLabels.console.find("les temps sont lus dans \"entree/k.labels.txt\""),
            std::string::npos) << fromLabels.console;
  EXPECT_NE(folder.Read("sortie/k.smi").find("<SYNC Start=9000MS>"), std::string::npos);

  const struct {
    const char* remove;
    const char* timing;
    const char* console;
    const char* errors;
  } missing[] = {
      {"entree/k.labels.txt", "labels", "Fichier \".labels.txt\" inexistant",
       " ** le fichier \"entree/k.labels.txt\" est introuvable\n"},
      {"entree/k.frm", "frm", "Fichier \".frm\" inexistant",
       " ** le fichier \"entree/k.frm\" est introuvable\n"},
  };
  for (const auto& m : missing) {
    SCOPED_TRACE(m.timing);
    WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
    folder.Write("entree/k.labels.txt", kTwoLineTrack);
    std::filesystem::remove(folder.At(m.remove));
    std::filesystem::remove(folder.At("sortie/k.smi"));
    const ProgramRun run = RunProgramIn(folder, "\r\n", {"--timing", m.timing, "k"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.console.find(m.console), std::string::npos) << run.console;
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1), m.errors);
    EXPECT_FALSE(std::filesystem::exists(folder.At("sortie/k.smi")));
  }
}

// The track written out may not be the track read in: a second name of the
// input at the output's path is refused before anything is written.
TEST(LabelTrackE2eTest, TheTrackOutIsNeverTheTrackIn) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  std::filesystem::remove(folder.At("entree/k.frm"));
  folder.Write("entree/k.labels.txt", kTwoLineTrack);
  std::filesystem::create_hard_link(folder.At("entree/k.labels.txt"),
                                    folder.At("sortie/k.labels.txt"));
  const ProgramRun run = RunProgramIn(folder, "\r\n", {"--format", "smi,labels", "k"});
  EXPECT_EQ(run.exitCode, 1) << run.console;
  EXPECT_NE(run.console.find(" ** Erreur : le fichier de sortie \"sortie/k.labels.txt\" est "
                             "aussi le fichier source \"entree/k.labels.txt\""),
            std::string::npos)
      << run.console;
  EXPECT_EQ(folder.Read("entree/k.labels.txt"), kTwoLineTrack);
  EXPECT_EQ(folder.Files("sortie").size(), 1u);
}

TEST(LabelTrackE2eTest, LabelTextsNeverChangeTheOutput) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  RunSong(folder);
  const std::string sami = folder.Read("sortie/k.smi");
  std::filesystem::remove(folder.At("entree/k.frm"));
  std::string controls;
  // Every control byte but the line ends and NUL, which no text holds (a
  // file with one is stopped).
  for (int b = 1; b < 0x20; ++b) {
    if (b != '\r' && b != '\n') controls += static_cast<char>(b);
  }
  const std::string texts[] = {std::string(100000, 'x'), "b" + controls + "\x7F", "\xFF\xFE\x80", "<i>Sing</i>",
                               "\t\tSing"};
  std::string track;
  const char* times[] = {"2\t2.4", "2.44\t2.8", "3.6\t4", "4.4\t4.8", "4.84\t5.6"};
  for (int i = 0; i < 5; ++i) track += std::string(times[i]) + "\t" + texts[i] + "\n";
  folder.Write("entree/k.labels.txt", track);
  const ProgramRun run = RunSong(folder);
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  // The notices show at most 40 bytes of a text; control bytes are blanks,
  // DEL is escaped.
  EXPECT_NE(run.console.find("a le texte \"" + std::string(40, 'x') + "...\""),
            std::string::npos);
  EXPECT_NE(run.console.find("a le texte \"b" + std::string(29, ' ') + "\\x7F\""),
            std::string::npos)
      << run.console;
  for (const std::string& line : SplitLines(run.console)) EXPECT_LT(line.size(), 200u);
}

// A song of thirteen syllables on two lines, and its times in seconds.
const std::string kShiftSong =
    "25\r\n&Fr\xC3\xA8&re &Jac&ques, |&dor&mez-&vous ?\r\n&Son&nez &les &ma&ti&nes.\r\n";
const char* const kShiftTimes[] = {"2", "2.4", "2.8", "3.2", "4", "4.4", "4.8",
                                   "6", "6.4", "6.8", "7.2", "7.6", "8"};

// The lines after the frame table's success line, up to the colours.
Lines NoticesAfterTable(const ProgramRun& run) {
  const Lines lines = SplitLines(run.console);
  auto at = std::find(lines.begin(), lines.end(),
                      "  ** Le tableau de frame a ete initialise avec succes");
  if (at == lines.end()) return {"no table"};
  auto end = std::find(at, lines.end(), "--- chargement des couleur (color.ini) ---");
  return Lines(at + 1, end);
}

// Texts typed as a singer reads them (no punctuation, any case) are no
// difference; a label missing is named where the shift starts, not as the
// list of every later text, and a typo is still named.
TEST(LabelTrackE2eTest, TextsThatShiftGetNotices) {
  WorkFolder folder;
  SongSources song = TwoLineSong(1000);
  song.captionText = kShiftSong;
  WriteSongFolder(folder, song, kTemplate);
  std::filesystem::remove(folder.At("entree/k.frm"));
  const char* texts[] = {"fr\xC3\xA8", "RE", "jac", "ques", "dor", "mez", "vous",
                         "son", "nez", "les", "ma", "ti", "nes"};
  auto trackWithout = [&](int missing) {
    std::string track;
    for (int k = 0; k < 13; ++k) {
      if (k == missing) continue;
      track += std::string(kShiftTimes[k]) + "\t" + kShiftTimes[k] + "\t" + texts[k] + "\n";
    }
    return track;
  };
  folder.Write("entree/k.labels.txt", trackWithout(-1));
  EXPECT_EQ(NoticesAfterTable(RunSong(folder)), Lines{});

  // "ques" left out: the fourth label times "ques," no more. The texts
  // after it agree again one syllable later; the run then stops for the
  // label the last syllable lacks.
  texts[9] = "lez";
  folder.Write("entree/k.labels.txt", trackWithout(3));
  const ProgramRun run = RunProgramIn(folder, "\r\n", {"k"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(NoticesAfterTable(run),
            (Lines{" ** Attention : decalage a la ligne 4 de \"entree/k.labels.txt\" : il manque 1 "
                   "label(s) a partir de la syllabe \"ques,\" (ligne 2 du fichier \".txt\")",
                   "    chaque syllabe suivante prend le temps d'une syllabe d'avant et s'allume "
                   "trop tot : ajoutez le label oublie, ou retirez le \"&\" en trop",
                   " ** Attention : la ligne 9 de \"entree/k.labels.txt\" a le texte \"lez\"",
                   "    mais la syllabe qu'il minute (ligne 3 du fichier \".txt\") est \"les\"",
                   " ** 1 texte(s) de label different(s) de leur syllabe, sans decalage"}));
}

// The text after a frame list line's two numbers is checked the same way;
// it never changes the output. An '&' missing in "Jacques," is named with
// the two pairs that time it, and a plain typo is still a typo.
TEST(LabelTrackE2eTest, FrameListTextsThatShiftGetNotices) {
  WorkFolder folder;
  SongSources song = TwoLineSong(1000);
  song.captionText = kShiftSong;
  const char* texts[] = {"Fr\xC3\xA8", "re", "Jac", "ques,", "dor", "mez-", "vous ?",
                         "Son", "nez", "les", "ma", "ti", "nes"};
  std::string bare;
  std::string written;
  for (int k = 0; k < 13; ++k) {
    const std::string pair = std::to_string(50 + 10 * k) + " " + std::to_string(55 + 10 * k);
    bare += pair + "\r\n";
    // A number after the pair is a column of the maker's, no syllable.
    written += pair + "  " + (k == 4 ? "4" : texts[k]) + "\r\n";
  }
  song.frameList = bare;
  WriteSongFolder(folder, song, kTemplate);
  const ProgramRun plain = RunSong(folder);
  const std::string sami = folder.Read("sortie/k.smi");
  folder.Write("entree/k.frm", written);
  const ProgramRun checked = RunSong(folder);
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  EXPECT_EQ(NoticesAfterTable(checked), Lines{});

  song.captionText.replace(song.captionText.find("&Jac&ques"), 9, "&Jacques");
  folder.Write("entree/k.txt", song.captionText);
  written.replace(written.rfind("nes"), 3, "nez");
  folder.Write("entree/k.frm", written);
  const ProgramRun shifted = RunSong(folder);
  EXPECT_EQ(NoticesAfterTable(shifted),
            (Lines{" ** Attention : decalage a la ligne 3 de \"entree/k.frm\" : la syllabe "
                   "\"Jacques,\" (ligne 2 du fichier \".txt\") a 2 paires, \"Jac\" \"ques,\"",
                   "    il y manque 1 \"&\" : chaque syllabe suivante prend le temps d'une "
                   "syllabe plus loin et s'allume trop tard",
                   " ** Attention : la ligne 13 de \"entree/k.frm\" a le texte \"nez\"",
                   "    mais la syllabe qu'elle minute (ligne 3 du fichier \".txt\") est \"nes.\"",
                   " ** 1 texte(s) de paire different(s) de leur syllabe, sans decalage"}));
}

// The frame list's notices, with the label track's lines; the output is
// the frame list's.
TEST(LabelTrackE2eTest, BackwardsAndLeftOverLabelsGetNotices) {
  WorkFolder folder;
  SongSources song = TwoLineSong(1000);
  song.frameList = "50 60\r\n61 70\r\n100 90\r\n110 120\r\n121 140\r\n150 160\r\n175 185\r\n";
  WriteSongFolder(folder, song, kTemplate);
  RunSong(folder);
  const std::string sami = folder.Read("sortie/k.smi");
  std::filesystem::remove(folder.At("entree/k.frm"));
  folder.Write("entree/k.labels.txt",
               "2\t2.4\n2.44\t2.8\n4\t3.6\n4.4\t4.8\n4.84\t5.6\n\n6\t6.4\n7\t7.4\n");
  const ProgramRun run = RunSong(folder);
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  const Lines lines = SplitLines(run.console);
  const auto at = std::find(lines.begin(), lines.end(),
                            "pas de fichier \".frm\" : les temps sont lus dans "
                            "\"entree/k.labels.txt\"");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(Lines(at + 1, at + 4),
            (Lines{" ** Attention : le label de la ligne 3 de \"entree/k.labels.txt\" recule :"
                   " sa fin vient avant son debut",
                   " ** Attention : 2 labels en trop dans \"entree/k.labels.txt\", a partir de "
                   "la ligne 7 : il manque peut-etre des & au fichier \".txt\"",
                   "  ** Le tableau de frame a ete initialise avec succes"}));
}

TEST(LabelTrackE2eTest, BadTracksStopAsABadFrameListDoes) {
  struct Case {
    const char* what;
    std::string track;
    int exitCode;
    const char* console;  // a line the console shows
    const char* errors;   // the first line on standard error
  } cases[] = {
      {"too few labels", "2\t2.4\n2.44\t2.8\n3.6\t4\n4.4\t4.8\n", 1,
       " ** Erreur : pas assez d'entrees dans le fichier \"entree/k.labels.txt\"",
       " ** la ligne 3 du fichier \"entree/k.txt\" n'a plus de label : 4 labels pour 5 "
       "marques &"},
      {"a time that is no number", "2\t2.4\n\n2.44\tdeux\n", 106, "Runtime error 106",
       " ** ligne 3 du fichier \"entree/k.labels.txt\" : \"deux\" : il faut un temps en "
       "secondes entre 0 et 2147483.647"},
      {"one field", "2 2.4 Sing\n", 106, "Runtime error 106",
       " ** ligne 1 du fichier \"entree/k.labels.txt\" : \"2 2.4 Sing\" : il faut deux "
       "temps separes par une tabulation"},
      {"a negative time", "-2\t2.4\n", 106, "Runtime error 106",
       " ** ligne 1 du fichier \"entree/k.labels.txt\" : \"-2\" : il faut un temps en "
       "secondes entre 0 et 2147483.647"},
      {"a time past the 32-bit milliseconds", "2\t2147483.6475\n", 106, "Runtime error 106",
       " ** ligne 1 du fichier \"entree/k.labels.txt\" : \"2147483.6475\" : il faut un "
       "temps en secondes entre 0 et 2147483.647"},
      {"UTF-16", std::string("\xFF\xFE" "2\0\t\0" "3\0", 8), 1, "est en UTF-16",
       " ** le fichier \"entree/k.labels.txt\" est en UTF-16, que le programme ne lit pas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
    std::filesystem::remove(folder.At("entree/k.frm"));
    folder.Write("entree/k.labels.txt", c.track);
    const ProgramRun run = RunStopIn(folder, "k\r\n\r\n", "sortie/k.smi");
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.console.find(c.console), std::string::npos) << run.console;
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), c.errors);
  }
}

}  // namespace
