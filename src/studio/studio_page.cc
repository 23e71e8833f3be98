/*
 * Builds the studio page as one string: the song becomes a JSON text, then that text and the core
 * are put into the template in base64, each at its mark. The song image is encoded to base64
 * inside the JSON already, so its bytes are encoded twice by the time they are in the page.
 */
#include "studio/studio_page.h"

#include <cstdio>

namespace {

constexpr std::string_view kSongMark = "@@SONG@@";
constexpr std::string_view kCoreMark = "@@CORE@@";

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // Where plain char is signed, the bytes of a UTF-8 sequence are negative and would pass the
    // test for control characters below; the unsigned value keeps them out of it.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendNumber(std::string& out, std::int64_t value) { out += std::to_string(value); }

void ReplaceOnce(std::string& page, std::string_view mark, std::string_view by) {
  // The first occurrence alone is replaced, and a template without the mark is left as it is.
  const std::size_t at = page.find(mark);
  if (at != std::string::npos) page.replace(at, mark.size(), by);
}

}  // namespace

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes gives four digits: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form one 24-bit number that is cut into four 6-bit digits from the top: 01 02 03
    // gives 0, 16, 8 and 3, written AQID.
    const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(value >> shift) & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    // One or two bytes are left, and the missing ones count as zero bits. The single byte 01 gives
    // the digits 0 and 16 and then padding: AQ==.
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (left == 2) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(value >> 18) & 63];
    out += kDigits[(value >> 12) & 63];
    out += left == 2 ? kDigits[(value >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string StudioSongJson(const StudioSong& song) {
  std::string out = "{\"name\":";
  AppendJsonString(out, song.name);
  char rate[32];
  // Six significant digits are kept and trailing zeros dropped, so 25.0 is written as 25.
  std::snprintf(rate, sizeof rate, "%.6g", song.rate);
  out += ",\"rate\":";
  out += rate;
  out += ",\"leadIn\":";
  AppendNumber(out, song.leadIn);
  out += ",\"pause\":";
  AppendNumber(out, song.pauseThreshold);
  out += ",\"needed\":";
  AppendNumber(out, song.neededEntries);
  out += ",\"lines\":[";
  for (std::size_t i = 0; i < song.lines.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"first\":";
    AppendNumber(out, song.lines[i].firstSyllable);
    out += ",\"count\":";
    AppendNumber(out, song.lines[i].syllableCount);
    out += '}';
  }
  out += "],\"syllables\":[";
  for (std::size_t i = 0; i < song.syllables.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"text\":";
    AppendJsonString(out, song.syllables[i].text);
    out += ",\"line\":";
    AppendNumber(out, song.syllables[i].line);
    // The key is written for true alone; its absence stands for false.
    if (song.syllables[i].spaceAfter) out += ",\"sp\":1";
    out += '}';
  }
  out += "],\"entries\":[";
  for (std::size_t i = 0; i < song.entries.size(); ++i) {
    if (i > 0) out += ',';
    out += '[';
    AppendNumber(out, song.entries[i].first);
    out += ',';
    AppendNumber(out, song.entries[i].second);
    out += ']';
  }
  // This key holds the song image, not the karaoke core's own bytes, which StudioPage puts in
  // separately. Base64 has no quote or backslash, so it needs no escaping.
  out += "],\"core\":\"";
  out += Base64(song.image);
  out += "\"}";
  return out;
}

std::string StudioPage(const StudioSong& song, std::string_view pageTemplate,
                       std::string_view core) {
  // Base64 holds no '@': neither text put in can make a mark of its own.
  std::string page(pageTemplate);
  ReplaceOnce(page, kCoreMark, Base64(core));
  ReplaceOnce(page, kSongMark, Base64(StudioSongJson(song)));
  return page;
}
