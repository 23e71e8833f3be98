#include "textio/block_reader.h"

#include <cstring>
#include <string>

#include "textio/io_state.h"
#include "textio/keyboard_line.h"
#include "textio/nul_bytes.h"
#include "textio/text_file_internal.h"

using namespace text_file_internal;

namespace {

// A text input's NUL byte at index at of the buffer: the stop that names
// its file and line.
[[noreturn]] void StopOnNulByte(const TextFile& file, std::size_t at) {
  const FileState& state = StateOf(file);
  bool afterCr = state.blockEndedWithCr;
  NulByteStop(state.path.view(),
              1 + state.lineEndsBefore + CountLineEnds(state.buffer, at, afterCr));
}

// The NUL bytes of a text input among the bytes read into the buffer from
// at on, up to the end of its data (0x1A), after which nothing is checked.
void RefuseNulBytes(TextFile& file, std::size_t at) {
  FileState& state = StateOf(file);
  const std::string_view bytes(state.buffer + at, state.fill - at);
  const std::size_t end = bytes.find(kEndOfFileMark);
  const std::size_t nul = bytes.substr(0, end).find('\0');
  if (nul != std::string_view::npos) StopOnNulByte(file, at + nul);
  if (end != std::string_view::npos) state.refusesNul = false;
}

// Reads the next block of a disk file into the buffer from offset at on;
// false at the end of the file.
bool ReadBlock(TextFile& file, std::size_t at) {
  FileState& state = StateOf(file);
  ActOnBreak();
  std::size_t got = 0;
  unsigned error =
      ReadNativeFile(state.native, state.buffer + at, state.capacity - at, got);
  state.fill = at + got;
  if (error != 0) StoreError(file, error);
  if (got == 0) state.dataEnded = true;
  if (state.refusesNul && got > 0) RefuseNulBytes(file, at);
  return got > 0;
}

// The first block of a disk file: at least the three bytes of a mark when
// the file has them. A UTF-8 mark is skipped; a UTF-16 one is noted and its
// bytes stay (the readers stop on it before they read them).
void LookAtFileStart(TextFile& file) {
  FileState& state = StateOf(file);
  state.atFileStart = false;
  while (state.fill < kUtf8Mark.size() && pendingIoError == 0 &&
         ReadBlock(file, state.fill)) {
  }
  std::string_view start(state.buffer, state.fill);
  if (start.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    state.startMark = FileStartMark::kUtf8;
    state.position = kUtf8Mark.size();
  } else if (BeginsWithUtf16Mark(start)) {
    state.startMark = FileStartMark::kUtf16;
  }
}

// The number of bytes from begin, at most available, in front of the first
// line end (CR, LF) or 0x1A: the run a line read takes at once.
std::size_t LineRun(const char* begin, std::size_t available) {
  std::size_t run = 0;
  while (run < available && !IsLineEndByte(begin[run]) &&
         begin[run] != kEndOfFileMark) {
    ++run;
  }
  return run;
}

}  // namespace

namespace text_file_internal {

// Refills an empty read buffer: the next block of a disk file, or the next
// keyboard line with its CR LF. False at the end of the data.
bool Refill(TextFile& file) {
  FileState& state = StateOf(file);
  if (state.kind == TextFileKind::kConsole) {
    std::size_t length = EditKeyboardLine(state.buffer);
    state.buffer[length] = kCr;
    state.buffer[length + 1] = kLf;
    state.position = 0;
    state.fill = length + 2;
    return true;
  }
  if (state.dataEnded) return false;
  state.lineEndsBefore +=
      CountLineEnds(state.buffer, state.fill, state.blockEndedWithCr);
  state.fill = 0;
  state.position = 0;
  bool got = ReadBlock(file, 0);
  if (state.atFileStart) {
    LookAtFileStart(file);
    // A file that holds nothing but the mark.
    if (state.position >= state.fill) return Refill(file);
  }
  return got;
}

// The next byte without consuming it, or kNoByte at the end of the data.
int Peek(TextFile& file) {
  FileState& state = StateOf(file);
  if (state.position >= state.fill && !Refill(file)) return kNoByte;
  return static_cast<unsigned char>(state.buffer[state.position]);
}

// Skips blanks, scanning the buffer a block at a time.
void SkipBlanks(TextFile& file) {
  FileState& state = StateOf(file);
  for (;;) {
    if (state.position >= state.fill && !Refill(file)) return;
    while (state.position < state.fill &&
           IsBlankByte(static_cast<unsigned char>(state.buffer[state.position]))) {
      ++state.position;
    }
    if (state.position < state.fill) return;
  }
}

}  // namespace text_file_internal

