/*
 * Turns a song image into a byte string and back. WriteSongImage and ReadSongImage visit the
 * fields in the same order, so a field added to one must be added at the same place in the other.
 * The writer appends through the Put helpers, while the reader pulls from one Reader, whose
 * position and good flag run through the whole parse. A failed read yields zero, false or an empty
 * text and lets the parse go on, so the flag is looked at before a count is used and once more at
 * the end.
 */
#include "studio/song_image.h"

#include <cstddef>

namespace {

constexpr std::string_view kMagic = "VKS1";

void PutUint32(std::string& out, std::uint32_t value) {
  // The lowest byte goes first whatever the host's byte order: 0x01020304 is written as 04 03 02
  // 01.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutUint16(std::string& out, std::int16_t value) {
  // The unsigned copy makes the shift bring in zeros for a negative value: -2 is 0xFFFE and is
  // written as FE FF.
  const auto bits = static_cast<std::uint16_t>(value);
  out += static_cast<char>(bits & 0xFF);
  out += static_cast<char>(bits >> 8);
}

void PutText(std::string& out, std::string_view text) {
  PutUint32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
  bool good = true;

  std::uint32_t Uint32() {
    // The reads never move at past bytes.size(), so this subtraction cannot wrap around.
    if (bytes.size() - at < 4) {
      good = false;
      return 0;
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    at += 4;
    return value;
  }
  std::int16_t Int16() {
    if (bytes.size() - at < 2) {
      good = false;
      return 0;
    }
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    at += 2;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  }
  // A flag is the byte 0 or 1, nothing else: one image, one form.
  bool Flag() {
    if (at >= bytes.size() || static_cast<unsigned char>(bytes[at]) > 1) {
      good = false;
      return false;
    }
    return bytes[at++] == 1;
  }
  std::string Text() {
    const std::uint32_t length = Uint32();
    // The length is held against the bytes left before anything is copied, so a length of
    // 4000000000 in a short image fails without an allocation.
    if (!good || bytes.size() - at < length) {
      good = false;
      return {};
    }
    std::string text(bytes.substr(at, length));
    at += length;
    return text;
  }
};

}  // namespace

std::string WriteSongImage(const SongImage& image) {
  std::string out(kMagic);
  PutUint32(out, static_cast<std::uint32_t>(image.leadIn));
  PutUint32(out, static_cast<std::uint32_t>(image.pauseThreshold));
  out += static_cast<char>(image.clearAfter ? 1 : 0);
  if (image.clearAfter) PutUint32(out, static_cast<std::uint32_t>(*image.clearAfter));
  out += static_cast<char>(image.utf8 ? 1 : 0);
  PutUint32(out, static_cast<std::uint32_t>(image.colours.size()));
  for (const ImageColour& colour : image.colours) {
    for (const std::string* text : {&colour.name, &colour.unsung, &colour.singing, &colour.sung}) {
      PutText(out, *text);
    }
  }
  PutUint32(out, static_cast<std::uint32_t>(image.lines.size()));
  for (const ImageLine& line : image.lines) {
    out += static_cast<char>(line.introBefore ? 1 : 0);
    PutUint16(out, line.charCount);
    PutUint16(out, line.markCount);
    PutText(out, line.text);
  }
  out += static_cast<char>(image.intro ? 1 : 0);
  if (image.intro) PutText(out, *image.intro);
  return out;
}

bool ReadSongImage(std::string_view bytes, SongImage& image) {
  if (!bytes.starts_with(kMagic)) return false;
  Reader in{bytes, kMagic.size()};
  // Starting afresh matters for clearAfter and intro: a 0 flag assigns nothing, so a value from an
  // earlier read would stay.
  image = SongImage{};
  image.leadIn = static_cast<std::int32_t>(in.Uint32());
  image.pauseThreshold = static_cast<std::int32_t>(in.Uint32());
  if (in.Flag()) image.clearAfter = static_cast<std::int32_t>(in.Uint32());
  image.utf8 = in.Flag();
  // Every colour takes at least 16 bytes: a count beyond what the bytes can
  // hold is refused before anything is reserved.
  const std::uint32_t colourCount = in.Uint32();
  // The 16 is four texts of at least a 4-byte length each: with 40 bytes left, a count of 2 passes
  // and 3 is refused.
  if (!in.good || colourCount > (bytes.size() - in.at) / 16) return false;
  image.colours.resize(colourCount);
  for (ImageColour& colour : image.colours) {
    for (std::string* text : {&colour.name, &colour.unsung, &colour.singing, &colour.sung}) {
      *text = in.Text();
    }
  }
  // Every line takes at least 9 bytes.
  const std::uint32_t lineCount = in.Uint32();
  // The 9 is one flag byte, two 2-byte counts and a 4-byte text length.
  if (!in.good || lineCount > (bytes.size() - in.at) / 9) return false;
  image.lines.resize(lineCount);
  for (ImageLine& line : image.lines) {
    line.introBefore = in.Flag();
    line.charCount = in.Int16();
    line.markCount = in.Int16();
    line.text = in.Text();
  }
  if (in.Flag()) image.intro = in.Text();
  // Bytes left over after the intro make the image invalid, just as missing ones do.
  return in.good && in.at == bytes.size();
}
