#ifndef VORNA_STUDIO_SONG_IMAGE_H_
#define VORNA_STUDIO_SONG_IMAGE_H_

// What the studio page's karaoke core needs of a song, as bytes: the page
// carries them, and the core built for the browser reads them back. The
// program and the browser's core share this one unit, so the two ends
// always agree on the layout.
//
// Layout, integers little-endian: "VKS1"; leadIn, pauseThreshold (int32);
// a byte 1 and clearAfter (int32), or a byte 0; a byte 1 for a UTF-8
// caption text, 0 for Windows-1252; the colour count (uint32), then each
// colour's name, unsung, singing and sung values; the caption line count
// (uint32), then each line's intro flag (a byte), character and syllable
// mark counts (int16 each) and text; a byte 1 and the intro file, or a byte
// 0. A text is its length (uint32) then its bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImageColour {
  std::string name;
  std::string unsung;
  std::string singing;
  std::string sung;
};

struct ImageLine {
  std::string text;  // the caption line's bytes, marks included
  std::int16_t charCount = 0;
  std::int16_t markCount = 0;
  bool introBefore = false;
};

struct SongImage {
  std::int32_t leadIn = 0;
  std::int32_t pauseThreshold = 0;
  std::optional<std::int32_t> clearAfter;
  bool utf8 = true;
  // In the colour table's order of search: a name defined twice is found
  // with its first entry here.
  std::vector<ImageColour> colours;
  // The caption lines as the program cut them.
  std::vector<ImageLine> lines;
  // The intro file's bytes, whose blocks are screens at the intro points.
  std::optional<std::string> intro;
};

std::string WriteSongImage(const SongImage& image);

// False for bytes that are no whole image (image is then unspecified).
bool ReadSongImage(std::string_view bytes, SongImage& image);

#endif  // VORNA_STUDIO_SONG_IMAGE_H_
