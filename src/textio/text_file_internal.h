#ifndef VORNA_TEXTIO_TEXT_FILE_INTERNAL_H_
#define VORNA_TEXTIO_TEXT_FILE_INTERNAL_H_

// What the units of the text file layer (text_file, io_state, block_reader,
// number_tokens, text_write, file_commit) share of each other's insides.
// Nothing outside src/textio includes it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/native_file.h"
#include "textio/text_file.h"

namespace text_file_internal {

// io_state: the failure of an operation on file, with what explains it
// (for a number token that was no number, the token).
void StoreError(const TextFile& file, unsigned number);
void StoreTokenError(const TextFile& file, unsigned number, std::string_view token);

// block_reader: the end of the data for Peek.
constexpr int kNoByte = -1;
// The line ends in bytes, a CR LF counting once; afterCr carries a CR that
// ended the bytes before.
std::int64_t CountLineEnds(const char* bytes, std::size_t count, bool& afterCr);
// Refills an empty read buffer; false at the end of the data.
bool Refill(TextFile& file);
// The next byte without consuming it, or kNoByte at the end of the data.
int Peek(TextFile& file);
// Skips bytes of 0x20 or less (not 0x1A).
void SkipBlanks(TextFile& file);

// text_write: passes the waiting bytes of a Writing disk file on (101 when
// the file system takes fewer); shows what a console stream holds.
void PassBuffer(TextFile& file);
void ShowConsole(TextFile& file);

// text_file: closing, and the checks every read and write begins with.
void Release(TextFile& file);
// Closes an open file as CloseFile does; nothing for a Closed one.
void CloseIfOpen(TextFile& file);
// A disk file's block, made once; the buffer moves to it.
void UseDiskBlock(TextFile& file);
// Reading operations do nothing while an error is pending; on a file that
// is not Reading they store 104 (writing ones, 105).
bool CanRead(TextFile& file);
bool CanWrite(TextFile& file);

// A file's bound path as the NUL-terminated text the system calls take.
struct PathText {
  explicit PathText(const TextFile& file) : PathText(file.path.view()) {}
  // A path as AssignPath binds it: cut to its first kMaxPathLength bytes.
  explicit PathText(std::string_view path) {
    if (path.size() > kMaxPathLength) path = path.substr(0, kMaxPathLength);
    std::memcpy(text, path.data(), path.size());
    text[path.size()] = '\0';
  }
  char text[kMaxPathLength + 1];
};

// Closes the file if it is open, then opens it with open(path, native),
// which returns 0 or the error number.
template <typename Open>
void OpenWith(TextFile& file, TextFileMode mode, Open open) {
  CloseIfOpen(file);
  UseDiskBlock(file);
  PathText path(file);
  unsigned error = open(path.text, file.native);
  file.openError = error;
  file.lineEndsBefore = 0;
  file.blockEndedWithCr = false;
  if (error != 0) {
    StoreError(file, error);
    return;
  }
  file.mode = mode;
  file.position = file.fill = 0;
  file.dataEnded = false;
  file.atFileStart = mode == TextFileMode::kReading;
  file.startMark = FileStartMark::kNone;
}

// The opener of an existing path, or of a path created, for OpenWith.
inline auto OpenNative(NativeOpenMode how) {
  return [how](const char* path, NativeFile& native) {
    return OpenNativeFile(path, how, native);
  };
}


}  // namespace text_file_internal

#endif  // VORNA_TEXTIO_TEXT_FILE_INTERNAL_H_
