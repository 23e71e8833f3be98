#ifndef VORNA_TIMING_LABEL_CHECK_H_
#define VORNA_TIMING_LABEL_CHECK_H_

// The texts a timing gives its entries (a label's text, the text after a
// frame list line's two numbers), checked against the syllables they time,
// with the notices that say where they part.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "caption/caption_text.h"
#include "timing/label_track.h"

// One entry's text as the file gives it, and the entry's line there.
struct TimingText {
  std::int64_t line = 0;
  std::string text;
};

// Where the texts come from, which the notices name: a label or a pair.
enum class TimingTextSource { kLabelTrack, kFrameList };

// The labels' texts, one per label, in order.
std::vector<TimingText> LabelTexts(const LabelTrack& track);

// The notices on the console, before the first SYNC block, when the texts
// differ from the syllables (the k-th entry timing the k-th syllable), as a
// singer reads them (SungForm): each place where the entries begin to shift
// against the syllables (an entry or an '&' missing or too many), with the
// entry's line in path, the syllable and its line in the caption text, and
// which way; then the first five texts that differ without a shift, and
// how many do. An entry without a text times any syllable; a text that is
// no UTF-8 is taken as Windows-1252, as a caption text is. Nothing when
// every text matches; the output does not depend on them.
// REQUIRES: the caption lines' beginning was set.
void ShowTimingTextNotices(std::span<const TimingText> texts, TimingTextSource source,
                           const CaptionText& caption, std::string_view path);

// A text for a console line: at most 40 bytes of it (never half a UTF-8
// character), control bytes as \xNN, "..." after a cut.
std::string ShownText(std::string_view text);

#endif  // VORNA_TIMING_LABEL_CHECK_H_
