#ifndef VORNA_KARAOKE_SONG_H_
#define VORNA_KARAOKE_SONG_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "karaoke/caption_line.h"
#include "karaoke/colour_table.h"

// One syllable's time on the display, in milliseconds: the sequence start1,
// finish1, start2, ... is expected to increase.
struct SyllableTime {
  std::int32_t start = 0;
  std::int32_t finish = 0;
};

// A song as the karaoke sees it: its caption lines in order (no line at all
// is read as one empty line), the colour marker of the text they come from
// (kColourMarkerSingleByte or kColourMarkerUtf8) and the syllable times:
// one per syllable mark, in order, with a time after the marks of every
// line but the last (the one that tells when the next line appears) and at
// least one in all (FindFrameShortfall says which need is unmet); times
// beyond those are allowed. Everything is viewed, not owned: the caller
// keeps it alive for the call.
struct KaraokeSong {
  std::span<const CaptionLine> lines;
  std::string_view colourMarker = kColourMarkerSingleByte;
  std::span<const SyllableTime> times;
};

#endif  // VORNA_KARAOKE_SONG_H_
