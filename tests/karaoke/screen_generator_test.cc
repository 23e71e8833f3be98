/*
 * Runs GenerateScreens on songs held in memory and compares what it hands over with expected
 * strings. CutLines turns a case's text into caption lines, RunSong joins them with the times and
 * settings, and the recording sink writes one string per call, so a whole song is compared as one
 * vector. Generate adds the check that the song ended without a fault; the fault cases call
 * RunSong directly. The order of the strings is the order of the calls, which matters for intro
 * points, as they carry no time.
 */
#include "karaoke/screen_generator.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records what the generator hands over, one line per screen:
//   time kind upper / lower
// kind: O opening, S syllable, L last line, C clear, H show; a row is "-"
// when empty, else its runs as colour{text}. An intro point is "intro".
class RecordingSink : public ScreenSink {
 public:
  void Start(const ColourTable& table) override { started = table != nullptr; }
  void ShowScreen(const Screen& screen) override {
    // The numeric value of the kind is the index, so the letters must stay in the order of its
    // enumerators. A further kind needs its letter here too, or the index reaches the terminating
    // zero.
    static constexpr char kKinds[] = "OSLCH";
    lines.push_back(std::to_string(screen.time) + " " +
                    kKinds[static_cast<int>(screen.kind)] + " " +
                    RowText(screen.upper) + " / " + RowText(screen.lower));
  }
  // What the cases check is the place of this call among the screens, such as between "1101 C" and
  // "4901 H".
  void ReachIntroPoint() override { lines.push_back("intro"); }

  // A run without text still leaves its braces: b{}r{Sing }w{a song} has nothing sung yet,
  // b{Goodbye}w{} nothing left to sing. The expected strings thus fix how a row is split into
  // runs, not just its visible text.
  static std::string RowText(const RunRow* row) {
    if (row == nullptr) return "-";
    std::string text;
    for (std::size_t r = 0; r < row->runs.size(); ++r) {
      text += row->runs[r].colour.str() + "{" + std::string(row->RunText(r)) + "}";
    }
    return text;
  }

  bool started = false;
  std::vector<std::string> lines;
};

// Records the progress as the console shows it: "& =" and the count, a
// '+' per syllable, a line end.
class RecordingProgress : public KaraokeProgress {
 public:
  void StartLine(std::int16_t markCount) override {
    text += "& = " + std::to_string(markCount) + " : ";
  }
  void SyllableDone() override { text += "+"; }
  void EndLine() override { text += "\n"; }

  std::string text;
};

// c1 is w(hite) before it is sung, r(ed) while and b(lue) once sung; c2 the
// same in capitals. The table holds the last defined first.
struct TwoColours {
  // The object points into itself through table and c2.next, so it has to stay where it was built:
  // the pointers in a copy would still lead to the original's entries.
  TwoColours() {
    c1.name = "c1";
    c1.unsung = ColourValue("w");
    c1.singing = ColourValue("r");
    c1.sung = ColourValue("b");
    c2.name = "c2";
    c2.unsung = ColourValue("W");
    c2.singing = ColourValue("R");
    c2.sung = ColourValue("B");
    c2.next = &c1;
  }
  ColourEntry c1;
  ColourEntry c2;
  ColourTable table = &c2;
};

struct GeneratorCase {
  const char* label;
  // A hex escape takes in every hex digit after it, so a literal must be broken between \xA7 and a
  // name such as c2, as in "\xA7" "c2". Before '+', '&' or 'z' no break is needed.
  std::string text;  // the caption lines, after the frame rate
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;  // ms
  int leadIn;
  int pauseThreshold;
  // Empty means that no clearing screen is expected at the end of the song.
  std::optional<std::int32_t> clearAfter;
  std::vector<std::string> screens;
};

