// The formats through the built program: every file of --format all made
// from the same screens, each read by FFmpeg without a warning; the bad
// values of the two options; and a stop that leaves every previous output.

#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tool_run.h"
#include "support/work_folder.h"

namespace {

const std::vector<std::string> kNewFormats = {"ass", "srt", "vtt"};

class FormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ffprobe_ = FindOnPath("ffprobe");
    ffmpeg_ = FindOnPath("ffmpeg");
    ASSERT_FALSE(ffprobe_.empty() || ffmpeg_.empty())
        << "ffprobe/ffmpeg not found on PATH (Debian: apt-get install ffmpeg; "
           "scripts/run-tests does this).";
  }

  // The song "k" in a fresh folder, run with the arguments.
  ProgramRun RunSong(const SongSources& song, const std::vector<std::string>& arguments,
                     std::string_view templateBytes = "<SAMI>\r\n<BODY>\r\n") {
    WriteSongFolder(folder_, song, templateBytes);
    return RunProgramIn(folder_, "k\r\n\r\n", arguments);
  }

  // FFmpeg reads the file without a word on its standard error, and finds
  // the events the file holds: returns their start times in milliseconds.
  std::vector<long> ExpectFfmpegReads(const std::string& relative) {
    const std::string path = folder_.At(relative);
    ToolRun probe = RunTool(folder_, ffprobe_,
                            {"-v", "warning", "-show_entries", "packet=pts", "-of",
                             "csv=p=0", "-i", path},
                            "/dev/null");
    EXPECT_EQ(probe.exitCode, 0) << relative;
    EXPECT_EQ(probe.err, "") << relative;
    ToolRun convert = RunTool(folder_, ffmpeg_,
                              {"-v", "warning", "-i", path, "-f", "ass", "-"},
                              "/dev/null");
    EXPECT_EQ(convert.exitCode, 0) << relative;
    EXPECT_EQ(convert.err, "") << relative;
    std::vector<long> starts;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) starts.push_back(std::stol(line));
    }
    return starts;
  }

  WorkFolder folder_;
  std::string ffprobe_;
  std::string ffmpeg_;
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// The times of the SAMI blocks that show a row, in the file's order.
std::vector<long> ShownSamiTimes(const std::string& smi) {
  std::vector<long> times;
  static const std::regex kBlock("<SYNC Start=(\\d+)(MS)?><P Class=KRCC>([^<]*<br>)?([^\r]*)");
  for (auto it = std::sregex_iterator(smi.begin(), smi.end(), kBlock);
       it != std::sregex_iterator(); ++it) {
    std::string head = (*it)[3];
    std::string rest = (*it)[4];
    const bool upperShown = head.find("<font") != std::string::npos;
    const bool restShown = rest.find("<font") != std::string::npos;
    if (upperShown || restShown || (*it)[2].length() == 0) times.push_back(std::stol((*it)[1]));
  }
  return times;
}

// The sample, with its intro, its colour switches and its accents, in every
// format: the SAMI file is the one a run without --format writes, and every
// other file shows a screen wherever the SAMI file shows a block.
TEST_F(FormatsTest, SampleInEveryFormat) {
  CopySample(folder_);
  ProgramRun plain = RunProgramIn(folder_, "demo\r\n\r\n");
  ASSERT_EQ(plain.exitCode, 0) << plain.console;
  const std::string smi = folder_.Read("sortie/demo.smi");

  ProgramRun all = RunProgramIn(folder_, "demo\r\n\r\n", {"--format", "all"});
  ASSERT_EQ(all.exitCode, 0) << all.console;
  EXPECT_EQ(folder_.Read("sortie/demo.smi"), smi);
  EXPECT_NE(all.console.find("  ** Fichier \"smi\" genere\r\n  ** Fichier \"ass\" genere\r\n"
                             "  ** Fichier \"srt\" genere\r\n  ** Fichier \"vtt\" genere\r\n"),
            std::string::npos);

  const std::vector<long> samiTimes = ShownSamiTimes(smi);
  const std::string srt = folder_.Read("sortie/demo.srt");
  const std::vector<long> srtStarts = ExpectFfmpegReads("sortie/demo.srt");
  EXPECT_EQ(srtStarts, samiTimes);
  EXPECT_EQ(srtStarts.size(), Count(srt, " --> "));
  const std::string ass = folder_.Read("sortie/demo.ass");
  EXPECT_EQ(ExpectFfmpegReads("sortie/demo.ass").size(), Count(ass, "\nDialogue: "));
  EXPECT_NE(ass.find("Title: Fr\xC3\xA8re Jacques\r\n"), std::string::npos);
  EXPECT_NE(ass.find("Style: Lower,Arial,27,"), std::string::npos);
  const std::string vtt = folder_.Read("sortie/demo.vtt");
  EXPECT_EQ(ExpectFfmpegReads("sortie/demo.vtt").size(), Count(vtt, " --> "));
  // The intro block is a screen of its own; the colour switches' colours.
  EXPECT_EQ(srt.rfind("1\r\n00:00:00,000 --> 00:00:01,500\r\nFr\xC3\xA8re Jacques\r\n"
                      "(chanson traditionnelle)\r\n\r\n", 0),
            0u);
  EXPECT_NE(vtt.find("<c.cFF4040>"), std::string::npos);
  EXPECT_NE(ass.find("{\\c&H4040FF&}"), std::string::npos);
}

