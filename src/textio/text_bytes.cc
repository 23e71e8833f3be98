/*
 * Validates, converts, measures and escapes text in memory, and counts line ends over successive
 * blocks. Validation steps from character to character through Utf8CharLength, while counting and
 * cutting only tell continuation bytes from the rest, so they rely on text that is already well
 * formed. The one state that outlives a call is the CR flag, which the caller of CountLineEnds
 * holds.
 */
#include "textio/text_bytes.h"

namespace {

// The characters of Windows-1252 from 0x80 to 0x9F, as Unicode.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::size_t Utf8CharLength(std::string_view data, std::size_t at) {
  const auto byte = [&data](std::size_t i) {
    return static_cast<unsigned char>(data[i]);
  };
  const unsigned lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The range of the first continuation byte excludes the overlong forms,
  // the surrogates and everything beyond U+10FFFF.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  // C0 and C1 could only begin overlong forms of characters below 0x80, so two-byte leads start at
  // C2. They, stray continuation bytes and leads above F4 end in the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise pass the end of data. E2 82 at the
  // very end leaves 2 bytes for a length of 3 and gives 0.
  if (data.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

std::size_t Windows1252ByteAsUtf8(unsigned char byte, char (&out)[3]) {
  // Outside 0x80 to 0x9F a byte equals its Unicode value. So 0x80 becomes U+20AC and then E2 82
  // AC, while 0xE9 stays U+00E9 and becomes C3 A9.
  const char32_t code = byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (code >> 12));
  out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code & 0x3F));
  return 3;
}

void AppendWindows1252AsUtf8(std::string_view text, std::string& out) {
  char utf8[3];
  for (char c : text) {
    out.append(utf8, Windows1252ByteAsUtf8(static_cast<unsigned char>(c), utf8));
  }
}

std::size_t FirstInvalidUtf8(std::string_view data) {
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t length = Utf8CharLength(data, at);
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

std::size_t CountUtf8Chars(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(c))) ++count;
  }
  return count;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(text[at]))) {
      // Stopping only at the start of the next character keeps the last one whole: for 61 C3 A9 62
      // and a count of 2, the loop passes A9 and returns 3.
      if (count == 0) break;
      --count;
    }
  }
  return at;
}

// Unlike IsBlankByte, this takes 0x1A as a blank too. The casts keep bytes from 0x80 up from
// comparing as negative where char is signed. Text of blanks alone gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return text.substr(begin, end - begin);
}

EscapedByte::EscapedByte(unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  text[0] = '\\';
  text[1] = 'x';
  text[2] = kHex[b >> 4];
  text[3] = kHex[b & 0xF];
}

void AppendEscapingControls(std::string& out, std::string_view text) {
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (IsControlByte(b)) {
      out += EscapedByte(b).view();
    } else {
      out += c;
    }
  }
}

// The line ends in bytes, a CR LF counting once; afterCr carries a CR that
// ended the bytes before.
std::int64_t CountLineEnds(const char* bytes, std::size_t count, bool& afterCr) {
  // An empty block leaves afterCr as it was, so a CR before it still pairs with an LF after it.
  if (count == 0) return 0;
  // Every CR and every LF, less each LF that follows a CR: a loop without
  // branches (every block read goes through it).
  std::int64_t ends = afterCr && bytes[0] == kLf ? -1 : 0;
  // Stops one byte short because it looks at the next byte; the last byte is added below. A CR
  // there counts at once, and the next call starts at -1 if it begins with LF: "a\r" gives 1, then
  // "\nb" gives 0.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const bool cr = bytes[i] == kCr;
    ends += int{cr} + int{bytes[i] == kLf} - int{cr & (bytes[i + 1] == kLf)};
  }
  const char last = bytes[count - 1];
  ends += int{last == kCr} + int{last == kLf};
  afterCr = last == kCr;
  return ends;
}
