// The .smi files the program writes, read by a real client: FFmpeg. Each
// case runs the built program in a working folder, then feeds the output on
// standard input to ffprobe (the packets: one per SYNC block, at its time)
// and to ffmpeg converting it to ASS (the text of every event). FFmpeg
// recognises the file by its content, which therefore has to begin with
// "<SAMI>". Any warning or error FFmpeg prints about the file fails the case.
//
// The expected blocks are taken from the .smi itself, cut at "<SYNC Start=",
// and turned into what a SAMI reader should show: tags dropped, runs of
// white space (line ends included) made one blank and trimmed at both ends,
// "<br>" a row break "\N", "<font color=#RRGGBB>" the ASS colour
// "{\c&HBBGGRR&}" and "</font>" the reset "{\c}". The placeholder "\n " is
// text to SAMI and stays "\n" in ASS, where it is a soft break that renders
// as a blank: the row stays empty.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/tool_run.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kColourMarker = '\xA7';

// --- What the .smi says --------------------------------------------------

struct Block {
  long time = 0;
  std::size_t order = 0;  // position in the file
  std::string text;       // as ASS event text
};

std::string ToLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// "#RRGGBB" as the ASS colour value BBGGRR.
std::string AssColour(std::string_view rgb) {
  if (rgb.size() != 6) return "?" + std::string(rgb);
  std::string bgr;
  bgr += rgb.substr(4, 2);
  bgr += rgb.substr(2, 2);
  bgr += rgb.substr(0, 2);
  for (char& c : bgr) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return bgr;
}

// The display text of one block: the part after its paragraph tag, with the
// mark-up a SAMI reader interprets.
std::string DisplayText(std::string_view block) {
  std::string lower = ToLower(block);
  std::size_t paragraph = lower.find("<p");
  if (paragraph == std::string::npos) return "";
  std::size_t pos = lower.find('>', paragraph);
  if (pos == std::string::npos) return "";
  ++pos;
  std::string text;
  bool pendingBlank = false;
  auto put = [&](std::string_view piece) {
    if (pendingBlank && !text.empty()) text += ' ';
    pendingBlank = false;
    text += piece;
  };
  while (pos < block.size()) {
    char c = block[pos];
    if (IsBlank(c)) {
      pendingBlank = true;
      ++pos;
      continue;
    }
    if (c == '<') {
      std::size_t close = block.find('>', pos);
      if (close == std::string::npos) close = block.size() - 1;
      std::string tag = lower.substr(pos, close + 1 - pos);
      if (tag.rfind("<br", 0) == 0) {
        put("\\N");
      } else if (tag.rfind("<font color=#", 0) == 0) {
        put("{\\c&H" + AssColour(block.substr(pos + 13, close - pos - 13)) + "&}");
      } else if (tag == "</font>") {
        put("{\\c}");
      } else {
        put(block.substr(pos, close + 1 - pos));
      }
      pos = close + 1;
      continue;
    }
    put(block.substr(pos, 1));
    ++pos;
  }
  return text;
}

// Every SYNC block of the file, in file order. The text before the first
// block is the head; the last block ends at the closing "</body>".
std::vector<Block> ParseBlocks(const std::string& smi) {
  static constexpr std::string_view kSync = "<SYNC Start=";
  std::string lower = ToLower(smi);
  std::size_t bodyEnd = lower.rfind("</body>");
  if (bodyEnd == std::string::npos) bodyEnd = smi.size();
  std::vector<Block> blocks;
  std::size_t at = smi.find(kSync);
  while (at != std::string::npos && at < bodyEnd) {
    std::size_t next = smi.find(kSync, at + kSync.size());
    std::size_t end = std::min(next == std::string::npos ? smi.size() : next, bodyEnd);
    std::string_view block = std::string_view(smi).substr(at, end - at);
    Block parsed;
    parsed.time = std::strtol(smi.c_str() + at + kSync.size(), nullptr, 10);
    parsed.order = blocks.size();
    parsed.text = DisplayText(block);
    blocks.push_back(parsed);
    at = next;
  }
  return blocks;
}

