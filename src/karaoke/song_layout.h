#ifndef VORNA_KARAOKE_SONG_LAYOUT_H_
#define VORNA_KARAOKE_SONG_LAYOUT_H_

// Song in, screens out, as whole caption lines: what a writer needs that
// times each line and its syllables itself (a karaoke effect per syllable,
// a page that replays the song) rather than screen after screen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "karaoke/caption_writers.h"
#include "karaoke/screen_generator.h"

// One stay of a caption line on one row of the display: from the screen
// that first shows it there to the screen that clears or replaces it.
struct ShownLine {
  std::size_t line = 0;  // index in the song's lines
  int row = 0;           // 0 the upper row, 1 the lower
  std::int32_t appears = 0;
  // Absent when the line is still shown at the song's last screen.
  std::optional<std::int32_t> leaves;
  // The line's text in pieces, each with the three colours of its bytes
  // (every colour switch resolved, from the colour in effect where the line
  // was first rendered in this stay).
  std::vector<LinePiece> pieces;
  // The line's syllable times: syllable j (from 1) is times[j - 1].
  std::span<const SyllableTime> times;
};

struct SongLayout {
  // In the order of their appearance; a line shown twice (previewed, then
  // shown again alone after a gap) has a stay for each.
  std::vector<ShownLine> lines;
  // The intro points, as the time of the screen that follows each (absent
  // for one at the very end).
  std::vector<std::optional<std::int32_t>> introPoints;
  // What stopped the layout short; the stays before it stand.
  KaraokeOutcome outcome;
};

// The song's screens, made by GenerateScreens, as stays of whole lines.
// The pieces' texts and the stays' times are views into the song, valid
// while it is.
SongLayout LayOutSong(const KaraokeSong& song, const ColourTable& table,
                      const KaraokeSettings& settings);

#endif  // VORNA_KARAOKE_SONG_LAYOUT_H_
