#include "karaoke/screen_generator.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <string_view>

#include "karaoke/caption_writers.h"

namespace {

// How a row shows a caption line: whole in the unsung colour, or with
// syllable j singing, or sung up to and including syllable j.
enum class Rendering { kPlain, kSinging, kSung };

struct Row {
  std::size_t line;  // index in the song's lines
  Rendering rendering;
  std::int16_t j;
};

// The generator's state for one run. The cursor is the index of the next
// syllable time; the times themselves are never changed.
struct ScreenGenerator {
  ScreenGenerator(ScreenSink& out, KaraokeProgress& observer,
                  const KaraokeSong& played, const ColourTable& colours)
      : sink(out), progress(observer), song(played), table(colours) {}

  ScreenSink& sink;
  KaraokeProgress& progress;
  const KaraokeSong& song;
  const ColourTable& table;
  // Changed by every persistent colour switch met.
  ColourEntry currentColour;
  // From the settings; every time computation is signed 32-bit.
  std::int32_t leadIn = 0;
  std::int32_t pauseThreshold = 0;
  std::size_t currentLine = 0;
  std::size_t nextLine = 0;
  bool topRowCurrent = true;
  bool introPending = false;
  std::size_t cursor = 0;
  // The finish of the last syllable shown, or the opening time before any.
  std::int32_t lastSyllableFinish = 0;
  // The rows of the screen being made, reused from screen to screen.
  RunRow upperRow;
  RunRow lowerRow;
  // Set once; every step after it is left out.
  KaraokeOutcome outcome;

