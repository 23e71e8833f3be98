#ifndef VORNA_TEXTIO_TEXT_WRITE_H_
#define VORNA_TEXTIO_TEXT_WRITE_H_

// Writing to a text file or to the console: texts, numbers and line ends,
// through the file's buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/io_state.h"
#include "textio/text_bytes.h"
#include "textio/text_file.h"

// Writers: right-aligned in width (0: no alignment), never cut.
//
// WriteText takes its common case inline (nothing pending, a Writing file,
// no padding, room to spare in the buffer) and leaves every other case to
// WriteTextGeneral, which also passes on (or shows) a buffer that becomes
// full, at once: a buffer is never left full.
void WriteTextGeneral(TextFile& file, std::string_view text, int width);
inline void WriteText(TextFile& file, std::string_view text, int width = 0) {
  text_file_internal::FileState& state = text_file_internal::StateOf(file);
  if (pendingIoError == 0 && state.mode == TextFileMode::kWriting &&
      width <= static_cast<int>(text.size()) &&
      text.size() < state.capacity - state.fill) {
    std::memcpy(state.buffer + state.fill, text.data(), text.size());
    state.fill += text.size();
    return;
  }
  WriteTextGeneral(file, text, width);
}
void WriteInt32(TextFile& file, std::int32_t value, int width = 0);

// WriteLineEnd and FinishWrite, like WriteText, take the common case inline
// (nothing pending, a Writing disk file) and leave the rest to their
// general functions.
void WriteLineEndGeneral(TextFile& file);
void FinishWriteGeneral(TextFile& file);

// CR LF; on the console, shows the output at once.
inline void WriteLineEnd(TextFile& file) {
  text_file_internal::FileState& state = text_file_internal::StateOf(file);
  if (pendingIoError == 0 && state.mode == TextFileMode::kWriting &&
      state.kind == TextFileKind::kDisk && 2 < state.capacity - state.fill) {
    state.buffer[state.fill] = kCr;
    state.buffer[state.fill + 1] = kLf;
    state.fill += 2;
    return;
  }
  WriteLineEndGeneral(file);
}

// Ends a statement without a line end; on the console, shows the output.
// On a Writing disk file there is nothing to do.
inline void FinishWrite(TextFile& file) {
  text_file_internal::FileState& state = text_file_internal::StateOf(file);
  if (pendingIoError == 0 && state.mode == TextFileMode::kWriting &&
      state.kind == TextFileKind::kDisk) {
    return;
  }
  FinishWriteGeneral(file);
}

// For a writer that lays its bytes out itself: where the next n bytes go in
// the buffer of a Writing disk file that has room for more than n, or null
// (write them with WriteText then). ClaimWritten counts the bytes laid out
// there, at most n.
inline char* WriteRoom(TextFile& file, std::size_t n) {
  text_file_internal::FileState& state = text_file_internal::StateOf(file);
  if (pendingIoError == 0 && state.mode == TextFileMode::kWriting &&
      state.kind == TextFileKind::kDisk && n < state.capacity - state.fill) {
    return state.buffer + state.fill;
  }
  return nullptr;
}
inline void ClaimWritten(TextFile& file, std::size_t n) {
  text_file_internal::StateOf(file).fill += n;
}

// Passes the bytes waiting in a Writing disk file's buffer to the file
// system; the file stays open. A writing operation: nothing while an error
// is pending, 105 on a file that is not Writing, 101 when the file system
// takes fewer bytes. Nothing else for the console, which shows its output
// per statement.
void FlushFile(TextFile& file);

#endif  // VORNA_TEXTIO_TEXT_WRITE_H_
