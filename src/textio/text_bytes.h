#ifndef VORNA_TEXTIO_TEXT_BYTES_H_
#define VORNA_TEXTIO_TEXT_BYTES_H_

// The byte conventions of the program's text, shared by the text file layer
// and by the caption text, which is read whole into memory.
//  - a line ends at CR; one LF right after that CR belongs to the line end,
//    a lone LF is an ordinary byte;
//  - the byte 0x1A ends the data for good;
//  - blanks are the bytes of value 0x20 or less, 0x1A excepted: they separate
//    number tokens, across line ends.

#include <cstddef>
#include <string_view>

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfFileMark = 0x1A;

inline bool IsBlankByte(int b) {
  return b >= 0 && b <= 0x20 && b != kEndOfFileMark;
}

// In data that holds no 0x1A: the length of the line that starts at begin
// (up to its CR or the end of data).
inline std::size_t LineLength(std::string_view data, std::size_t begin) {
  std::size_t end = data.find(kCr, begin);
  return (end == std::string_view::npos ? data.size() : end) - begin;
}

// In data that holds no 0x1A: the index after the line end at or after
// at (CR, and one LF right after it), or data.size().
inline std::size_t AfterLineEnd(std::string_view data, std::size_t at) {
  std::size_t cr = data.find(kCr, at);
  if (cr == std::string_view::npos) return data.size();
  ++cr;
  if (cr < data.size() && data[cr] == kLf) ++cr;
  return cr;
}

// The index of the first byte at or after at that is no blank.
inline std::size_t AfterBlanks(std::string_view data, std::size_t at) {
  while (at < data.size() && IsBlankByte(static_cast<unsigned char>(data[at]))) {
    ++at;
  }
  return at;
}

#endif  // VORNA_TEXTIO_TEXT_BYTES_H_