  bool Failed() const { return outcome.fault != KaraokeFault::kNone; }
  const CaptionLine& Line(std::size_t index) const { return song.lines[index]; }
  const SyllableTime& Time(std::size_t index) const { return song.times[index]; }
  bool HasTime(std::size_t index) const { return index < song.times.size(); }
};

// Screen times are signed 32-bit milliseconds. A time computed beyond that
// range would wrap into a negative or much earlier time: it is the fault
// instead, and the time given back is not used.
std::int32_t TimeInRange(ScreenGenerator& g, std::int64_t time) {
  if (time > INT32_MAX || time < INT32_MIN) {
    g.outcome.fault = KaraokeFault::kTimeOutOfRange;
    return 0;
  }
  return static_cast<std::int32_t>(time);
}

std::int32_t AddTime(ScreenGenerator& g, std::int32_t a, std::int32_t b) {
  return TimeInRange(g, static_cast<std::int64_t>(a) + b);
}

std::int32_t SubtractTime(ScreenGenerator& g, std::int32_t a, std::int32_t b) {
  return TimeInRange(g, static_cast<std::int64_t>(a) - b);
}

// Renders a caption line into out. The rows of a screen are rendered upper
// row first: a persistent colour switch met in one changes the colours of
// every rendering after it. An unknown colour is the fault, with its line.
bool RenderRow(ScreenGenerator& g, const Row& row, RunRow& out) {
  const std::string_view text = g.Line(row.line).text;
  UnknownColour unknown;
  switch (row.rendering) {
    case Rendering::kPlain:
      unknown = WritePlainLine(out, text, g.song.colourMarker, g.table, g.currentColour);
      break;
    case Rendering::kSinging:
      unknown = WriteSingingLine(out, text, g.song.colourMarker, row.j, g.table,
                                 g.currentColour);
      break;
    case Rendering::kSung:
      unknown = WriteSungLine(out, text, g.song.colourMarker, row.j, g.table,
                              g.currentColour);
      break;
  }
  if (!unknown) return true;
  g.outcome.fault = KaraokeFault::kUnknownColour;
  g.outcome.line = row.line;
  g.outcome.colourName = *unknown;
  return false;
}

// A screen of up to two caption lines; a null row is an empty row.
void Show(ScreenGenerator& g, std::int32_t time, ScreenKind kind,
          const Row* upper, const Row* lower) {
  Screen screen;
  screen.time = time;
  screen.kind = kind;
  if (upper != nullptr) {
    if (!RenderRow(g, *upper, g.upperRow)) return;
    screen.upper = &g.upperRow;
  }
  if (lower != nullptr) {
    if (!RenderRow(g, *lower, g.lowerRow)) return;
    screen.lower = &g.lowerRow;
  }
  g.sink.ShowScreen(screen);
}

// A singing, pause, end or spare-entry screen of currentLine in its row;
// the other row previews nextLine or stays empty.
void ShowSyllable(ScreenGenerator& g, std::int32_t time, const Row& row,
                  bool previewed, bool lastLine) {
  const Row preview{g.nextLine, Rendering::kPlain, 0};
  const Row* other = previewed ? &preview : nullptr;
  const ScreenKind kind = lastLine ? ScreenKind::kLastLine : ScreenKind::kSyllable;
  if (g.topRowCurrent) {
    Show(g, time, kind, &row, other);
  } else {
    Show(g, time, kind, other, &row);
  }
}

// A silence of more than pauseThreshold after the syllable of entry.
bool FollowedByPause(const ScreenGenerator& g, std::size_t entry) {
  return g.HasTime(entry + 1) &&
         static_cast<std::int64_t>(g.Time(entry + 1).start) - g.Time(entry).finish >
             g.pauseThreshold;
}

// A screen that shows or clears a line comes before the next syllable's
// singing screen, or at its time: times never go back. With a leadIn of 0
// or less a line's appearance falls after its first syllable starts; its
// opening or show screen is then left out and the singing screen shows it.
// The clear screen after a line without syllables is measured from the next
// syllable's own finish, so it is left out as well.
bool ComesInTime(const ScreenGenerator& g, std::int32_t time, std::size_t nextSyllable) {
  return time <= g.Time(nextSyllable).start;
}

void ShowOpening(ScreenGenerator& g) {
  std::int32_t time = SubtractTime(g, g.Time(g.cursor).start, g.leadIn);
  if (g.Failed()) return;
  if (time < 0) time = 0;
  g.lastSyllableFinish = time;
  if (!ComesInTime(g, time, g.cursor)) return;
  const Row row{g.currentLine, Rendering::kPlain, 0};
  Show(g, time, ScreenKind::kOpening, &row, nullptr);
}

// The screens of currentLine, which has a following line in nextLine, and
// the line change after it.
void ShowCaptionLine(ScreenGenerator& g) {
  const CaptionLine& line = g.Line(g.currentLine);
  // The times fit the lines: every entry stepped on here exists.
  const std::size_t ahead = g.cursor + static_cast<std::size_t>(line.markCount);
  assert(g.HasTime(ahead));
  const std::int32_t nextLineTime = SubtractTime(g, g.Time(ahead).start, g.leadIn);
  if (g.Failed()) return;

  g.progress.StartLine(line.markCount);
  std::size_t lastEntry = g.cursor;
  for (std::int16_t j = 1; j <= line.markCount; ++j) {
    const std::size_t entry = g.cursor;
    const SyllableTime& time = g.Time(entry);
    const bool previewed = nextLineTime <= time.finish;
    ShowSyllable(g, time.start, Row{g.currentLine, Rendering::kSinging, j}, previewed,
                 false);
    if (!g.Failed() && FollowedByPause(g, entry)) {
      ShowSyllable(g, time.finish, Row{g.currentLine, Rendering::kSung, j}, previewed,
                   false);
    }
    if (g.Failed()) return;
    g.lastSyllableFinish = time.finish;
    lastEntry = entry;
    ++g.cursor;
    g.progress.SyllableDone();
  }

  const std::int32_t lastFinish = g.Time(lastEntry).finish;
  if (nextLineTime > lastFinish) {
    const std::int32_t clearTime = AddTime(g, lastFinish, 1);
    if (g.Failed()) return;
    if (ComesInTime(g, clearTime, ahead)) {
      Show(g, clearTime, ScreenKind::kClear, nullptr, nullptr);
    }
    g.topRowCurrent = true;
    if (g.introPending) {
      g.sink.ReachIntroPoint();
      g.introPending = false;
    }
    const std::int32_t showTime = AddTime(g, nextLineTime, 1);
    if (g.Failed()) return;
    if (ComesInTime(g, showTime, ahead)) {
      const Row row{g.nextLine, Rendering::kPlain, 0};
      Show(g, showTime, ScreenKind::kShow, &row, nullptr);
      if (g.Failed()) return;
    }
  } else {
    g.topRowCurrent = !g.topRowCurrent;
  }
  g.progress.EndLine();
}

// The screens of the last caption line, which has no line to preview, and
// the clear screen that ends the song when one is asked for.
void ShowLastCaptionLine(ScreenGenerator& g, const KaraokeSettings& settings) {
  const CaptionLine& line = g.Line(g.currentLine);
  g.progress.StartLine(line.markCount);
  for (std::int16_t j = 1; j <= line.markCount; ++j) {
    const std::size_t entry = g.cursor;
    assert(g.HasTime(entry));
    const SyllableTime& time = g.Time(entry);
    const Row sung{g.currentLine, Rendering::kSung, j};
    ShowSyllable(g, time.start, Row{g.currentLine, Rendering::kSinging, j}, false, true);
    if (!g.Failed() && FollowedByPause(g, entry)) {
      ShowSyllable(g, time.finish, sung, false, true);
    }
    if (!g.Failed() && !g.HasTime(entry + 1)) {
      ShowSyllable(g, time.finish, sung, false, true);
    }
    if (g.Failed()) return;
    g.lastSyllableFinish = time.finish;
    ++g.cursor;
    g.progress.SyllableDone();
  }
  std::optional<std::int32_t> clearTime;
  if (settings.clearAfter) {
    clearTime = AddTime(g, g.lastSyllableFinish, *settings.clearAfter);
    if (g.Failed()) {
      g.outcome.fault = KaraokeFault::kClearTimeOutOfRange;
      return;
    }
  }
  // Exactly one entry left over shows the line sung once more at its end;
  // none, or two and more, show nothing. The end of the song comes first:
  // a spare-entry screen due at or after it is not shown.
  if (g.HasTime(g.cursor) && !g.HasTime(g.cursor + 1) &&
      !(clearTime && g.Time(g.cursor).finish >= *clearTime)) {
    ShowSyllable(g, g.Time(g.cursor).finish,
                 Row{g.currentLine, Rendering::kSung, line.markCount}, false, true);
    if (g.Failed()) return;
  }
  if (clearTime) Show(g, *clearTime, ScreenKind::kClear, nullptr, nullptr);
}

// The walk, on a song with at least one line whose times fit it.
void WalkSong(ScreenGenerator& g, const KaraokeSettings& settings) {
  // The first caption line's intro is served at once, before the opening
  // screen; any later one waits for the next gap.
  if (g.Line(0).introBefore) g.sink.ReachIntroPoint();
  ShowOpening(g);
  if (g.Failed()) return;
  for (std::size_t next = 1; next < g.song.lines.size(); ++next) {
    g.nextLine = next;
    if (g.Line(next).introBefore) g.introPending = true;
    ShowCaptionLine(g);
    if (g.Failed()) return;
    g.currentLine = next;
  }
  ShowLastCaptionLine(g, settings);
}

}  // namespace

