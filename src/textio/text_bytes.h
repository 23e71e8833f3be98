#ifndef VORNA_TEXTIO_TEXT_BYTES_H_
#define VORNA_TEXTIO_TEXT_BYTES_H_

// The byte conventions of the program's text, shared by the text file layer
// and by the caption text, which is read whole into memory.
//  - a line ends at CR LF, at a lone CR or at a lone LF; LF followed by CR
//    is two line ends;
//  - the byte 0x1A ends the data for good;
//  - blanks are the bytes of value 0x20 or less, 0x1A excepted: they separate
//    number tokens, across line ends;
//  - a file may begin with the UTF-8 mark EF BB BF, which is no part of its
//    data; one that begins with FF FE or FE FF is UTF-16, which the program
//    does not read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfFileMark = 0x1A;
constexpr std::string_view kLineEndBytes = "\r\n";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

inline bool IsBlankByte(int b) {
  return b >= 0 && b <= 0x20 && b != kEndOfFileMark;
}

inline bool IsLineEndByte(int b) { return b == kCr || b == kLf; }

// The line ends in bytes, a CR LF counting once; afterCr carries a CR that
// ended the bytes before, and tells the next call whether these ended with
// one.
std::int64_t CountLineEnds(const char* bytes, std::size_t count, bool& afterCr);

// True when bytes begin with one of the two UTF-16 byte-order marks.
inline bool BeginsWithUtf16Mark(std::string_view bytes) {
  return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}

// The index of the first CR or LF at or after at, or data.size(). One
// window of bytes at a time, searched for LF and then for CR in front of
// it: two fast searches instead of a test per byte (find_first_of even
// makes a call per byte), and the window bounds the search for a byte the
// text may not hold at all (no CR in a text with LF line ends).
inline std::size_t LineEndAt(std::string_view data, std::size_t at) {
  constexpr std::size_t kWindow = 256;
  while (at < data.size()) {
    const char* begin = data.data() + at;
    std::size_t size = data.size() - at < kWindow ? data.size() - at : kWindow;
    const void* lf = std::memchr(begin, kLf, size);
    std::size_t limit =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin)
                      : size;
    const void* cr = std::memchr(begin, kCr, limit);
    if (cr != nullptr) {
      return at + static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
    }
    if (lf != nullptr) return at + limit;
    at += size;
  }
  return data.size();
}

// In data that holds no 0x1A: the length of the line that starts at begin
// (up to its CR or LF, or the end of data).
inline std::size_t LineLength(std::string_view data, std::size_t begin) {
  return LineEndAt(data, begin) - begin;
}

// In data that holds no 0x1A: the index after the line end at or after
// at (a CR with one LF right after it, a lone CR or a lone LF), or
// data.size().
inline std::size_t AfterLineEnd(std::string_view data, std::size_t at) {
  std::size_t end = LineEndAt(data, at);
  if (end == data.size()) return end;
  if (data[end++] == kCr && end < data.size() && data[end] == kLf) ++end;
  return end;
}

// The index of the first byte at or after at that is no blank.
inline std::size_t AfterBlanks(std::string_view data, std::size_t at) {
  while (at < data.size() && IsBlankByte(static_cast<unsigned char>(data[at]))) {
    ++at;
  }
  return at;
}

// Line numbers of data read whole, from 1, for indexes met in increasing
// order: each call goes on from where the one before it stopped.
struct LineCounter {
  explicit LineCounter(std::string_view text) : data(text) {}

  // The number of the line that holds the byte at index at.
  std::int64_t LineOf(std::size_t at) {
    for (;;) {
      std::size_t next = AfterLineEnd(data, lineBegin);
      if (next > at || next == lineBegin) return number;
      lineBegin = next;
      ++number;
    }
  }

  std::string_view data;
  std::size_t lineBegin = 0;
  std::int64_t number = 1;
};

// The index of the first byte of data that does not begin, or continue, a
// well-formed UTF-8 character (no overlong forms, no surrogates, nothing
// beyond U+10FFFF; a character cut by the end of data is not well formed),
// or npos when all of data is UTF-8.
std::size_t FirstInvalidUtf8(std::string_view data);

// The number of bytes of the well-formed UTF-8 character that begins at
// data[at], or 0. REQUIRES: at < data.size().
std::size_t Utf8CharLength(std::string_view data, std::size_t at);

// A byte of Windows-1252 text as UTF-8, in out; returns its length (1 to
// 3). The five bytes that code page leaves undefined stand for the control
// characters of their value.
std::size_t Windows1252ByteAsUtf8(unsigned char byte, char (&out)[3]);

// Appends text, in Windows-1252, to out in UTF-8.
void AppendWindows1252AsUtf8(std::string_view text, std::string& out);

// In UTF-8 text: whether the byte continues a character (10xxxxxx).
inline bool IsUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// In well-formed UTF-8 text: the number of characters, and the number of
// bytes of its first count characters (all of it when it holds fewer).
std::size_t CountUtf8Chars(std::string_view text);
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t count);

// The text without the bytes of 0x20 or less at its two ends.
std::string_view TrimBlanks(std::string_view text);

// A control byte: below 0x20, or 0x7F. Text from outside that is shown on a
// line (an argument, a token, a label) shows these escaped, so that it stays
// on its line.
inline bool IsControlByte(unsigned char b) { return b < 0x20 || b == 0x7F; }

// The four bytes \xNN (two upper-case hex digits) that show byte b.
struct EscapedByte {
  explicit EscapedByte(unsigned char b);
  std::string_view view() const { return {text, sizeof text}; }
  char text[4];
};

// Appends text to out, each control byte as \xNN.
void AppendEscapingControls(std::string& out, std::string_view text);

#endif  // VORNA_TEXTIO_TEXT_BYTES_H_