std::size_t ReadTextBytes(TextFile& file, char* out, std::size_t capacity) {
  FileState& state = StateOf(file);
  if (!CanRead(file)) return 0;
  std::size_t count = 0;
  while (count < capacity) {
    if (state.position >= state.fill && !Refill(file)) break;
    // Take the run of ordinary bytes that the buffer holds at once.
    const char* begin = state.buffer + state.position;
    std::size_t available = state.fill - state.position;
    if (available > capacity - count) available = capacity - count;
    std::size_t run = LineRun(begin, available);
    std::memcpy(out + count, begin, run);
    count += run;
    state.position += run;
    if (run < available) break;  // stopped at CR, LF or 0x1A
  }
  return count;
}

void SkipLine(TextFile& file) {
  FileState& state = StateOf(file);
  if (!CanRead(file)) return;
  for (;;) {
    if (state.position >= state.fill && !Refill(file)) return;
    const char* begin = state.buffer + state.position;
    std::size_t available = state.fill - state.position;
    std::size_t run = LineRun(begin, available);
    state.position += run;
    if (run == available) continue;
    if (begin[run] == kEndOfFileMark) return;
    ++state.position;
    if (begin[run] == kCr && Peek(file) == kLf) ++state.position;
    return;
  }
}

namespace {

void AppendBytes(TextFile& file, std::string& data, bool stopAtEndMark) {
  FileState& state = StateOf(file);
  if (!CanRead(file)) return;
  for (;;) {
    if (state.position >= state.fill && !Refill(file)) return;
    const char* begin = state.buffer + state.position;
    std::size_t available = state.fill - state.position;
    const void* eof =
        stopAtEndMark ? std::memchr(begin, kEndOfFileMark, available) : nullptr;
    if (eof != nullptr) {
      std::size_t run = static_cast<std::size_t>(static_cast<const char*>(eof) - begin);
      data.append(begin, run);
      state.position += run;
      return;
    }
    data.append(begin, available);
    state.position = state.fill;
  }
}

}  // namespace

void ReadAllData(TextFile& file, std::string& data) {
  AppendBytes(file, data, true);
}

void ReadAllBytes(TextFile& file, std::string& data) {
  AppendBytes(file, data, false);
}

FileStartMark StartMarkOf(TextFile& file) {
  FileState& state = StateOf(file);
  // Nothing to look at, and no error stored: a file that is not open is met
  // by the reader's first read.
  if (state.kind != TextFileKind::kDisk || state.mode != TextFileMode::kReading ||
      pendingIoError != 0) {
    return FileStartMark::kNone;
  }
  if (state.atFileStart) Peek(file);
  return state.startMark;
}

void StopUnlessText(TextFile& file) {
  bool utf16 = StartMarkOf(file) == FileStartMark::kUtf16;
  CheckIo();
  FileState& state = StateOf(file);
  if (!utf16 && state.kind == TextFileKind::kDisk && state.mode == TextFileMode::kReading) {
    // The first block, after any UTF-8 mark.
    const std::size_t at = state.position;
    const std::string_view first(state.buffer + at, state.fill - at);
    utf16 = ClassifyNulBytes(first) == NulBytes::kUtf16;
    if (!utf16) {
      state.refusesNul = true;
      RefuseNulBytes(file, at);
    }
  }
  if (!utf16) return;
  Utf16Stop(state.path.view());
}

bool EndOfData(TextFile& file) {
  if (!CanRead(file)) return true;
  int b = Peek(file);
  return b == kNoByte || b == kEndOfFileMark;
}

bool SeekEndOfData(TextFile& file) {
  if (!CanRead(file)) return true;
  SkipBlanks(file);
  return EndOfData(file);
}