// The caption lines of text as the caption text's reader cuts those of
// the cases below: one per CR LF line, blank lines after the first
// skipped, an "<intro>" line marking the line after it.
std::vector<CaptionLine> CutLines(std::string_view text) {
  std::vector<CaptionLine> lines;
  // Set by an "<intro>" line and kept across skipped blank lines until the next line that is
  // stored, which takes it over and resets it.
  bool intro = false;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    // The last line may lack its CR LF; it then runs to the end of the text, and only the line
    // itself is removed.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view source = text.substr(0, end);
    text.remove_prefix(end < text.size() ? end + 2 : end);
    if (source == "<intro>") {
      // An empty line is stored only while there are no lines yet. An empty text never enters the
      // loop and gives no lines at all, which is what NoLineIsAnEmptyLine relies on.
      intro = true;
    } else if (!source.empty() || lines.empty()) {
      CaptionLine line;
      line.text = source;
      line.charCount = static_cast<std::int16_t>(source.size());
      for (char c : source) line.markCount += c == kSyllableMark;
      line.introBefore = intro;
      intro = false;
      lines.push_back(line);
    }
  }
  return lines;
}

struct Generated {
  std::vector<std::string> screens;
  KaraokeOutcome outcome;
};

// Runs the generator on the case, all in memory.
Generated RunSong(const GeneratorCase& c, RecordingProgress* progressOut = nullptr) {
  TwoColours colours;
  const std::vector<CaptionLine> lines = CutLines(c.text);
  std::vector<SyllableTime> times;
  for (auto [start, finish] : c.entries) times.push_back(SyllableTime{start, finish});
  KaraokeSong song;
  song.lines = lines;
  song.times = times;
  KaraokeSettings settings;
  settings.leadIn = c.leadIn;
  settings.pauseThreshold = c.pauseThreshold;
  settings.clearAfter = c.clearAfter;
  // The colour in force until a switch. A persistent switch met while a row is rendered colours
  // even the start of that line the next time: after the opening w{a }W{b}, the screen at 1000 is
  // B{}R{a }R{}W{b}.
  settings.firstColour = colours.c1;
  RecordingSink sink;
  RecordingProgress progress;
  Generated out;
  out.outcome = GenerateScreens(song, colours.table, settings, sink,
                                progressOut != nullptr ? *progressOut : progress);
  out.screens = sink.lines;
  // When the times are too short for the marks, the call to Start is left open, so it is required
  // for the other outcomes only.
  if (out.outcome.fault != KaraokeFault::kTimesShort) {
    EXPECT_TRUE(sink.started);
  }
  return out;
}

// The screens of a case whose song is whole.
std::vector<std::string> Generate(const GeneratorCase& c,
                                  RecordingProgress* progressOut = nullptr) {
  // A fault is reported here, but the screens are still returned, so the caller's comparison also
  // shows how far the song got.
  Generated out = RunSong(c, progressOut);
  EXPECT_EQ(out.outcome.fault, KaraokeFault::kNone);
  return out.screens;
}

// The first three entries belong to the marks of the first line, the last two to the second. The
// silences between them are 40, 800, 400 and 40 ms, so a threshold of 500 finds one pause, from
// 2800 to 3600.
const std::vector<std::pair<std::int32_t, std::int32_t>> kTwoLineEntries = {
    {2000, 2400}, {2440, 2800}, {3600, 4000}, {4400, 4800}, {4840, 5600}};