// --- What FFmpeg reads ---------------------------------------------------

struct Packet {
  long pts = 0;
  long duration = 0;  // 0 where ffprobe shows N/A
};

long FieldValue(const std::string& line, const std::string& key) {
  std::size_t at = line.find(key + "=");
  if (at == std::string::npos) return -999999;
  const char* value = line.c_str() + at + key.size() + 1;
  if (std::string_view(value).rfind("N/A", 0) == 0) return 0;
  return std::strtol(value, nullptr, 10);
}

struct AssEvent {
  long startCs = 0;  // ASS times are in hundredths of a second
  std::string text;
};

long AssTime(std::string_view time) {
  int h = 0, m = 0, s = 0, cs = 0;
  if (std::sscanf(std::string(time).c_str(), "%d:%d:%d.%d", &h, &m, &s, &cs) != 4) return -1;
  return ((h * 60L + m) * 60L + s) * 100L + cs;
}

// FFmpeg writes colour values without leading zeros ("&HFF&" for 0000FF);
// written out to six digits they compare with the file's values.
std::string WidenColours(const std::string& text) {
  std::string wide;
  std::size_t pos = 0;
  while (true) {
    std::size_t at = text.find("\\c&H", pos);
    if (at == std::string::npos) break;
    std::size_t digits = at + 4;
    std::size_t end = text.find('&', digits);
    if (end == std::string::npos) break;
    std::string value = text.substr(digits, end - digits);
    wide += text.substr(pos, digits - pos);
    if (value.size() < 6) wide += std::string(6 - value.size(), '0');
    wide += value;
    pos = end;
  }
  return wide + text.substr(pos);
}