CaptionCounts CountCaptionLines(std::span<const CaptionLine> lines) {
  CaptionCounts counts;
  for (const CaptionLine& line : lines) {
    ++counts.lineCount;
    counts.markCount += line.markCount;
    counts.lastLineMarks = line.markCount;
  }
  return counts;
}

KaraokeOutcome GenerateScreens(const KaraokeSong& song, const ColourTable& table,
                               const KaraokeSettings& settings, ScreenSink& sink,
                               KaraokeProgress& progress) {
  static constexpr CaptionLine kEmptyLine{};
  KaraokeSong played = song;
  if (played.lines.empty()) played.lines = std::span<const CaptionLine>(&kEmptyLine, 1);

  KaraokeOutcome outcome;
  outcome.shortfall =
      FindFrameShortfall(CountCaptionLines(played.lines),
                         static_cast<std::int64_t>(played.times.size()));
  if (outcome.shortfall != FrameShortfall::kFits) {
    outcome.fault = KaraokeFault::kTimesShort;
    return outcome;
  }
  ScreenGenerator g(sink, progress, played, table);
  g.currentColour = settings.firstColour;
  g.leadIn = settings.leadIn;
  g.pauseThreshold = settings.pauseThreshold;
  sink.Start(table);
  WalkSong(g, settings);
  return g.outcome;
}
