#ifndef VORNA_KARAOKE_DRIVER_H_
#define VORNA_KARAOKE_DRIVER_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "caption/caption_text.h"
#include "karaoke/screen.h"
#include "karaoke/screen_generator.h"
#include "timing/frame_table.h"

struct KaraokeOptions {
  // Milliseconds after the last syllable's last frame at which the display
  // is cleared; without it the last screen stays.
  std::optional<std::int32_t> clearAfter;
  // For this run, in place of color.ini's settings of the same names.
  std::optional<std::int32_t> leadIn;
  std::optional<std::int32_t> pauseThreshold;
  // The label track the syllable times come from, as the stop of a frame
  // table that does not fit names it; empty for the frame list.
  std::string_view timingFile;
};

// The karaoke phase of a run: loads color.ini with its console report,
// shows the caption text's notices (with the caption lines whose colour
// marker is never closed, and a song whose lines are never previewed while
// the one before is sung, with the leadIn that would show them), checks that the frame table fits the
// caption text (the handled stop, before the first screen, when it does
// not), then makes the screens into sink with a progress line per caption
// line on the console. Returns the colour table and the settings the
// screens were made with (the studio page carries them).
struct KaraokeRun {
  ColourTable colours = nullptr;
  KaraokeSettings settings;
};
KaraokeRun DriveKaraoke(CaptionText& caption, FrameTable firstEntry,
                        const KaraokeOptions& options, ScreenSink& sink);

#endif  // VORNA_KARAOKE_DRIVER_H_
