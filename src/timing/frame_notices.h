#ifndef VORNA_TIMING_FRAME_NOTICES_H_
#define VORNA_TIMING_FRAME_NOTICES_H_

// Mistakes in the frame list and the rate that the program gets past
// without a stop, told on the console at the end of the frame table phase:
// a rate below 1 or above 300 frames a second; a pair that goes backwards
// (its last frame before its first, or its first before the last frame of
// the pair before it), which the conversion makes increasing; pairs left
// over after the caption text's syllable marks have taken theirs, the sign
// of a missing '&' (every later syllable then takes its neighbour's pair).
// None of them changes the output.

#include <cstdint>
#include <string_view>
#include <vector>

#include "caption/caption_text.h"
#include "textio/text_file.h"
#include "timing/frame_table.h"
#include "timing/label_track.h"
#include "timing/real48.h"

enum class BackwardsPair {
  kFinishBeforeStart,     // its last frame comes before its first
  kStartBeforePrevious,   // its first frame comes before the previous last
};

struct BackwardsPairNotice {
  std::int64_t line;  // in the frame list, from 1; 0 when it is not known
  BackwardsPair kind;
};

struct FrameListNotices {
  bool rateOutOfRange = false;
  // The first backwards pairs (kShownNoticesOfAKind at most, limits.h), and their number.
  std::vector<BackwardsPairNotice> backwards;
  std::int64_t backwardsCount = 0;
  // The pairs that no syllable mark takes, and the line of the first.
  std::int64_t leftOverCount = 0;
  std::int64_t leftOverLine = 0;
  // The label track read as the frame list, which the notices name; empty
  // for the frame list.
  std::string_view labelTrack;
};

// Looks at the rate, the frames as read (before their conversion) and the
// caption lines. The lines of the pairs named are found by reading the frame
// list again, as frameFile was opened, only when a pair is to be named and
// the list is a file with a size (not a pipe); a failure there is dropped
// (the lines stay unknown).
// REQUIRES: frameTable holds the pairs in file order, unconverted; the
// caption lines' beginning is set.
FrameListNotices FindFrameListNotices(const TextFile& frameFile,
                                      const CaptionText& caption,
                                      FrameTable frameTable, Real48 rate);

// The same notices for a label track read as the frame list (no rate):
// its labels name their lines. REQUIRES: frameTable holds the labels' times
// in file order, not yet raised; the caption lines' beginning is set; the
// path outlives the notices.
FrameListNotices FindLabelTrackNotices(const LabelTrack& track, std::string_view trackPath,
                                       const CaptionText& caption, FrameTable frameTable);

// One console line per notice, checked; nothing when there is none.
void ShowFrameListNotices(const FrameListNotices& notices);

#endif  // VORNA_TIMING_FRAME_NOTICES_H_
