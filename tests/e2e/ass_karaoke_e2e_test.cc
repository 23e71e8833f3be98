// The \kf karaoke (--format ass-k) through the built program, and the round
// trip: the program's own NAME.k.ass read back as entree/NAME.ass gives the
// same SAMI file, its times within 10 ms when they are no whole number of
// centiseconds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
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

// The SAMI file with every SYNC time taken out, and the times.
std::string WithoutTimes(const std::string& sami, std::vector<long>& times) {
  static const std::regex kSync("<SYNC Start=(\\d+)MS>");
  times.clear();
  for (auto it = std::sregex_iterator(sami.begin(), sami.end(), kSync);
       it != std::sregex_iterator(); ++it) {
    times.push_back(std::stol((*it)[1]));
  }
  return std::regex_replace(sami, kSync, "<SYNC>");
}

// Writes NAME.k.ass beside the SAMI file, reads it back as the timing and
// compares the two SAMI files: the same bytes, or with whole is false the
// same but for times within 10 ms.
void ExpectRoundTrip(const WorkFolder& folder, const std::string& name, bool whole) {
  const ProgramRun first = RunProgramIn(folder, "\r\n", {"--format", "smi,ass-k", name});
  ASSERT_EQ(first.exitCode, 0) << first.console;
  const std::string sami = folder.Read("sortie/" + name + ".smi");
  folder.Write("entree/" + name + ".ass", folder.Read("sortie/" + name + ".k.ass"));
  std::filesystem::remove(folder.At("entree/" + name + ".frm"));
  const ProgramRun run = RunProgramIn(folder, "\r\n", {name});
  ASSERT_EQ(run.exitCode, 0) << run.console;
  // Every syllable's text is the caption text's; the events come in order,
  // and none overlaps another of its row.
  EXPECT_EQ(run.console.find("a la syllabe"), std::string::npos) << run.console;
  EXPECT_EQ(run.console.find("commence avant"), std::string::npos) << run.console;
  const std::string back = folder.Read("sortie/" + name + ".smi");
  if (whole) {
    EXPECT_EQ(back, sami);
    return;
  }
  std::vector<long> times;
  std::vector<long> backTimes;
  EXPECT_EQ(WithoutTimes(back, backTimes), WithoutTimes(sami, times));
  ASSERT_EQ(backTimes.size(), times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_LE(std::labs(backTimes[i] - times[i]), 10) << "block " << i << ": " << times[i];
  }
}

TEST(AssKaraokeE2eTest, RoundTrip) {
  {
    WorkFolder folder;
    CopySample(folder);
    SCOPED_TRACE("sample");
    ExpectRoundTrip(folder, "demo", true);
  }
  SongSources latin1 = TwoLineSong(1000);
  latin1.captionText = "25\r\n  &Fr\xE8&re {&Jac}\r\n&\xE7" "a &\\va\r\n";
  SongSources switches = {kSwitchSong,
                          "50 60\r\n61 70\r\n90 100\r\n110 120\r\n121 140\r\n150 160\r\n",
                          kSwitchColours};
  // A syllable with no text, a line before the first mark, a last line with
  // none and its spare pair.
  SongSources edges = TwoLineSong(300);
  edges.captionText = "25\r\n&Sing &&song\r\nOh &Good&bye\r\nThe end\r\n";
  edges.frameList += "150 160\r\n";
  for (const SongSources& song : {TwoLineSong(1000), TwoLineSong(300), OneLineSong(), switches,
                                  latin1, edges}) {
    WorkFolder folder;
    WriteSongFolder(folder, song, kTemplate);
    SCOPED_TRACE(song.captionText);
    ExpectRoundTrip(folder, "k", true);
  }
}

// Random songs: lines of random syllables, frames that overlap, repeat and
// go backwards, spare pairs; at rates whose times are whole centiseconds
// (the same SAMI file) and at rates whose times are not (within 10 ms).
TEST(AssKaraokeE2eTest, RoundTripOnRandomSongs) {
  std::mt19937 random(26);
  const char* rates[] = {"25", "50", "100", "29.97", "23.976", "48"};
  for (int song = 0; song < 12; ++song) {
    WorkFolder folder;
    SCOPED_TRACE(WriteRandomSong(folder, random, rates[song % 6]));
    ExpectRoundTrip(folder, "k", song % 6 < 3);
  }
}

}  // namespace
