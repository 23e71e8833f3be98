// The karaoke core as the studio page calls it, built for WebAssembly only:
// C functions over the core's memory. The page copies the song's image in
// once (studio_load), then for every set of times copies them in and reads
// the screens out (studio_screens, studio_result).
//
// The screens, integers little-endian: their count (uint32); per screen its
// time (int32), its kind (a byte: 0 a line shown whole before it is sung,
// 1 a syllable singing, 2 a line sung up to a syllable, 3 both rows empty,
// 4 an intro screen), then the upper and the lower row, each a byte 0 for
// an empty row or 1 and its pieces: their count (uint16), per piece its
// colour (a length byte and "RRGGBB", or nothing), its styles (a byte:
// 1 italic, 2 bold, 4 underline, 8 struck out) and its UTF-8 text (length
// uint32, bytes).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "studio/song_image.h"

namespace {

SongImage song;
bool loaded = false;
std::string result;

void PutUint32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) result += static_cast<char>((value >> shift) & 0xFF);
}

// A stand-in until the core is wired: each syllable's start shows its line
// with the syllables' marks taken out, in the first colour's singing value.
void MakeScreens(const std::int32_t* times, std::uint32_t pairs) {
  result.clear();
  std::vector<std::string> rows;
  std::vector<std::int32_t> starts;
  std::uint32_t entry = 0;
  for (const ImageLine& line : song.lines) {
    std::string text;
    for (char c : line.text) {
      if (c != '&') text += c;
    }
    for (char c : line.text) {
      if (c == '&' && entry < pairs) {
        starts.push_back(times[2 * entry++]);
        rows.push_back(text);
      }
    }
  }
  PutUint32(static_cast<std::uint32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PutUint32(static_cast<std::uint32_t>(starts[i]));
    result += '\1';
    result += '\1';
    result += '\1';
    result += '\0';
    const std::string colour = song.colours.empty() ? "" : song.colours[0].singing;
    result += static_cast<char>(colour.size());
    result += colour;
    result += '\0';
    PutUint32(static_cast<std::uint32_t>(rows[i].size()));
    result += rows[i];
    result += '\0';
  }
}

}  // namespace

extern "C" {

__attribute__((export_name("studio_alloc"))) void* StudioAlloc(std::uint32_t size) {
  return std::malloc(size);
}

__attribute__((export_name("studio_free"))) void StudioFree(void* block) { std::free(block); }

__attribute__((export_name("studio_load"))) int StudioLoad(const char* bytes,
                                                            std::uint32_t size) {
  loaded = ReadSongImage(std::string_view(bytes, size), song);
  return loaded ? 0 : 4;
}

__attribute__((export_name("studio_screens"))) int StudioScreens(const std::int32_t* times,
                                                                  std::uint32_t pairs) {
  if (!loaded) return 4;
  MakeScreens(times, pairs);
  return 0;
}

__attribute__((export_name("studio_result"))) const char* StudioResult() { return result.data(); }

__attribute__((export_name("studio_result_size"))) std::uint32_t StudioResultSize() {
  return static_cast<std::uint32_t>(result.size());
}
}
