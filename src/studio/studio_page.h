#ifndef VORNA_STUDIO_STUDIO_PAGE_H_
#define VORNA_STUDIO_STUDIO_PAGE_H_

// The studio page: one self-contained HTML file that plays the user's own
// media with the song's karaoke over it, times the syllables by tapping and
// fixes them on the waveform, and exports the timing as a label track. It
// holds the song (as base64 of a JSON text, so no byte of the caption text
// can end the script block that carries it) and the karaoke core built to
// WebAssembly (base64 too); it needs no network and no server.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct StudioLine {
  std::int64_t firstSyllable = 0;  // index in StudioSong::syllables
  std::int64_t syllableCount = 0;
};

struct StudioSyllable {
  std::string text;  // UTF-8, as the label track writes it
  std::int64_t line = 0;  // index in StudioSong::lines
  bool spaceAfter = false;  // a blank ends it in the caption line: a word ends
};

struct StudioSong {
  std::string name;  // UTF-8
  double rate = 0;   // frames a second; 0 when the song gives none
  std::int32_t leadIn = 0;
  std::int32_t pauseThreshold = 0;
  std::vector<StudioLine> lines;
  std::vector<StudioSyllable> syllables;
  // The frame table, milliseconds; empty for a song without timing.
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;
  // How many entries the caption text needs at least.
  std::int64_t neededEntries = 0;
  std::string image;  // WriteSongImage's bytes
};

// The page: pageTemplate with its song mark replaced by the song and its
// core mark by the core's bytes, each in base64.
std::string StudioPage(const StudioSong& song, std::string_view pageTemplate,
                       std::string_view core);

// The song as the page reads it (before base64): a JSON text.
std::string StudioSongJson(const StudioSong& song);

std::string Base64(std::string_view bytes);

// The page and the core built into the program; empty when the program
// was built without them.
std::string_view StudioPageTemplate();
std::string_view StudioCore();
inline bool StudioPageBuilt() { return !StudioCore().empty(); }

#endif  // VORNA_STUDIO_STUDIO_PAGE_H_
