#include "karaoke_driver.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "colour/colour_table.h"
#include "karaoke/caption_writers.h"
#include "karaoke/frame_fit.h"
#include "karaoke/screen_generator.h"
#include "output_format.h"
#include "textio/capped_list.h"
#include "textio/checked_write.h"
#include "stops/handled_stop.h"
#include "textio/io_state.h"
#include "textio/text_bytes.h"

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

// The syllable times in table order; expected is how many there are as a
// rule (one per mark and one more), so that they are placed once.
std::vector<SyllableTime> ReadSyllableTimes(FrameTable entry, std::int64_t expected) {
  std::vector<SyllableTime> times;
  times.reserve(static_cast<std::size_t>(expected));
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

// A colour marker that nothing closes on its line is written as text: one
// notice per physical line that holds one.
void ShowUnclosedColourSwitches(const CaptionText& caption,
                                std::span<const CaptionLine> lines) {
  CappedList<std::int64_t> places;
  LineCounter counter(caption.data);
  std::int64_t lastLine = 0;
  for (const CaptionLine& line : lines) {
    if (!HasUnclosedColourSwitch(line.text, caption.colourMarker)) continue;
    // The caption lines are views into the text, in order.
    const std::int64_t number =
        counter.LineOf(static_cast<std::size_t>(line.text.data() - caption.data.data()));
    if (number == lastLine) continue;
    lastLine = number;
    places.Add(number);
  }
  for (std::int64_t number : places.shown) {
    WriteLineChecked(ConsoleOut,
                     {" ** Attention : la ligne ", Piece::Count(number),
                      " du fichier \".txt\" ouvre un changement de couleur sans le fermer :"
                      " le marqueur et ce qui le suit sont ecrits tels quels"});
  }
  if (places.Unshown() > 0) {
    WriteLineChecked(ConsoleOut, {" ** Attention : et ", Piece::Count(places.Unshown()),
                                  places.Unshown() == 1
                                      ? " autre ligne avec un changement de couleur sans fin"
                                      : " autres lignes avec un changement de couleur sans fin"});
  }
}

// A song whose lines all appear alone, each after the one before is gone:
// leadIn is shorter than every silence between its lines. The notice gives
// the silences and a leadIn that shows most lines while the one before is
// sung. A leadIn of 0 or less shows a line with its first syllable, which
// is the setting's own choice: no notice then.
void ShowPreviewNotice(const KaraokeSong& song, const KaraokeSettings& settings,
                       bool leadInGiven) {
  if (settings.leadIn <= 0) return;
  const PreviewSummary summary = SummarizePreviews(song, settings.leadIn);
  if (summary.lineChanges == 0 || summary.previewed > 0) return;
  WriteChecked(ConsoleOut, {" ** Attention : aucune ligne n'est montree pendant que celle"
                            " d'avant est chantee : le leadIn (",
                            Piece::Count(settings.leadIn),
                            leadInGiven ? " ms, --lead-in)" : " ms, color.ini)",
                            " est plus court que chaque silence entre deux lignes ("});
  if (summary.shortestSilence != summary.longestSilence) {
    WriteChecked(ConsoleOut, {Piece::Count(summary.shortestSilence), " a "});
  }
  WriteLineChecked(ConsoleOut, {Piece::Count(summary.longestSilence), " ms)"});
  // Beyond what --lead-in takes, the times themselves are in doubt.
  if (summary.suggestedLeadIn > kMaxOptionMilliseconds) return;
  WriteLineChecked(ConsoleOut,
                   {"    avec un leadIn de ", Piece::Count(summary.suggestedLeadIn),
                    " ms (--lead-in ", Piece::Count(summary.suggestedLeadIn),
                    "), la ligne suivante est montree a ",
                    Piece::Count(summary.previewedWithSuggestion),
                    summary.previewedWithSuggestion == 1 ? " changement de ligne sur "
                                                         : " changements de ligne sur ",
                    Piece::Count(summary.lineChanges)});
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
  if (options.leadIn) settings.leadIn = *options.leadIn;
  if (options.pauseThreshold) settings.pauseThreshold = *options.pauseThreshold;
  // The notices come first: a cut line may explain a frame table that does
  // not fit.
  const CaptionTally& tally = TallyCaptionText(caption);
  ShowCaptionTextNotices(caption, tally);
  const std::vector<CaptionLine>& lines = tally.lines;
  const std::vector<SyllableTime> times = ReadSyllableTimes(firstEntry, tally.markCount + 1);
  ShowUnclosedColourSwitches(caption, lines);
  KaraokeSong song;
  song.lines = lines;
  song.colourMarker = caption.colourMarker;
  song.times = times;
  ShowPreviewNotice(song, settings, options.leadIn.has_value());
  ConsoleProgress progress;
  const KaraokeOutcome outcome = GenerateScreens(song, table, settings, sink, progress);
  if (outcome.fault != KaraokeFault::kNone) {
    StopOnFault(caption, lines, static_cast<std::int64_t>(times.size()),
                options.timingFile, outcome);
  }
  return {table, settings};
}
