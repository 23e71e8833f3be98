#include "karaoke_driver.h"

#include <cstdint>
#include <string_view>

#include "colour/colour_table.h"
#include "karaoke/frame_fit.h"
#include "karaoke/screen_generator.h"
#include "textio/checked_write.h"
#include "textio/program_stop.h"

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

// The frame table's limits (FindFrameShortfall). The tally counts the
// caption lines with the same reader as the generation walks them. A table
// that breaks the limits is the handled stop: no screen is made and no
// entry beyond the table is ever read.
void CheckFrameTableLimits(const CaptionText& caption, const CaptionTally& tally,
                           FrameTable firstEntry, std::string_view timingFile) {
  const std::int64_t entryCount = CountEntries(firstEntry);
  const CaptionCounts counts{tally.lineCount, tally.markCount, tally.lastLineMarks};
  FrameTableLimit limit = FrameTableLimit::kOnePerMark;
  switch (FindFrameShortfall(counts, entryCount)) {
    case FrameShortfall::kFits:
      return;
    case FrameShortfall::kOnePerMark:
      limit = FrameTableLimit::kOnePerMark;
      break;
    case FrameShortfall::kAtLeastOne:
      limit = FrameTableLimit::kAtLeastOne;
      break;
    case FrameShortfall::kOneAfterLastLine:
      limit = FrameTableLimit::kOneAfterLastLine;
      break;
  }
  StopOnFrameTableLimits(caption, timingFile, tally.markCount, entryCount, limit);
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

void DriveKaraoke(CaptionText& caption, FrameTable firstEntry,
                  const KaraokeOptions& options, ScreenSink& sink) {
  ColourTable table = nullptr;
  KaraokeSettings settings;
  settings.clearAfter = options.clearAfter;
  LoadColours(table, settings);
  // The notices come first: a cut line may explain a frame table that does
  // not fit.
  const CaptionTally& tally = TallyCaptionText(caption);
  ShowCaptionTextNotices(caption, tally);
  CheckFrameTableLimits(caption, tally, firstEntry, options.timingFile);
  ConsoleProgress progress;
  GenerateScreens(caption, firstEntry, table, settings, sink, progress);
}