TEST_F(FormatsTest, TwoLineSongWithAGapAndAnEnd) {
  ProgramRun run = RunSong(TwoLineSong(300), {"-f", "srt,smi", "--clear-after", "250"});
  ASSERT_EQ(run.exitCode, 0) << run.console;
  EXPECT_FALSE(folder_.Exists("sortie/k.ass"));
  const std::string smi = folder_.Read("sortie/k.smi");
  // The end: one more block in the form of the clear block.
  EXPECT_NE(smi.find("<SYNC Start=5600MS>"), std::string::npos);
  EXPECT_NE(smi.find("<SYNC Start=5850MS><P Class=KRCC>\\n \r\n\r\n\r\n</body></sami>\r\n"),
            std::string::npos)
      << smi;
  const std::string srt = folder_.Read("sortie/k.srt");
  EXPECT_NE(srt.find("5\r\n00:00:03,600 --> 00:00:04,001\r\n"), std::string::npos) << srt;
  EXPECT_NE(srt.find("6\r\n00:00:04,101 --> 00:00:04,400\r\n"
                     "<font color=\"#FFFFFF\">Goodbye</font>\r\n\xC2\xA0\r\n"),
            std::string::npos)
      << srt;
  EXPECT_NE(srt.find("9\r\n00:00:05,600 --> 00:00:05,850\r\n"), std::string::npos) << srt;
  EXPECT_EQ(Count(srt, " --> "), 9u);
  ExpectFfmpegReads("sortie/k.srt");
}

// Mark-up, every reserved character, leading blanks and a Latin-1 text:
// no file a player rejects, every character in UTF-8.
TEST_F(FormatsTest, MarkupReservedCharactersAndLatin1) {
  SongSources song = TwoLineSong(1000);
  song.captionText = "25\r\n  <i>&{\xE9}&\\</i> <u>&<x> < </b>\r\n&<b>F\xEAte&bye\r\n";
  ProgramRun run = RunSong(song, {"--format=ass,srt,vtt"});
  ASSERT_EQ(run.exitCode, 0) << run.console;
  EXPECT_FALSE(folder_.Exists("sortie/k.smi"));
  EXPECT_NE(run.console.find(" ** Attention : balise \"<x>\" laissee hors des fichiers "
                             "\"ass\", \"srt\", \"vtt\"\r\n"),
            std::string::npos)
      << run.console;
  for (const std::string& format : kNewFormats) {
    SCOPED_TRACE(format);
    ExpectFfmpegReads("sortie/k." + format);
    EXPECT_NE(folder_.Read("sortie/k." + format).find("F\xC3\xAAte"), std::string::npos);
  }
  const std::string srt = folder_.Read("sortie/k.srt");
  EXPECT_NE(srt.find("<font color=\"#FFFFFF\">\xC2\xA0\xC2\xA0<i>\\{\xE2\x81\xA0\xC3\xA9\\}\\"
                     "\xE2\x81\xA0</i> <u> <\xE2\x81\xA0 </u></font>\r\n"),
            std::string::npos)
      << srt;
  EXPECT_NE(folder_.Read("sortie/k.ass").find("{\\c&HFFFFFF&}\\h\\h{\\i1}\\{\xC3\xA9\\}\\"),
            std::string::npos);
}

