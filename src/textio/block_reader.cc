#include "textio/block_reader.h"

#include <cstring>
#include <string>

#include "textio/io_state.h"
#include "textio/keyboard_line.h"
#include "textio/text_file_internal.h"

using namespace text_file_internal;

namespace {

// Reads the next block of a disk file into the buffer from offset at on;
// false at the end of the file.
bool ReadBlock(TextFile& file, std::size_t at) {
  ActOnBreak();
  std::size_t got = 0;
  unsigned error =
      ReadNativeFile(file.native, file.buffer + at, file.capacity - at, got);
  file.fill = at + got;
  if (error != 0) StoreError(file, error);
  if (got == 0) file.dataEnded = true;
  return got > 0;
}

// The first block of a disk file: at least the three bytes of a mark when
// the file has them. A UTF-8 mark is skipped; a UTF-16 one is noted and its
// bytes stay (the readers stop on it before they read them).
void LookAtFileStart(TextFile& file) {
  file.atFileStart = false;
  while (file.fill < kUtf8Mark.size() && pendingIoError == 0 &&
         ReadBlock(file, file.fill)) {
  }
  std::string_view start(file.buffer, file.fill);
  if (start.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    file.startMark = FileStartMark::kUtf8;
    file.position = kUtf8Mark.size();
  } else if (BeginsWithUtf16Mark(start)) {
    file.startMark = FileStartMark::kUtf16;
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
  if (file.kind == TextFileKind::kConsole) {
    std::size_t length = EditKeyboardLine(file.buffer);
    file.buffer[length] = kCr;
    file.buffer[length + 1] = kLf;
    file.position = 0;
    file.fill = length + 2;
    return true;
  }
  if (file.dataEnded) return false;
  file.lineEndsBefore +=
      CountLineEnds(file.buffer, file.fill, file.blockEndedWithCr);
  file.fill = 0;
  file.position = 0;
  bool got = ReadBlock(file, 0);
  if (file.atFileStart) {
    LookAtFileStart(file);
    // A file that holds nothing but the mark.
    if (file.position >= file.fill) return Refill(file);
  }
  return got;
}

// The next byte without consuming it, or kNoByte at the end of the data.
int Peek(TextFile& file) {
  if (file.position >= file.fill && !Refill(file)) return kNoByte;
  return static_cast<unsigned char>(file.buffer[file.position]);
}

// Skips blanks, scanning the buffer a block at a time.
void SkipBlanks(TextFile& file) {
  for (;;) {
    if (file.position >= file.fill && !Refill(file)) return;
    while (file.position < file.fill &&
           IsBlankByte(static_cast<unsigned char>(file.buffer[file.position]))) {
      ++file.position;
    }
    if (file.position < file.fill) return;
  }
}

}  // namespace text_file_internal

std::size_t ReadTextBytes(TextFile& file, char* out, std::size_t capacity) {
  if (!CanRead(file)) return 0;
  std::size_t count = 0;
  while (count < capacity) {
    if (file.position >= file.fill && !Refill(file)) break;
    // Take the run of ordinary bytes that the buffer holds at once.
    const char* begin = file.buffer + file.position;
    std::size_t available = file.fill - file.position;
    if (available > capacity - count) available = capacity - count;
    std::size_t run = LineRun(begin, available);
    std::memcpy(out + count, begin, run);
    count += run;
    file.position += run;
    if (run < available) break;  // stopped at CR, LF or 0x1A
  }
  return count;
}

void SkipLine(TextFile& file) {
  if (!CanRead(file)) return;
  for (;;) {
    if (file.position >= file.fill && !Refill(file)) return;
    const char* begin = file.buffer + file.position;
    std::size_t available = file.fill - file.position;
    std::size_t run = LineRun(begin, available);
    file.position += run;
    if (run == available) continue;
    if (begin[run] == kEndOfFileMark) return;
    ++file.position;
    if (begin[run] == kCr && Peek(file) == kLf) ++file.position;
    return;
  }
}

namespace {

void AppendBytes(TextFile& file, std::string& data, bool stopAtEndMark) {
  if (!CanRead(file)) return;
  for (;;) {
    if (file.position >= file.fill && !Refill(file)) return;
    const char* begin = file.buffer + file.position;
    std::size_t available = file.fill - file.position;
    const void* eof =
        stopAtEndMark ? std::memchr(begin, kEndOfFileMark, available) : nullptr;
    if (eof != nullptr) {
      std::size_t run = static_cast<std::size_t>(static_cast<const char*>(eof) - begin);
      data.append(begin, run);
      file.position += run;
      return;
    }
    data.append(begin, available);
    file.position = file.fill;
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
  // Nothing to look at, and no error stored: a file that is not open is met
  // by the reader's first read.
  if (file.kind != TextFileKind::kDisk || file.mode != TextFileMode::kReading ||
      pendingIoError != 0) {
    return FileStartMark::kNone;
  }
  if (file.atFileStart) Peek(file);
  return file.startMark;
}

void StopOnUtf16(TextFile& file) {
  bool utf16 = StartMarkOf(file) == FileStartMark::kUtf16;
  CheckIo();
  if (!utf16) return;
  Utf16Stop(file.path.view());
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

