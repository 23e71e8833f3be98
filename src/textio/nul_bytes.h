#ifndef VORNA_TEXTIO_NUL_BYTES_H_
#define VORNA_TEXTIO_NUL_BYTES_H_

// NUL bytes in a text input. No text the program reads holds one: a file
// with NUL bytes is UTF-16 saved without its mark (every other byte of
// Latin text is then NUL), or no text at all. Read as bytes, such a file
// gives numbers and captions made of halves of characters, so it is stopped
// before anything is written.

#include <cstddef>
#include <string_view>

enum class NulBytes {
  kNone,   // no NUL byte
  kUtf16,  // NULs on one side of the byte pairs: UTF-16 without its mark
  kStray,  // NUL bytes of no such pattern
};

// What the NUL bytes of bytes, a file's first block (after any UTF-8 mark),
// say: UTF-16 when at least a quarter of the byte pairs hold a NUL and
// nearly all of those NULs stand on the same side of their pair (the high
// byte of the characters of the Latin, Greek and Cyrillic scripts, and of
// the digits and line ends of any text).
NulBytes ClassifyNulBytes(std::string_view bytes);

#endif  // VORNA_TEXTIO_NUL_BYTES_H_
