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
#include <optional>
#include <string_view>
#include <vector>

#include "caption/caption_text.h"
#include "textio/capped_list.h"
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
  // The backwards pairs.
  CappedList<BackwardsPairNotice> backwards;
  // The pairs that no syllable mark takes, and the line of the first.
  std::int64_t leftOverCount = 0;
  std::int64_t leftOverLine = 0;
  // The label track read as the frame list, which the notices name; empty
  // for the frame list.
  std::string_view labelTrack;
};

// Watches the pairs in file order as they are read, so that the notices
// need no second read of the list (which a pipe could not give anyway).
struct FramePairWatch {
  // The pairs the caption lines take (see StartPairWatch).
  std::int64_t taken = 0;
  std::int64_t count = 0;
  // The last frame of the pair seen before, as read.
  std::int32_t previousFinish = 0;
  // What the pair seen last is named in: a backwards notice, the left-over one.
  bool lastIsBackwards = false;
  bool lastIsLeftOver = false;
  FrameListNotices notices;
};

// A watch for the caption text's syllable marks: one pair per mark, and one
// more when the last caption line holds none.
// REQUIRES: the caption lines' beginning is set.
FramePairWatch StartPairWatch(CaptionText& caption);

// The next pair in file order, its frames as read (before any conversion).
// Returns whether a notice names it; the caller then gives its line with
// NameWatchedPair (only then, since finding a line may cost a scan).
bool WatchPair(FramePairWatch& watch, std::int32_t start, std::int32_t finish);

// The line (from 1) of the pair WatchPair saw last.
void NameWatchedPair(FramePairWatch& watch, std::int64_t line);

// The notices of the pairs watched, and the rate's (a frame list's rate; a
// label track has none: pass nothing). A label track's notices name it.
FrameListNotices FinishPairWatch(FramePairWatch& watch, std::optional<Real48> rate,
                                 std::string_view labelTrack = {});

// One console line per notice, checked; nothing when there is none.
void ShowFrameListNotices(const FrameListNotices& notices);

#endif  // VORNA_TIMING_FRAME_NOTICES_H_