// Preview or gap depends on the next line's first start less leadIn. In the first case that is
// 4400 - 1000 = 3400, which the syllable finishing at 4000 reaches, so its screen at 3600 already
// has Goodbye in the lower row. With leadIn 300 it is 4100, past 4000: the display is cleared at
// 4000 + 1 and the line shown at 4100 + 1. Equality still previews: 2400 - 400 = 2000 is exactly
// the finish of the syllable started at 1600.
TEST(ScreenGeneratorTest, Screens) {
  // A pause adds a screen at a syllable's finish when the silence exceeds the threshold: 1600 -
  // 1100 = 500 adds none, 2201 - 1700 = 501 does. clearAfter counts from the finish of the last
  // sung syllable, not of a spare entry: 1100 + 200 = 1300 clears the display and drops the
  // spare-entry screen due at 1300, while 201 leaves it standing until 1301.
  const GeneratorCase cases[] = {
      {"the next line previewed, then the rows alternate",
       "&Sing &a &song\r\n&Good&bye\r\n", kTwoLineEntries, 1000, 500, {},
       {"1000 O w{Sing a song} / -",
        "2000 S b{}r{Sing }w{a song} / -",
        "2440 S b{Sing }r{a }w{song} / -",
        "2800 S b{Sing a }w{song} / -",  // 800 ms of silence: a pause
        "3600 S b{Sing a }r{song}w{} / w{Goodbye}",
        "4400 L - / b{}r{Good}w{bye}",
        "4840 L - / b{Good}r{bye}w{}",
        "5600 L - / b{Goodbye}w{}"}},  // the table's last entry
      {"a gap: the display cleared, the next line shown alone",
       "&Sing &a &song\r\n&Good&bye\r\n", kTwoLineEntries, 300, 500, {},
       {"1700 O w{Sing a song} / -",
        "2000 S b{}r{Sing }w{a song} / -",
        "2440 S b{Sing }r{a }w{song} / -",
        "2800 S b{Sing a }w{song} / -",
        "3600 S b{Sing a }r{song}w{} / -",
        "4001 C - / -",
        "4101 H w{Goodbye} / -",
        "4400 L b{}r{Good}w{bye} / -",
        "4840 L b{Good}r{bye}w{} / -",
        "5600 L b{Goodbye}w{} / -"}},
      {"appearing right at a syllable's end: previewed, and no gap",
       "&a&b\r\n&c\r\n", {{1000, 1500}, {1600, 2000}, {2400, 2500}}, 400, 1000, {},
       {"600 O w{ab} / -",
        "1000 S b{}r{a}w{b} / -",
        "1600 S b{a}r{b}w{} / w{c}",
        "2400 L - / b{}r{c}w{}",
        "2500 L - / b{c}w{}"}},
      {"a silence of exactly the threshold is no pause, one more is",
       "&a&b&c\r\n", {{1000, 1100}, {1600, 1700}, {2201, 2300}}, 0, 500, {},
       {"1000 O w{abc} / -",
        "1000 L b{}r{a}w{bc} / -",
        "1600 L b{a}r{b}w{c} / -",
        "1700 L b{ab}w{c} / -",
        "2201 L b{ab}r{c}w{} / -",
        "2300 L b{abc}w{} / -"}},
      {"one entry left over: no end screen, a spare-entry screen at its finish",
       "&a\r\n", {{1000, 1100}, {1200, 1300}}, 0, 500, {},
       {"1000 O w{a} / -", "1000 L b{}r{a}w{} / -", "1300 L b{a}w{} / -"}},
      {"two entries left over: neither",
       "&a\r\n", {{1000, 1100}, {1200, 1300}, {1400, 1500}}, 0, 500, {},
       {"1000 O w{a} / -", "1000 L b{}r{a}w{} / -"}},
      {"the opening at 0 when leadIn reaches before it",
       "&a\r\n", {{200, 300}}, 500, 500, {},
       {"0 O w{a} / -", "200 L b{}r{a}w{} / -", "300 L b{a}w{} / -"}},
      {"intro points: at once before the first line, later at a gap",
       "<intro>\r\n&a\r\n<intro>\r\n&b\r\n", {{1000, 1100}, {5000, 5100}}, 100, 500, {},
       {"intro",
        "900 O w{a} / -",
        "1000 S b{}r{a}w{} / -",
        "1100 S b{a}w{} / -",
        "1101 C - / -",
        "intro",
        "4901 H w{b} / -",
        "5000 L b{}r{b}w{} / -",
        "5100 L b{b}w{} / -"}},
      {"no gap after an intro line: its point passes",
       "&a\r\n<intro>\r\n&b\r\n", {{1000, 1100}, {1200, 1300}}, 1000, 500, {},
       {"0 O w{a} / -",
        "1000 S b{}r{a}w{} / w{b}",
        "1200 L - / b{}r{b}w{}",
        "1300 L - / b{b}w{}"}},
      {"a persistent switch changes every row rendered after it",
       "&a \xA7+c2\xA7&b\r\n&c\r\n", {{1000, 1100}, {1200, 1300}, {1400, 1500}}, 1000,
       500, {},
       {"0 O w{a }W{b} / -",
        "1000 S B{}R{a }R{}W{b} / W{c}",
        "1200 S B{a }B{}R{b}W{} / W{c}",
        "1400 L - / B{}R{c}W{}",
        "1500 L - / B{c}W{}"}},
      {"a switch for the rest of its line only",
       "&a\xA7" "c2\xA7&b\r\n", {{1000, 1100}, {1200, 1300}}, 0, 500, {},
       {"1000 O w{a}W{b} / -",
        "1000 L b{}r{a}R{}W{b} / -",
        "1200 L b{a}B{}R{b}W{} / -",
        "1300 L b{a}B{b}W{} / -"}},
      {"a line without syllables is seen only as a preview",
       "&a\r\nnone\r\n&b\r\n", {{1000, 1100}, {1200, 1300}}, 1000, 500, {},
       {"0 O w{a} / -",
        "1000 S b{}r{a}w{} / w{none}",
        "1200 L b{}r{b}w{} / -",
        "1300 L b{b}w{} / -"}},
      {"the end of the song: cleared after the last frame",
       "&a&b\r\n", {{1000, 1100}, {1200, 1300}}, 0, 500, 250,
       {"1000 O w{ab} / -",
        "1000 L b{}r{a}w{b} / -",
        "1200 L b{a}r{b}w{} / -",
        "1300 L b{ab}w{} / -",
        "1550 C - / -"}},
      {"a spare-entry screen due after the end of the song is not shown",
       "&a\r\n", {{1000, 1100}, {1200, 1300}}, 0, 500, 200,
       {"1000 O w{a} / -", "1000 L b{}r{a}w{} / -", "1300 C - / -"}},
      {"a spare-entry screen before it is",
       "&a\r\n", {{1000, 1100}, {1200, 1300}}, 0, 500, 201,
       {"1000 O w{a} / -", "1000 L b{}r{a}w{} / -", "1300 L b{a}w{} / -",
        "1301 C - / -"}},
  };
  for (const GeneratorCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Generate(c), c.screens);
  }
}