std::vector<AssEvent> ParseAss(const std::string& ass) {
  std::vector<AssEvent> events;
  std::istringstream lines(ass);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Dialogue: ", 0) != 0) continue;
    // Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
    std::vector<std::size_t> commas;
    for (std::size_t i = 0; i < line.size() && commas.size() < 9; ++i) {
      if (line[i] == ',') commas.push_back(i);
    }
    if (commas.size() < 9) {
      events.push_back({-1, line});
      continue;
    }
    AssEvent event;
    event.startCs = AssTime(std::string_view(line).substr(commas[0] + 1, commas[1] - commas[0] - 1));
    event.text = WidenColours(line.substr(commas[8] + 1));
    events.push_back(event);
  }
  return events;
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ffprobe_ = FindOnPath("ffprobe");
    ffmpeg_ = FindOnPath("ffmpeg");
    ASSERT_FALSE(ffprobe_.empty() || ffmpeg_.empty())
        << "ffprobe/ffmpeg not found on PATH. These tests read the program's "
           "output with FFmpeg: install it (Debian: apt-get install ffmpeg; "
           "scripts/run-tests does this).";
  }

  // Runs the program in the folder with the base name typed, and returns
  // sortie/<name>.smi.
  static std::string Produce(const WorkFolder& folder, const std::string& name) {
    ProgramRun run = RunProgramIn(folder, name + "\r\n\r\n");
    EXPECT_EQ(run.exitCode, 0) << run.console;
    return folder.Read("sortie/" + name + ".smi");
  }

  // Everything FFmpeg must agree on for one output file.
  void ExpectPlayerReads(const WorkFolder& folder, const std::string& smi) {
    ASSERT_EQ(smi.rfind("<SAMI>", 0), 0u) << "FFmpeg detects SAMI only by a leading <SAMI>";
    std::vector<Block> blocks = ParseBlocks(smi);
    ASSERT_FALSE(blocks.empty());
    for (const Block& block : blocks) EXPECT_GE(block.time, 0);
    // FFmpeg orders events by time, blocks of equal time by file position.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block& a, const Block& b) { return a.time < b.time; });

    std::string input = folder.At(".player.smi");
    folder.Write(".player.smi", smi);

    ToolRun probe = RunTool(folder, ffprobe_,
                            {"-v", "warning", "-show_entries",
                             "format=format_name:packet=pts,duration", "-of",
                             "compact", "-i", "pipe:0"},
                            input);
    EXPECT_EQ(probe.exitCode, 0);
    EXPECT_EQ(probe.err, "") << "ffprobe complained about the file";
    std::vector<Packet> packets;
    std::string formatName;
    std::istringstream lines(probe.out);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("packet|", 0) == 0) {
        packets.push_back({FieldValue(line, "pts"), FieldValue(line, "duration")});
      } else if (line.rfind("format|format_name=", 0) == 0) {
        formatName = line.substr(19);
      }
    }
    EXPECT_EQ(formatName, "sami");
    ASSERT_EQ(packets.size(), blocks.size()) << probe.out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(packets[i].pts, blocks[i].time) << "event " << i;
      // Each block shows until the next replaces it; the last one stays.
      if (i + 1 < blocks.size()) {
        EXPECT_EQ(packets[i].duration, blocks[i + 1].time - blocks[i].time) << "event " << i;
      }
    }

    ToolRun convert = RunTool(folder, ffmpeg_,
                              {"-hide_banner", "-nostats", "-v", "warning", "-i",
                               "pipe:0", "-f", "ass", "-"},
                              input);
    EXPECT_EQ(convert.exitCode, 0);
    EXPECT_EQ(convert.err, "") << "ffmpeg complained about the file";
    lastAss_ = convert.out;
    std::vector<AssEvent> events = ParseAss(convert.out);
    ASSERT_EQ(events.size(), blocks.size()) << convert.out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      // ASS keeps hundredths: the event starts at the block's time rounded.
      EXPECT_LE(std::labs(events[i].startCs * 10 - blocks[i].time), 5)
          << "event " << i << " at " << blocks[i].time;
      EXPECT_EQ(events[i].text, blocks[i].text)
          << "event " << i << " at " << blocks[i].time;
    }
  }

  std::string ffprobe_;
  std::string ffmpeg_;
  std::string lastAss_;  // the ASS that ExpectPlayerReads converted last
};

// --- The cases -----------------------------------------------------------

constexpr char kTemplate[] =
    "<SAMI>\r\n<HEAD>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\n"
    ".KRCC { Name: Karaoke; lang: fr-FR; SAMIType: CC; }\r\n-->\r\n"
    "</STYLE>\r\n</HEAD>\r\n<BODY>\r\n";

std::string ColourIni(int leadIn, int pauseThreshold) {
  return std::to_string(leadIn) + "\r\n" + std::to_string(pauseThreshold) +
         "\r\nc1\r\nFFFFFF\r\nFF0000\r\n0000FF\r\n"
         "c2\r\nC0C0C0\r\n00FF80\r\n123456\r\nEnd\r\n";
}

using Sources = SongSources;

std::string ProduceFrom(const WorkFolder& folder, const Sources& sources) {
  WriteSongFolder(folder, sources, kTemplate);
  ProgramRun run = RunProgramIn(folder, "k\r\n\r\n");
  EXPECT_EQ(run.exitCode, 0) << run.console;
  return folder.Read("sortie/k.smi");
}

TEST_F(PlayerTest, Sample) {
  WorkFolder folder;
  CopySample(folder);
  std::string smi = Produce(folder, "demo");
  ExpectPlayerReads(folder, smi);
  // The sample's intro block is a SYNC block of its own, at 0.
  EXPECT_NE(smi.find("<SYNC Start=0><P Class=KRCC>Fr\xC3\xA8re Jacques"), std::string::npos);
  // The sample is UTF-8 with the UTF-8 colour marker: no byte of a marker
  // reaches the output, and FFmpeg keeps every accent, "\xC3\xA7" among them.
  EXPECT_EQ(smi.find("\xC2\xA7"), std::string::npos);
  for (const char* word : {"Fr\xC3\xA8re Jacques", "\xC3\x87" "a sonne",
                           "le gar\xC3\xA7on s'\xC3\xA9veille"}) {
    EXPECT_NE(lastAss_.find(word), std::string::npos) << word;
  }
}

