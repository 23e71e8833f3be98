#include "karaoke_driver.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "colour/colour_table.h"
#include "karaoke/frame_fit.h"
#include "karaoke/screen_generator.h"
#include "textio/checked_write.h"
#include "stops/handled_stop.h"
#include "textio/io_state.h"

namespace {

// The progress lines: "& = " and the line's syllable count, then a '+' per
// syllable shown. The last line's end is written by the caller once every
// file is written.
class ConsoleProgress : public KaraokeProgress {
 public:
  void StartLine(std::int16_t markCount) override {
    WriteChecked(ConsoleOut, {"& = ", Piece::Number(markCount, 4), " : "});
  }
  void SyllableDone() override { WriteChecked(ConsoleOut, {"+"}); }
  void EndLine() override { WriteLineChecked(ConsoleOut, {}); }
};

// The caption lines from where they begin, as the core takes them.
std::vector<CaptionLine> ReadCaptionLines(const CaptionText& caption) {
  std::vector<CaptionLine> lines;
  CaptionReader reader(caption);
  CaptionLine line;
  while (ReadCaptionLine(reader, line)) {
    ActOnBreak();
    lines.push_back(line);
  }
  return lines;
}

// The syllable times in table order.
std::vector<SyllableTime> ReadSyllableTimes(FrameTable entry) {
  std::vector<SyllableTime> times;
  for (; entry != nullptr; entry = entry->next) {
    ActOnBreak();
    times.push_back(SyllableTime{entry->item->start, entry->item->finish});
  }
  return times;
}

// The caption line that ran out of entries: the first whose syllable marks,
// counted from the text's first, pass the entries (the last line, when it
// is the look-ahead entry of the line before it that is missing).
std::string_view LineWithoutEntries(std::span<const CaptionLine> lines,
                                    std::int64_t entryCount, FrameShortfall shortfall) {
  if (shortfall == FrameShortfall::kOneAfterLastLine) return lines.back().text;
  std::int64_t marks = 0;
  for (const CaptionLine& line : lines) {
    marks += line.markCount;
    if (marks > entryCount) return line.text;
  }
  return {};
}

FrameTableLimit LimitOf(FrameShortfall shortfall) {
  switch (shortfall) {
    case FrameShortfall::kAtLeastOne:
      return FrameTableLimit::kAtLeastOne;
    case FrameShortfall::kOneAfterLastLine:
      return FrameTableLimit::kOneAfterLastLine;
    case FrameShortfall::kFits:
    case FrameShortfall::kOnePerMark:
      break;
  }
  return FrameTableLimit::kOnePerMark;
}

// What the core could not do, as the program's stops. A table that does
// not fit the caption lines is the handled stop: the core made no screen.
[[noreturn]] void StopOnFault(const CaptionText& caption, std::span<const CaptionLine> lines,
                              std::int64_t entryCount, std::string_view timingFile,
                              const KaraokeOutcome& outcome) {
  StopContext context;
  switch (outcome.fault) {
    case KaraokeFault::kTimesShort: {
      context.other = timingFile;
      context.marks = CountCaptionLines(lines).markCount;
      context.entries = entryCount;
      context.limit = LimitOf(outcome.shortfall);
      context.file = caption.file.path().view();
      // Numbered once: a line's number is a count from the text's start.
      const std::string_view text = LineWithoutEntries(lines, entryCount, outcome.shortfall);
      context.captionLine = text.data() != nullptr ? CaptionLineNumber(caption, text) : 0;
      HandledStop(StopKind::kFrameTableLimits, context);
    }
    case KaraokeFault::kUnknownColour:
      context.name = BoundedString<255>(outcome.colourName).view();
      context.file = caption.file.path().view();
      context.captionLine = CaptionLineNumber(caption, lines[outcome.line].text);
      HandledStop(StopKind::kUnknownColour, context);
    case KaraokeFault::kClearTimeOutOfRange:
      context.setting = "--clear-after";
      ErrorStop(kErrorInvalidRealOperation, context, std::source_location::current());
    case KaraokeFault::kTimeOutOfRange:
    case KaraokeFault::kNone:
      break;
  }
  // Times are signed 32-bit milliseconds everywhere, as the frame table's.
  ErrorStop(kErrorInvalidRealOperation);
}

void LoadColours(ColourTable& table, KaraokeSettings& settings) {
  WriteConsoleLine("--- chargement des couleur (color.ini) ---");
  std::int16_t leadIn = 0;
  std::int16_t pauseThreshold = 0;
  LoadColourTable(table, leadIn, pauseThreshold);
  settings.leadIn = leadIn;
  settings.pauseThreshold = pauseThreshold;
  FindColour(table, BoundedString<255>("c1"), settings.firstColour);
  WriteConsoleLine("");
  WriteConsoleLine("  ** chargement des couleur termine");
  WriteConsoleLine("--- generation du fichier \"smi\" ---");
  WriteConsoleLine("");
}

}  // namespace

KaraokeRun DriveKaraoke(CaptionText& caption, FrameTable firstEntry,
                        const KaraokeOptions& options, ScreenSink& sink) {
  ColourTable table = nullptr;
  KaraokeSettings settings;
  settings.clearAfter = options.clearAfter;
  LoadColours(table, settings);
  // The notices come first: a cut line may explain a frame table that does
  // not fit.
  const CaptionTally& tally = TallyCaptionText(caption);
  ShowCaptionTextNotices(caption, tally);
  const std::vector<CaptionLine> lines = ReadCaptionLines(caption);
  const std::vector<SyllableTime> times = ReadSyllableTimes(firstEntry);
  KaraokeSong song;
  song.lines = lines;
  song.colourMarker = caption.colourMarker;
  song.times = times;
  ConsoleProgress progress;
  const KaraokeOutcome outcome = GenerateScreens(song, table, settings, sink, progress);
  if (outcome.fault != KaraokeFault::kNone) {
    StopOnFault(caption, lines, static_cast<std::int64_t>(times.size()),
                options.timingFile, outcome);
  }
  return {table, settings};
}
