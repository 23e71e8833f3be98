#include "karaoke/screen_generator.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <string_view>

#include "colour/caption_writers.h"
#include "colour/colour_table.h"
#include "textio/checked_write.h"
#include "textio/program_stop.h"

namespace {

// Screen times are signed 32-bit milliseconds. A time computed beyond that
// range (a negative leadIn, or one millisecond added, next to the largest
// time) would wrap into a negative or much earlier time: it stops the
// program with error 207 instead, as the frame table does for its times.
std::int32_t TimeInRange(std::int64_t time) {
  if (time > INT32_MAX || time < INT32_MIN) {
    ErrorStop(kErrorInvalidRealOperation);
  }
  return static_cast<std::int32_t>(time);
}

std::int32_t AddTime(std::int32_t a, std::int32_t b) {
  return TimeInRange(static_cast<std::int64_t>(a) + b);
}

std::int32_t SubtractTime(std::int32_t a, std::int32_t b) {
  return TimeInRange(static_cast<std::int64_t>(a) - b);
}

// How a row shows a caption line: whole in the unsung colour, or with
// syllable j singing, or sung up to and including syllable j.
enum class Rendering { kPlain, kSinging, kSung };

struct Row {
  const CaptionLine* line;
  Rendering rendering;
  std::int16_t j;
};

// The generator's state for one run. The frame table positions are nodes
// of the table; the table itself is never changed.
struct ScreenGenerator {
  ScreenGenerator(ScreenSink& out, const CaptionText& text)
      : sink(out), caption(text) {}