// The \kf karaoke: named alone it is the only file; "all" leaves it out.
// FFmpeg reads it without a warning; the intro's screens, the clear at the
// end and the reserved characters are in it as in the screens' ASS.
TEST_F(FormatsTest, TheKaraokeForm) {
  CopySample(folder_);
  ProgramRun all = RunProgramIn(folder_, "demo\r\n\r\n", {"--format", "all"});
  ASSERT_EQ(all.exitCode, 0) << all.console;
  EXPECT_FALSE(folder_.Exists("sortie/demo.k.ass"));
  ProgramRun run = RunProgramIn(folder_, "demo\r\n\r\n",
                                {"--format", "ass-k", "--clear-after", "2000"});
  ASSERT_EQ(run.exitCode, 0) << run.console;
  EXPECT_NE(run.console.find("\r\n  ** Fichier \"ass-k\" genere\r\n"), std::string::npos)
      << run.console;
  const std::string ass = folder_.Read("sortie/demo.k.ass");
  // Two intro rows, then one event per caption line on its row.
  EXPECT_EQ(ExpectFfmpegReads("sortie/demo.k.ass").size(), 2u + 10u);
  EXPECT_EQ(Count(ass, "\nDialogue: "), 12u);
  EXPECT_EQ(ass.rfind("\xEF\xBB\xBF[Script Info]\r\nTitle: Fr\xC3\xA8re Jacques\r\n", 0), 0u);
  EXPECT_NE(ass.find("Dialogue: 0,0:00:00.00,0:00:01.50,Lower,,0,0,0,,{\\1c\\2c}(chanson "
                     "traditionnelle)\r\n"),
            std::string::npos)
      << ass;
  // The last line ends 2 s after its last syllable (23.92 s), on the lower
  // row, pinned by its top.
  EXPECT_NE(ass.find("Dialogue: 0,0:00:22.20,0:00:25.92,Lower,,0,0,0,,{\\k60}{\\kf32"),
            std::string::npos)
      << ass;
  EXPECT_NE(ass.find("\r\nStyle: Lower,Arial,27,"), std::string::npos);

  SongSources song = TwoLineSong(1000);
  song.captionText = "25\r\n  <i>&{\xE9}&\\</i> <u>&<x> < </b>\r\n&<b>F\xEAte&bye\r\n";
  run = RunSong(song, {"--format=ass-k"});
  ASSERT_EQ(run.exitCode, 0) << run.console;
  EXPECT_NE(run.console.find(" ** Attention : balise \"<x>\" laissee hors des fichiers "
                             "\"ass-k\"\r\n"),
            std::string::npos)
      << run.console;
  ExpectFfmpegReads("sortie/k.k.ass");
  EXPECT_NE(folder_.Read("sortie/k.k.ass")
                .find("{\\1c&HFFFFFF&\\2c&HFFFFFF&\\t(1000,1000,\\1c&HFF0000&)}\\h\\h"
                      "{\\1c&HFFFFFF&\\2c&HFFFFFF&\\t(1000,1000,\\1c&HFF0000&)\\i1}{\\k100}"
                      "{\\kf40\\1c&H0000FF&\\2c&HFFFFFF&\\t(1400,1400,\\1c&HFF0000&)}"
                      "\\{\xC3\xA9\\}"),
            std::string::npos)
      << folder_.Read("sortie/k.k.ass");
}

// --resolution reaches the ASS file, and only it.
TEST_F(FormatsTest, ResolutionLaysOutTheAssFile) {
  ProgramRun run = RunSong(TwoLineSong(1000), {"--format=ass,srt", "--resolution", "1920x1080"});
  ASSERT_EQ(run.exitCode, 0) << run.console;
  EXPECT_NE(folder_.Read("sortie/k.ass").find("PlayResX: 1920\r\nPlayResY: 1080\r\n"),
            std::string::npos);
  EXPECT_EQ(folder_.Read("sortie/k.srt").find("1920"), std::string::npos);
}

TEST_F(FormatsTest, BadValuesAreRefused) {
  struct BadCase {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::string kResolution =
      "--resolution takes the video's width and height in pixels, from 1 to 16384, such as "
      "1280x720: ";
  const BadCase cases[] = {
      {{"--format", "xyz"}, "unknown format 'xyz': smi, ass, srt, vtt, ass-k, labels, html or all"},
      {{"-f", "smi,SRT"}, "unknown format 'SRT': smi, ass, srt, vtt, ass-k, labels, html or all"},
      {{"--format="}, "empty format list: give one of smi, ass, srt, vtt, ass-k, labels, html or all"},
      {{"--format", "smi,"}, "empty name in the format list 'smi,'"},
      {{"--format"}, "option '--format' needs a value"},
      {{"--clear-after", "-1"},
       "--clear-after takes a whole number of milliseconds from 0 to 86400000: '-1'"},
      {{"--clear-after=1.5"},
       "--clear-after takes a whole number of milliseconds from 0 to 86400000: '1.5'"},
      {{"--clear-after", "86400001"},
       "--clear-after takes a whole number of milliseconds from 0 to 86400000: '86400001'"},
      {{"--clear-after", ""},
       "--clear-after takes a whole number of milliseconds from 0 to 86400000: ''"},
      {{"--resolution", "1280"},
       kResolution + "'1280'"},
      {{"--resolution=1280x"},
       kResolution + "'1280x'"},
      {{"--resolution", "0x720"},
       kResolution + "'0x720'"},
      {{"--resolution", "16385x720"},
       kResolution + "'16385x720'"},
      {{"--resolution", "1280x-720"},
       kResolution + "'1280x-720'"},
      {{"--resolution"}, "option '--resolution' needs a value"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.error);
    ProgramRun run = RunProgramIn(folder_, "", c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), "vornakelthimbrule: " + c.error);
  }
}

// An unknown colour stops the run after every file was begun: all four
// previous outputs stay as they were, and no temporary file is left.
TEST_F(FormatsTest, StopLeavesEveryPreviousOutput) {
  SongSources song = TwoLineSong(1000);
  song.captionText = "25\r\n&Sing &a &song\r\n&Good\xA7nocolour\xA7&bye\r\n";
  WriteSongFolder(folder_, song, "<SAMI>\r\n<BODY>\r\n");
  for (const char* extension : {"smi", "ass", "srt", "vtt"}) {
    folder_.Write(std::string("sortie/k.") + extension, std::string("previous ") + extension);
  }
  const auto before = folder_.Files("sortie");
  ProgramRun run = RunProgramIn(folder_, "k\r\n\r\n", {"--format", "all"});
  EXPECT_EQ(run.exitCode, 1) << run.console;
  EXPECT_EQ(folder_.Files("sortie"), before);
}

}  // namespace