// The last line's end is left to the caller, which ends it once the files
// are written.
TEST(ScreenGeneratorTest, Progress) {
  RecordingProgress progress;
  // Six entries serve five marks, so one is spare and earns no '+'. The blank line leaves no
  // trace, while "Bye", which has no marks, is still started with a count of 0 and ended.
  Generate({"", "&Sing &a &song\r\n\r\nBye\r\n&Good&bye\r\n",
            {{2000, 2400}, {2440, 2800}, {3600, 4000}, {4100, 4200}, {4400, 4800},
             {4840, 5600}},
            1000, 500, {}, {}},
           &progress);
  EXPECT_EQ(progress.text, "& = 3 : +++\n& = 0 : \n& = 2 : ++");
}

// What the generator cannot do ends the screens, told with what caused it;
// the screens before it stand.
TEST(ScreenGeneratorTest, Faults) {
  struct FaultCase {
    GeneratorCase song;
    KaraokeFault fault;
    // Counted from 0: an unknown colour in the second of two lines gives 1.
    std::size_t line;        // kUnknownColour
    std::string colourName;  // kUnknownColour
    FrameShortfall shortfall;
  };
  // The range cases each miss 32 bits by one: INT32_MAX - 10 + 11, INT32_MAX - (-1), INT32_MAX + 1
  // for the show after a gap, and -2 - INT32_MAX. The last is a fault although an opening before 0
  // is otherwise moved to 0, so the range counts before that move. An unknown colour late in the
  // first line leaves no screens, not even the opening; one in a line shown after a gap leaves
  // those up to the clear.
  const FaultCase cases[] = {
      {{"the end of the song beyond 32 bits", "&a\r\n", {{1000, INT32_MAX - 10}}, 0,
        500, 11, {"1000 O w{a} / -", "1000 L b{}r{a}w{} / -",
                  "2147483637 L b{a}w{} / -"}},
       KaraokeFault::kClearTimeOutOfRange, 0, "", FrameShortfall::kFits},
      {{"the next line's appearance beyond 32 bits", "&a\r\n&b\r\n",
        {{1000, INT32_MAX}, {INT32_MAX, INT32_MAX}}, -1, 500, {}, {}},
       KaraokeFault::kTimeOutOfRange, 0, "", FrameShortfall::kFits},
      {{"the show after a gap beyond 32 bits", "&a\r\n&b\r\n",
        {{1000, 1100}, {INT32_MAX, INT32_MAX}}, 0, 500, {},
        {"1000 O w{a} / -", "1000 S b{}r{a}w{} / -", "1100 S b{a}w{} / -",
         "1101 C - / -"}},
       KaraokeFault::kTimeOutOfRange, 0, "", FrameShortfall::kFits},
      {{"an opening before the range", "&a\r\n", {{-2, 1}}, INT32_MAX, 500, {}, {}},
       KaraokeFault::kTimeOutOfRange, 0, "", FrameShortfall::kFits},
      {{"an unknown colour in the line shown after a gap", "&a\r\n&b\xA7zz\xA7\r\n",
        {{1000, 1100}, {1200, 1300}}, 0, 500, {},
        {"1000 O w{a} / -", "1000 S b{}r{a}w{} / -", "1101 C - / -"}},
       KaraokeFault::kUnknownColour, 1, "zz", FrameShortfall::kFits},
      {{"an unknown colour met late in the line", "&a&b\xA7+zz\xA7\r\n",
        {{1000, 1100}, {1200, 1300}}, 0, 500, {}, {}},
       KaraokeFault::kUnknownColour, 0, "zz", FrameShortfall::kFits},
      {{"fewer times than marks", "&a&b\r\n", {{1000, 1100}}, 0, 500, {}, {}},
       KaraokeFault::kTimesShort, 0, "", FrameShortfall::kOnePerMark},
      {{"no time at all", "a\r\n", {}, 0, 500, {}, {}},
       KaraokeFault::kTimesShort, 0, "", FrameShortfall::kAtLeastOne},
      {{"no time after a line before a line without marks", "&a\r\nb\r\n",
        {{1000, 1100}}, 0, 500, {}, {}},
       KaraokeFault::kTimesShort, 0, "", FrameShortfall::kOneAfterLastLine},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.song.label);
    const Generated out = RunSong(c.song);
    EXPECT_EQ(out.screens, c.song.screens);
    EXPECT_EQ(out.outcome.fault, c.fault);
    EXPECT_EQ(out.outcome.shortfall, c.shortfall);
    // The other rows carry only placeholders for these two fields, so they are compared for this
    // fault alone. The shortfall is compared in each row, with kFits where the times suffice.
    if (c.fault == KaraokeFault::kUnknownColour) {
      EXPECT_EQ(out.outcome.line, c.line);
      EXPECT_EQ(out.outcome.colourName, c.colourName);
    }
  }
}

// A song without lines is one empty line.
TEST(ScreenGeneratorTest, NoLineIsAnEmptyLine) {
  // The clear at 1100 is 1000 + 100: with no syllable sung, clearAfter is not added to the entry's
  // finish, which would give 1200.
  EXPECT_EQ(Generate({"", "", {{1000, 1100}}, 0, 500, 100, {}}),
            (std::vector<std::string>{"1000 O w{} / -", "1100 C - / -"}));
}

}  // namespace