  ScreenSink& sink;
  const CaptionText& caption;
  ColourTable table = nullptr;
  ColourEntry currentColour;
  // Widened once; every time computation is signed 32-bit.
  std::int32_t leadIn = 0;
  std::int32_t pauseThreshold = 0;
  CaptionLine currentLine;
  CaptionLine nextLine;
  bool topRowCurrent = true;
  bool introPending = false;
  FrameTable entryCursor = nullptr;
  // The finish of the last syllable shown, or the opening time before any.
  std::int32_t lastSyllableFinish = 0;
  // The rows of the screen being made, reused from screen to screen.
  RunRow upperRow;
  RunRow lowerRow;
};

void RenderRowRuns(ScreenGenerator& g, const Row& row, RunRow& out) {
  switch (row.rendering) {
    case Rendering::kPlain:
      WritePlainLine(out, row.line->text, g.caption.colourMarker, g.table,
                     g.currentColour);
      break;
    case Rendering::kSinging:
      WriteSingingLine(out, row.line->text, g.caption.colourMarker, row.j, g.table,
                       g.currentColour);
      break;
    case Rendering::kSung:
      WriteSungLine(out, row.line->text, g.caption.colourMarker, row.j, g.table,
                    g.currentColour);
      break;
  }
}

// Renders a caption line into out. The rows of a screen are rendered upper
// row first: a persistent colour switch met in one changes the colours of
// every rendering after it. An unknown colour's stop gets the caption line
// that uses it.
void RenderRow(ScreenGenerator& g, const Row& row, RunRow& out) {
  try {
    RenderRowRuns(g, row, out);
  } catch (ProgramStop& stop) {
    if (stop.kind == StopKind::kUnknownColour) {
      stop.context.file = g.caption.file.path.view();
      stop.context.captionLine = CaptionLineNumber(g.caption, row.line->text);
    }
    throw;
  }
}

// A screen of up to two caption lines; a null row is an empty row.
void Show(ScreenGenerator& g, std::int32_t time, ScreenKind kind,
          const Row* upper, const Row* lower) {
  Screen screen;
  screen.time = time;
  screen.kind = kind;
  if (upper != nullptr) {
    RenderRow(g, *upper, g.upperRow);
    screen.upper = &g.upperRow;
  }
  if (lower != nullptr) {
    RenderRow(g, *lower, g.lowerRow);
    screen.lower = &g.lowerRow;
  }
  g.sink.ShowScreen(screen);
}

// A singing, pause, end or spare-entry screen of currentLine in its row;
// the other row previews nextLine or stays empty.
void ShowSyllable(ScreenGenerator& g, std::int32_t time, const Row& row,
                  bool previewed, bool lastLine) {
  const Row preview{&g.nextLine, Rendering::kPlain, 0};
  const Row* other = previewed ? &preview : nullptr;
  const ScreenKind kind = lastLine ? ScreenKind::kLastLine : ScreenKind::kSyllable;
  if (g.topRowCurrent) {
    Show(g, time, kind, &row, other);
  } else {
    Show(g, time, kind, other, &row);
  }
}

// A silence of more than pauseThreshold after the syllable of entry.
bool FollowedByPause(const ScreenGenerator& g, FrameTable entry) {
  return entry->next != nullptr &&
         static_cast<std::int64_t>(entry->next->item->start) -
                 entry->item->finish >
             g.pauseThreshold;
}

void StartProgressLine(std::int16_t markCount) {
  WriteChecked(ConsoleOut, {"& = ", Piece::Number(markCount, 4), " : "});
}

void ShowSyllableDone() { WriteChecked(ConsoleOut, {"+"}); }

std::int64_t CountEntries(FrameTable entry) {
  std::int64_t count = 0;
  for (; entry != nullptr; entry = entry->next) {
    ActOnBreak();
    ++count;
  }
  return count;
}

// The caption line that ran out of entries: the first whose syllable marks,
// counted from the text's first, pass the entries (the last line, when it
// is the look-ahead entry of the line before it that is missing).
std::int64_t LineWithoutEntries(const CaptionText& caption,
                                std::int64_t entryCount, FrameTableLimit limit) {
  CaptionReader reader(caption);
  CaptionLine line;
  std::int64_t marks = 0;
  bool found = false;
  std::string_view text;
  while (ReadCaptionLine(reader, line)) {
    ActOnBreak();
    marks += line.markCount;
    if (limit == FrameTableLimit::kOneAfterLastLine) {
      text = line.text;
      found = true;
    } else if (marks > entryCount) {
      text = line.text;
      found = true;
      break;
    }
  }
  // Numbered once: a line's number is a count from the text's start.
  return found ? CaptionLineNumber(caption, text) : 0;
}

[[noreturn]] void StopOnFrameTableLimits(const CaptionText& caption,
                                         std::string_view timingFile,
                                         std::int64_t markCount,
                                         std::int64_t entryCount,
                                         FrameTableLimit limit) {
  StopContext context;
  context.other = timingFile;
  context.marks = markCount;
  context.entries = entryCount;
  context.limit = limit;
  context.file = caption.file.path.view();
  context.captionLine = LineWithoutEntries(caption, entryCount, limit);
  HandledStop(StopKind::kFrameTableLimits, context);
}

// The frame table's limits: one entry per syllable mark, at least one entry
// after the entries of every caption line but the last (it gives the next
// line's appearance time), and at least one entry. The tally counts the
// caption lines with the same reader as the generation walks them. A table
// that breaks the limits is the handled stop: no screen is made and no
// entry beyond the table is ever read.
void CheckFrameTableLimits(const CaptionText& caption, const CaptionTally& tally,
                           FrameTable firstEntry, std::string_view timingFile) {
  const std::int64_t entryCount = CountEntries(firstEntry);
  if (tally.markCount > entryCount) {
    StopOnFrameTableLimits(caption, timingFile, tally.markCount, entryCount,
                           FrameTableLimit::kOnePerMark);
  }
  if (entryCount == 0) {
    StopOnFrameTableLimits(caption, timingFile, tally.markCount, entryCount,
                           FrameTableLimit::kAtLeastOne);
  }
  // Here markCount <= entryCount; only a last line without syllable marks
  // can leave the line before it without its look-ahead entry.
  if (tally.lineCount > 1 &&
      tally.markCount - tally.lastLineMarks + 1 > entryCount) {
    StopOnFrameTableLimits(caption, timingFile, tally.markCount, entryCount,
                           FrameTableLimit::kOneAfterLastLine);
  }
}

void LoadColours(ScreenGenerator& g) {
  WriteConsoleLine("--- chargement des couleur (color.ini) ---");
  std::int16_t leadIn = 0;
  std::int16_t pauseThreshold = 0;
  LoadColourTable(g.table, leadIn, pauseThreshold);
  g.leadIn = leadIn;
  g.pauseThreshold = pauseThreshold;
  FindColour(g.table, BoundedString<255>("c1"), g.currentColour);
  WriteConsoleLine("");
  WriteConsoleLine("  ** chargement des couleur termine");
  WriteConsoleLine("--- generation du fichier \"smi\" ---");
  WriteConsoleLine("");
}

// A screen that shows or clears a line comes before the next syllable's
// singing screen, or at its time: times never go back. With a leadIn of 0
// or less a line's appearance falls after its first syllable starts; its
// opening or show screen is then left out and the singing screen shows it.
// The clear screen after a line without syllables is measured from the next
// syllable's own finish, so it is left out as well.
bool ComesInTime(std::int32_t time, FrameTable nextSyllable) {
  return time <= nextSyllable->item->start;
}

void ShowOpening(ScreenGenerator& g) {
  assert(g.entryCursor != nullptr);
  std::int32_t time = SubtractTime(g.entryCursor->item->start, g.leadIn);
  if (time < 0) time = 0;
  g.lastSyllableFinish = time;
  if (!ComesInTime(time, g.entryCursor)) return;
  const Row row{&g.currentLine, Rendering::kPlain, 0};
  Show(g, time, ScreenKind::kOpening, &row, nullptr);
}

// The screens of currentLine, which has a following line in nextLine, and
// the line change after it.
void ShowCaptionLine(ScreenGenerator& g) {
  const CaptionLine& line = g.currentLine;
  FrameTable ahead = g.entryCursor;
  // The frame table check guarantees every entry stepped on here.
  for (std::int16_t k = 0; k < line.markCount; ++k) {
    assert(ahead != nullptr);
    ahead = ahead->next;
  }
  assert(ahead != nullptr);
  const std::int32_t nextLineTime = SubtractTime(ahead->item->start, g.leadIn);

  StartProgressLine(line.markCount);
  FrameTable lastEntry = g.entryCursor;
  for (std::int16_t j = 1; j <= line.markCount; ++j) {
    const FrameTable entry = g.entryCursor;
    const bool previewed = nextLineTime <= entry->item->finish;
    ShowSyllable(g, entry->item->start, Row{&line, Rendering::kSinging, j},
                 previewed, false);
    if (FollowedByPause(g, entry)) {
      ShowSyllable(g, entry->item->finish, Row{&line, Rendering::kSung, j},
                   previewed, false);
    }
    g.lastSyllableFinish = entry->item->finish;
    lastEntry = entry;
    g.entryCursor = entry->next;
    ShowSyllableDone();
  }

  const std::int32_t lastFinish = lastEntry->item->finish;
  if (nextLineTime > lastFinish) {
    const std::int32_t clearTime = AddTime(lastFinish, 1);
    if (ComesInTime(clearTime, ahead)) {
      Show(g, clearTime, ScreenKind::kClear, nullptr, nullptr);
    }
    g.topRowCurrent = true;
    if (g.introPending) {
      g.sink.ReachIntroPoint();
      g.introPending = false;
    }
    const std::int32_t showTime = AddTime(nextLineTime, 1);
    if (ComesInTime(showTime, ahead)) {
      const Row row{&g.nextLine, Rendering::kPlain, 0};
      Show(g, showTime, ScreenKind::kShow, &row, nullptr);
    }
  } else {
    g.topRowCurrent = !g.topRowCurrent;
  }
  WriteLineChecked(ConsoleOut, {});
}

// The screens of the last caption line, which has no line to preview, and
// the clear screen that ends the song when one is asked for.
void ShowLastCaptionLine(ScreenGenerator& g, const KaraokeOptions& options) {
  const CaptionLine& line = g.currentLine;
  StartProgressLine(line.markCount);
  for (std::int16_t j = 1; j <= line.markCount; ++j) {
    const FrameTable entry = g.entryCursor;
    assert(entry != nullptr);
    ShowSyllable(g, entry->item->start, Row{&line, Rendering::kSinging, j},
                 false, true);
    if (FollowedByPause(g, entry)) {
      ShowSyllable(g, entry->item->finish, Row{&line, Rendering::kSung, j},
                   false, true);
    }
    if (entry->next == nullptr) {
      ShowSyllable(g, entry->item->finish, Row{&line, Rendering::kSung, j},
                   false, true);
    }
    g.lastSyllableFinish = entry->item->finish;
    g.entryCursor = entry->next;
    ShowSyllableDone();
  }
  std::optional<std::int32_t> clearTime;
  if (options.clearAfter) {
    clearTime = AddTime(g.lastSyllableFinish, *options.clearAfter);
  }
  // Exactly one entry left over shows the line sung once more at its end;
  // none, or two and more, show nothing. The end of the song comes first:
  // a spare-entry screen due at or after it is not shown.
  if (g.entryCursor != nullptr && g.entryCursor->next == nullptr &&
      !(clearTime && g.entryCursor->item->finish >= *clearTime)) {
    ShowSyllable(g, g.entryCursor->item->finish,
                 Row{&line, Rendering::kSung, line.markCount}, false, true);
  }
  if (clearTime) Show(g, *clearTime, ScreenKind::kClear, nullptr, nullptr);
}

}  // namespace

