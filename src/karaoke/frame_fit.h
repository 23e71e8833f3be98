#ifndef VORNA_KARAOKE_FRAME_FIT_H_
#define VORNA_KARAOKE_FRAME_FIT_H_

#include <cstdint>

// What the karaoke needs of the syllable times, counted on the caption
// lines: one entry per syllable mark, at least one entry, and one entry
// after the entries of every line but the last (it gives the next line's
// appearance time).
struct CaptionCounts {
  std::int64_t lineCount = 0;
  std::int64_t markCount = 0;
  std::int64_t lastLineMarks = 0;
};

// The first need a table of entryCount entries leaves unmet, in the order
// above, or kFits.
enum class FrameShortfall { kFits, kOnePerMark, kAtLeastOne, kOneAfterLastLine };

FrameShortfall FindFrameShortfall(const CaptionCounts& counts, std::int64_t entryCount);

#endif  // VORNA_KARAOKE_FRAME_FIT_H_
