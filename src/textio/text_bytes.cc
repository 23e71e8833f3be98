#include "textio/text_bytes.h"

namespace {

// The number of bytes of the well-formed character that begins at at, or 0.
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
  if (data.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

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
      if (count == 0) break;
      --count;
    }
  }
  return at;
}