void GenerateScreens(CaptionText& caption, FrameTable firstEntry,
                     const KaraokeOptions& options, ScreenSink& sink) {
  ScreenGenerator g(sink, caption);
  LoadColours(g);
  if (options.leadInOut != nullptr) *options.leadInOut = g.leadIn;
  if (options.pauseThresholdOut != nullptr) *options.pauseThresholdOut = g.pauseThreshold;
  // The notices come first: a cut line may explain a frame table that does
  // not fit.
  const CaptionTally& tally = TallyCaptionText(caption);
  ShowCaptionTextNotices(caption, tally);
  CheckFrameTableLimits(caption, tally, firstEntry, options.timingFile);
  sink.Start(g.table);
  g.entryCursor = firstEntry;

  // The first caption line's intro is served at once, before the opening
  // screen; any later one waits for the next gap.
  CaptionReader reader(caption);
  ReadCaptionLine(reader, g.currentLine);
  if (g.currentLine.introBefore) sink.ReachIntroPoint();
  ShowOpening(g);
  while (ReadCaptionLine(reader, g.nextLine)) {
    if (g.nextLine.introBefore) g.introPending = true;
    ShowCaptionLine(g);
    g.currentLine = g.nextLine;
  }
  ShowLastCaptionLine(g, options);
}