struct PlayerCase {
  const char* name;
  Sources sources;
  std::vector<std::string> mustContain;  // bytes of the .smi the case is about
};

std::vector<PlayerCase> Cases() {
  const std::string persistent = std::string(1, kColourMarker) + "+c2" + kColourMarker;
  const std::string local = std::string(1, kColourMarker) + "c1" + kColourMarker;
  return {
      // The two-line song: with leadIn 1000 the second line is previewed in
      // the lower row and the rows alternate; with leadIn 300 a gap brings
      // a clear and a show block.
      {"TwoLineSongRowsAlternate", TwoLineSong(1000),
       {"<br><font color=#FFFFFF>Goodbye</font>"}},
      {"TwoLineSongGapClears", TwoLineSong(300),
       {"<SYNC Start=4001MS><P Class=KRCC>\\n \r\n\r\n"
        "<SYNC Start=4101MS><P Class=KRCC><font color=#FFFFFF>Goodbye</font>"}},
      // A persistent switch in the first line colours every later block,
      // the second line's included; a local switch back to c1 holds only
      // inside its own rendering.
      {"PersistentColourSwitch",
       {"1000\r\n&Bon&jour " + persistent + "&tous\r\n&en" + local + "&co&re\r\n",
        "100 200\r\n300 400\r\n500 600\r\n700 800\r\n900 1000\r\n1100 1200\r\n",
        ColourIni(300, 1000)},
       {"<font color=#123456>Bon</font>"}},
      // Intro lines at the start and before a line that follows a gap. An
      // intro text without a SYNC tag of its own joins the block before
      // it: at a gap the clear block, at the start the head.
      {"IntroBlocks",
       {"1000\r\n<intro>\r\n&a&b\r\n<intro>\r\n&c\r\n",
        "100 200\r\n300 400\r\n2000 2100\r\n", ColourIni(100, 1000),
        "Instrumental\r\n\t(refrain)\r\n"},
       {"<SYNC Start=401MS><P Class=KRCC>\\n \r\n\r\n\r\n\r\nInstrumental\r\n(refrain)\r\n"}},
      // leadIn 0 and a gap after a pause block: the pause block at 400, the
      // clear block 1 ms later, then the singing block at 2000 shows the
      // next line (no show block one millisecond after it).
      {"GapWithPauseAndNoShowAfterSinging",
       {"1000\r\n&one &two\r\n&three\r\n", "100 200\r\n300 400\r\n2000 2100\r\n",
        ColourIni(0, 50)},
       {"<SYNC Start=400MS>",
        "<SYNC Start=401MS><P Class=KRCC>\\n \r\n\r\n<SYNC Start=2000MS>"}},
      // An empty caption line, a split line and one left-over entry: empty
      // rows, empty font runs and the spare-entry block.
      {"EmptyLineSplitAndSpareEntry",
       {"1000\r\n&a|\r\n  &x  &y  \r\n", "100 200\r\n300 400\r\n500 600\r\n700 800\r\n",
        ColourIni(100, 1000)},
       {"<SYNC Start=800MS>"}},
  };
}

TEST_F(PlayerTest, EveryBlockReadAtItsTimeWithItsText) {
  for (const PlayerCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    WorkFolder folder;
    std::string smi = ProduceFrom(folder, c.sources);
    for (const std::string& piece : c.mustContain) {
      EXPECT_NE(smi.find(piece), std::string::npos) << piece << "\n" << smi;
    }
    ExpectPlayerReads(folder, smi);
  }
}

}  // namespace
