// ReadSongImage on the input, as the page's core reads the bytes a page
// holds (a page edited by hand may hold any).
//
// What must always hold:
//  - an image read back is written again as exactly the input's bytes
//    (the layout has one form for one image);
//  - no crash, no read outside the input and no reservation beyond what
//    the input can hold (ASan, UBSan, libFuzzer's memory limit).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "studio/song_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  SongImage image;
  if (ReadSongImage(bytes, image) && WriteSongImage(image) != bytes) {
    FuzzFailure("an image read does not write back as its bytes", bytes);
  }
  return 0;
}
