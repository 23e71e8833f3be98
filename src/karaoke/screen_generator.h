#ifndef VORNA_KARAOKE_SCREEN_GENERATOR_H_
#define VORNA_KARAOKE_SCREEN_GENERATOR_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "caption/caption_text.h"
#include "karaoke/screen.h"
#include "timing/frame_table.h"

struct KaraokeOptions {
  // Milliseconds after the last syllable's last frame at which the display
  // is cleared; without it the last screen stays.
  std::optional<std::int32_t> clearAfter;
  // The label track the syllable times come from, as the stop of a frame
  // table that does not fit names it; empty for the frame list.
  std::string_view timingFile;
  // When given, receives color.ini's two settings once they are read.
  std::int32_t* leadInOut = nullptr;
  std::int32_t* pauseThresholdOut = nullptr;
};

// Loads the colour table (with its console report), checks that the frame
// table fits the caption text, then walks the caption lines and their
// syllables and hands every screen of the two-row karaoke display, and every
// intro point, to sink, with the progress lines on the console.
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
// Stops: an unknown colour, a frame table that does not fit (the handled
// stop, before the first screen), a time beyond the signed 32-bit range
// (error 207).
void GenerateScreens(CaptionText& caption, FrameTable firstEntry,
                     const KaraokeOptions& options, ScreenSink& sink);

#endif  // VORNA_KARAOKE_SCREEN_GENERATOR_H_
