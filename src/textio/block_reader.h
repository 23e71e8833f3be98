#ifndef VORNA_TEXTIO_BLOCK_READER_H_
#define VORNA_TEXTIO_BLOCK_READER_H_

// Reading a text file a block at a time: lines, whole data, the byte-order
// mark a disk file begins with, and the line a read has reached.

#include <cstddef>
#include <cstdint>
#include <string>

#include "textio/bounded_string.h"
#include "textio/text_file.h"

// The mark a Reading disk file begins with (its first block is read now if
// it was not yet); kNone for the console, a file that is not Reading, and
// while an error is pending.
FileStartMark StartMarkOf(TextFile& file);

// A Reading disk file that begins with a UTF-16 mark, or whose first block
// is UTF-16 without its mark (ClassifyNulBytes), is no text the program
// reads: the UTF-16 stop (Utf16Stop), which names the file. Any other NUL
// byte before the end of its data, in the first block or a later one, is
// the NUL byte stop (NulByteStop), which names the file and the line. Every
// reader calls it right after opening, before it writes anything for the
// file. Checked.
void StopUnlessText(TextFile& file);

// Reads the rest of the current line, at most capacity bytes, into out;
// returns the number of bytes. The CR, LF or 0x1A that stops it stays
// unread.
std::size_t ReadTextBytes(TextFile& file, char* out, std::size_t capacity);

template <std::size_t N>
void ReadText(TextFile& file, BoundedString<N>& result) {
  char bytes[N];
  result.Assign(std::string_view(bytes, ReadTextBytes(file, bytes, N)));
}

// Moves past the next line end (CR LF, a lone CR or a lone LF); stops in
// front of a 0x1A and at the end of the data.
void SkipLine(TextFile& file);

template <std::size_t N>
void ReadLine(TextFile& file, BoundedString<N>& result) {
  ReadText(file, result);
  SkipLine(file);
}

// Appends every byte from the file's position to the end of its data (the
// first 0x1A or the end of the file) to data; the file is then at the end of
// its data.
void ReadAllData(TextFile& file, std::string& data);
// The same to the physical end of the file: a 0x1A is a byte like any other.
void ReadAllBytes(TextFile& file, std::string& data);

// True at the end of the data or in front of a 0x1A; consumes nothing.
bool EndOfData(TextFile& file);
// Consumes bytes of 0x20 or less (not 0x1A) across line ends, then answers
// as EndOfData.
bool SeekEndOfData(TextFile& file);

namespace text_file_internal {

// For the text layer's other readers (number_tokens.cc), nothing outside
// src/textio: the end of the data for Peek.
constexpr int kNoByte = -1;
// Refills an empty read buffer; false at the end of the data.
bool Refill(TextFile& file);
// The next byte without consuming it, or kNoByte at the end of the data.
int Peek(TextFile& file);
// Skips bytes of 0x20 or less (not 0x1A).
void SkipBlanks(TextFile& file);

}  // namespace text_file_internal

#endif  // VORNA_TEXTIO_BLOCK_READER_H_
