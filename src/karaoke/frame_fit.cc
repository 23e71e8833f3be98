#include "karaoke/frame_fit.h"

FrameShortfall FindFrameShortfall(const CaptionCounts& counts, std::int64_t entryCount) {
  if (counts.markCount > entryCount) return FrameShortfall::kOnePerMark;
  if (entryCount == 0) return FrameShortfall::kAtLeastOne;
  // Here markCount <= entryCount; only a last line without syllable marks
  // can leave the line before it without its look-ahead entry.
  if (counts.lineCount > 1 && counts.markCount - counts.lastLineMarks + 1 > entryCount) {
    return FrameShortfall::kOneAfterLastLine;
  }
  return FrameShortfall::kFits;
}
