#ifndef VORNA_STUDIO_STUDIO_SONG_H_
#define VORNA_STUDIO_STUDIO_SONG_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "caption/caption_text.h"
#include "colour/colour_table.h"
#include "studio/studio_page.h"

// What the page is made from: the song as the run read it.
struct StudioSource {
  std::string_view name;  // the song's name, as given
  const CaptionText* caption = nullptr;  // its caption lines' beginning set
  ColourTable colours = nullptr;
  std::int32_t leadIn = 0;
  std::int32_t pauseThreshold = 0;
  std::optional<std::int32_t> clearAfter;
  double rate = 0;  // frames a second, 0 when unknown
  // The intro file's bytes, when it exists.
  std::optional<std::string> intro;
  // The timing, milliseconds in table order; empty for a song without one.
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;
};

// The page's song: its caption lines and syllables (texts as the label
// track writes them), the timing, and the image the page's core reads.
StudioSong MakeStudioSong(const StudioSource& source);

// The frame rate the caption text's first token gives, 0 for none.
double CaptionRate(CaptionText& caption);

// Whether the bytes of a syllable, from its '&' to the next '&' or the
// line's end, end with a blank once colour switches and mark-up tags at
// their end are set aside: the syllable ends a word.
bool EndsWord(std::string_view syllable, std::string_view marker);

#endif  // VORNA_STUDIO_STUDIO_SONG_H_
