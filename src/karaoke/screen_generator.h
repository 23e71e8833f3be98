#ifndef VORNA_KARAOKE_SCREEN_GENERATOR_H_
#define VORNA_KARAOKE_SCREEN_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "karaoke/caption_line.h"
#include "karaoke/colour_table.h"
#include "karaoke/frame_fit.h"
#include "karaoke/screen.h"

// One syllable's time on the display, in milliseconds: the sequence start1,
// finish1, start2, ... is expected to increase.
struct SyllableTime {
  std::int32_t start = 0;
  std::int32_t finish = 0;
};

// A song as the karaoke sees it: its caption lines in order (no line at all
// is read as one empty line), the colour marker of the text they come from
// (kColourMarkerSingleByte or kColourMarkerUtf8) and one time per syllable
// mark, plus one after every line but the last. Everything is viewed, not
// owned: the caller keeps it alive for the call.
struct KaraokeSong {
  std::span<const CaptionLine> lines;
  std::string_view colourMarker = kColourMarkerSingleByte;
  std::span<const SyllableTime> times;
};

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

// Why a song's screens stop short. The screens handed over before it stand;
// nothing is handed over after it.
enum class KaraokeFault {
  kNone,
  // A colour switch names a colour the table does not hold.
  kUnknownColour,
  // The times do not fit the caption lines (nothing is handed over).
  kTimesShort,
  // A screen time beyond the signed 32-bit range (a negative leadIn, or one
  // millisecond added, next to the largest time).
  kTimeOutOfRange,
  // The end of the song (clearAfter after its last syllable) beyond that
  // range.
  kClearTimeOutOfRange,
};

struct KaraokeOutcome {
  KaraokeFault fault = KaraokeFault::kNone;
  // kUnknownColour: the index in song.lines of the line being rendered, and
  // the colour's name, a view into that line's text.
  std::size_t line = 0;
  std::string_view colourName;
  // kTimesShort: the first need the times leave unmet.
  FrameShortfall shortfall = FrameShortfall::kFits;
};

// The caption lines' counts that the times must fit (FindFrameShortfall).
CaptionCounts CountCaptionLines(std::span<const CaptionLine> lines);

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
KaraokeOutcome GenerateScreens(const KaraokeSong& song, const ColourTable& table,
                               const KaraokeSettings& settings, ScreenSink& sink,
                               KaraokeProgress& progress);

#endif  // VORNA_KARAOKE_SCREEN_GENERATOR_H_
