#ifndef VORNA_KARAOKE_SCREEN_GENERATOR_H_
#define VORNA_KARAOKE_SCREEN_GENERATOR_H_

#include <cstdint>
#include <optional>

#include "caption/caption_text.h"
#include "colour/colour_table.h"
#include "karaoke/screen.h"
#include "timing/frame_table.h"

// The settings of the display, in milliseconds.
struct KaraokeSettings {
  // How long before its first syllable a line appears.
  std::int32_t leadIn = 0;
  // The silence after a syllable above which the line is shown sung up to it
  // at the syllable's end.
  std::int32_t pauseThreshold = 0;
  // After the last syllable's last frame, when the display is cleared;
  // without it the last screen stays.
  std::optional<std::int32_t> clearAfter;
  // The colour the caption text starts in.
  ColourEntry firstColour;
};

// Told how far the walk has come, one caption line at a time.
class KaraokeProgress {
 public:
  virtual ~KaraokeProgress() = default;
  // A caption line's syllables are about to be shown.
  virtual void StartLine(std::int16_t markCount) = 0;
  virtual void SyllableDone() = 0;
  // Every line but the last: its screens and the line change after it are
  // handed over.
  virtual void EndLine() = 0;
};

// Walks the caption lines and their syllables and hands every screen of the
// two-row karaoke display, and every intro point, to sink.
//
// The display: the first line is shown whole leadIn before its first
// syllable; at each syllable's start the line shows the syllables before it
// sung, the syllable singing and the rest unsung, and once more sung up to it
// at the syllable's end when more than pauseThreshold of silence follows;
// the next line is previewed in the other row from the first syllable that
// ends at or after its own appearance (leadIn before its first syllable).
// After a line the rows alternate, or, when the next line appears after the
// line's last syllable ends, the display is cleared 1 ms after that end and
// the next line is shown alone, upper row, 1 ms after its appearance.
//
// The frame table must fit the caption text: one entry per syllable mark,
// one more after every line but the last, and at least one.
//
// Stops: an unknown colour, a time beyond the signed 32-bit range (error
// 207).
void GenerateScreens(const CaptionText& caption, FrameTable firstEntry,
                     const ColourTable& table, const KaraokeSettings& settings,
                     ScreenSink& sink, KaraokeProgress& progress);

#endif  // VORNA_KARAOKE_SCREEN_GENERATOR_H_
