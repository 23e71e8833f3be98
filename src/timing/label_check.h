#ifndef VORNA_TIMING_LABEL_CHECK_H_
#define VORNA_TIMING_LABEL_CHECK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "caption/caption_text.h"
#include "timing/label_track.h"

// A label whose text differs from the syllable it times.
struct LabelMismatch {
  std::int64_t labelLine = 0;    // in the label track
  std::string labelText;         // blanks at its ends dropped
  std::int64_t captionLine = 0;  // in the caption text
  std::string syllableText;
};

// The labels that have a text, each compared with the syllable it times
// (the k-th label with the k-th syllable of the caption text), both without
// the blanks at their ends, case kept; a label text that is no UTF-8 is
// taken as Windows-1252, as a caption text is. Returns the first
// mismatches, at most limit of them, and counts all of them in total.
// Labels beyond the last syllable are not compared.
// REQUIRES: the caption lines' beginning was set.
std::vector<LabelMismatch> FindLabelMismatches(const LabelTrack& track,
                                               const CaptionText& caption,
                                               std::size_t limit,
                                               std::int64_t& total);

// The notices on the console, before the first SYNC block: the first five
// mismatches, each with the label track's line and the caption text's line
// (a missing or extra '&' shows where the texts begin to shift), then how
// many there are in all. Nothing when every text matches. The output does not
// depend on them.
void ShowLabelTextNotices(const LabelTrack& track, const CaptionText& caption,
                          std::string_view labelPath);

// A text for a console line: at most 40 bytes of it (never half a UTF-8
// character), control bytes as \xNN, "..." after a cut.
std::string ShownText(std::string_view text);

#endif  // VORNA_TIMING_LABEL_CHECK_H_
