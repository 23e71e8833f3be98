#ifndef VORNA_TEXTIO_TEXT_FILE_INTERNAL_H_
#define VORNA_TEXTIO_TEXT_FILE_INTERNAL_H_

// The insides of a TextFile that the text file layer's other units
// (block_reader, number_tokens, text_write, file_commit) work on: part of the
// text_file unit, defined in text_file.cc. Nothing outside src/textio
// includes it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/native_file.h"
#include "textio/text_file.h"

namespace text_file_internal {

// The failure of an operation on file, stored as the pending error with
// what explains it (for a number token that was no number, the token).
void StoreError(const TextFile& file, unsigned number);
void StoreTokenError(const TextFile& file, unsigned number, std::string_view token);

// Passes the waiting bytes of a Writing disk file on (101 when the file
// system takes fewer).
void PassBuffer(TextFile& file);

// Closing, and the checks every read and write begins with.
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
  explicit PathText(const TextFile& file) : PathText(StateOf(file).path.view()) {}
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
  unsigned error = open(path.text, StateOf(file).native);
  StateOf(file).openError = error;
  StateOf(file).lineEndsBefore = 0;
  StateOf(file).blockEndedWithCr = false;
  if (error != 0) {
    StoreError(file, error);
    return;
  }
  StateOf(file).mode = mode;
  StateOf(file).position = StateOf(file).fill = 0;
  StateOf(file).dataEnded = false;
  StateOf(file).atFileStart = mode == TextFileMode::kReading;
  StateOf(file).startMark = FileStartMark::kNone;
  StateOf(file).refusesNul = false;
}

// The opener of an existing path, or of a path created, for OpenWith.
inline auto OpenNative(NativeOpenMode how) {
  return [how](const char* path, NativeFile& native) {
    return OpenNativeFile(path, how, native);
  };
}

}  // namespace text_file_internal

#endif  // VORNA_TEXTIO_TEXT_FILE_INTERNAL_H_
