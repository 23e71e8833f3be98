#include "textio/text_file.h"

#include <cstring>
#include <memory>
#include <string>

#include "textio/checked_write.h"
#include "textio/console.h"
#include "textio/ending_signals.h"
#include "textio/keyboard_line.h"
#include "textio/nul_bytes.h"
#include "textio/number_syntax.h"
#include "textio/program_stop.h"

unsigned pendingIoError = 0;
StopContext pendingIoContext;
TextFile ConsoleIn;
TextFile ConsoleOut;
volatile std::sig_atomic_t breakRequested = 0;

namespace {

constexpr int kNoByte = -1;

// "00", "01", ... "99", back to back.
struct DigitPairs {
  char text[200];
};
constexpr DigitPairs MakeDigitPairs() {
  DigitPairs pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.text[2 * i] = static_cast<char>('0' + i / 10);
    pairs.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
constexpr DigitPairs kDigitPairs = MakeDigitPairs();

// The failure of an operation on file, with what explains it.
void StoreError(const TextFile& file, unsigned number) {
  pendingIoError = number;
  pendingIoContext = StopContext{};
  if (file.kind != TextFileKind::kDisk) return;
  pendingIoContext.file = file.path.view();
  pendingIoContext.line = CurrentLineOf(file);
  if (number == kErrorNotOpenForInput) pendingIoContext.openError = file.openError;
}

void StoreTokenError(const TextFile& file, unsigned number, std::string_view token) {
  StoreError(file, number);
  pendingIoContext.token = token.substr(0, kMaxShownTokenBytes);
  pendingIoContext.hasToken = true;
}

// The line ends in bytes, a CR LF counting once; afterCr carries a CR that
// ended the bytes before.
std::int64_t CountLineEnds(const char* bytes, std::size_t count, bool& afterCr) {
  if (count == 0) return 0;
  // Every CR and every LF, less each LF that follows a CR: a loop without
  // branches (every block read goes through it).
  std::int64_t ends = afterCr && bytes[0] == kLf ? -1 : 0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const bool cr = bytes[i] == kCr;
    ends += int{cr} + int{bytes[i] == kLf} - int{cr & (bytes[i + 1] == kLf)};
  }
  const char last = bytes[count - 1];
  ends += int{last == kCr} + int{last == kLf};
  afterCr = last == kCr;
  return ends;
}

// Passes the waiting bytes of a Writing disk file on; 101 when the file
// system takes fewer. The bytes count as passed either way.
void PassBuffer(TextFile& file) {
  ActOnBreak();
  std::size_t count = file.fill;
  file.fill = 0;
  if (WriteNativeFile(file.native, file.buffer, count) != 0) {
    StoreError(file, kErrorDiskWrite);
  }
}

// Shows what ConsoleOut holds: one statement's worth of output.
void ShowConsole(TextFile& file) {
  std::size_t count = file.fill;
  file.fill = 0;
  ShowConsoleBytes(file.buffer, count);
}

void Release(TextFile& file) {
  if (CloseNativeFile(file.native) != 0 && file.mode == TextFileMode::kWriting) {
    StoreError(file, kErrorDiskWrite);
  }
  file.mode = TextFileMode::kClosed;
  file.position = file.fill = 0;
  file.dataEnded = false;
}

// Closes an open file as CloseFile does; nothing for a Closed one.
void CloseIfOpen(TextFile& file) {
  if (file.mode == TextFileMode::kWriting && file.fill > 0) PassBuffer(file);
  if (file.mode != TextFileMode::kClosed) Release(file);
}

// A file's bound path as the NUL-terminated text the system calls take.
struct PathText {
  explicit PathText(const TextFile& file) : PathText(file.path.view()) {}
  // A path as AssignPath binds it: cut to its first 79 characters.
  explicit PathText(std::string_view path) {
    if (path.size() > kMaxPathLength) path = path.substr(0, kMaxPathLength);
    std::memcpy(text, path.data(), path.size());
    text[path.size()] = '\0';
  }
  char text[kMaxPathLength + 1];
};

// A disk file's block, made once; the buffer moves to it.
void UseDiskBlock(TextFile& file) {
  if (!file.diskBlock) {
    file.diskBlock = std::make_unique_for_overwrite<char[]>(kDiskBlockSize);
  }
  file.buffer = file.diskBlock.get();
  file.capacity = kDiskBlockSize;
}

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
  file.refusesNul = false;
}

// The opener of an existing path, or of a path created, for OpenWith.
auto OpenNative(NativeOpenMode how) {
  return [how](const char* path, NativeFile& native) {
    return OpenNativeFile(path, how, native);
  };
}

// Reading operations do nothing while an error is pending; on a file that
// is not Reading they store 104.
bool CanRead(TextFile& file) {
  if (pendingIoError != 0) return false;
  if (file.mode != TextFileMode::kReading) {
    StoreError(file, kErrorNotOpenForInput);
    return false;
  }
  return true;
}

bool CanWrite(TextFile& file) {
  if (pendingIoError != 0) return false;
  if (file.mode != TextFileMode::kWriting) {
    StoreError(file, kErrorNotOpenForOutput);
    return false;
  }
  return true;
}

// A text input's NUL byte at index at of the buffer: the stop that names
// its file and line.
[[noreturn]] void StopOnNulByte(const TextFile& file, std::size_t at) {
  bool afterCr = file.blockEndedWithCr;
  StopContext context;
  context.file = file.path.view();
  context.line = 1 + file.lineEndsBefore + CountLineEnds(file.buffer, at, afterCr);
  HandledStop(StopKind::kNulByte, context);
}

// The NUL bytes of a text input among the bytes read into the buffer from
// at on, up to the end of its data (0x1A), after which nothing is checked.
void RefuseNulBytes(TextFile& file, std::size_t at) {
  const std::string_view bytes(file.buffer + at, file.fill - at);
  const std::size_t end = bytes.find(kEndOfFileMark);
  const std::size_t nul = bytes.substr(0, end).find('\0');
  if (nul != std::string_view::npos) StopOnNulByte(file, at + nul);
  if (end != std::string_view::npos) file.refusesNul = false;
}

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
  if (file.refusesNul && got > 0) RefuseNulBytes(file, at);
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

void PutBytes(TextFile& file, const char* bytes, std::size_t count) {
  while (count > 0) {
    std::size_t room = file.capacity - file.fill;
    std::size_t take = count < room ? count : room;
    std::memcpy(file.buffer + file.fill, bytes, take);
    file.fill += take;
    bytes += take;
    count -= take;
    if (file.fill == file.capacity) {
      if (file.kind == TextFileKind::kConsole) {
        ShowConsole(file);
      } else {
        PassBuffer(file);
        if (pendingIoError != 0) return;
      }
    }
  }
}

void PutSpaces(TextFile& file, int count) {
  static const char kSpaces[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  while (count > 0 && pendingIoError == 0) {
    int take = count < 32 ? count : 32;
    PutBytes(file, kSpaces, static_cast<std::size_t>(take));
    count -= take;
  }
}

}  // namespace

TextFile::~TextFile() {
  if (kind == TextFileKind::kDisk) CloseNativeFile(native);
}

void AssignPath(TextFile& file, std::string_view path) {
  if (file.kind == TextFileKind::kDisk) CloseNativeFile(file.native);
  file.kind = TextFileKind::kDisk;
  file.path.Assign(path);
  file.mode = TextFileMode::kClosed;
  file.position = file.fill = 0;
  file.dataEnded = false;
}

void OpenRead(TextFile& file) {
  OpenWith(file, TextFileMode::kReading, OpenNative(NativeOpenMode::kRead));
}

void OpenCreate(TextFile& file) {
  OpenWith(file, TextFileMode::kWriting, OpenNative(NativeOpenMode::kCreate));
}

void OpenReplacement(TextFile& file, TemporaryKind kind) {
  OpenWith(file, TextFileMode::kWriting, [kind](const char* path, NativeFile& native) {
    return CreateNativeTemporary(path, native, kind);
  });
}

namespace {

bool IsReplacement(const TextFile& file) {
  return file.kind == TextFileKind::kDisk && file.mode == TextFileMode::kWriting &&
         file.native.temporary;
}

void MarkClosed(TextFile& file) {
  file.mode = TextFileMode::kClosed;
  file.position = file.fill = 0;
}

// Every replacement of files not yet in place is removed.
void DropReplacements(std::span<TextFile* const> files) {
  for (TextFile* file : files) {
    if (IsReplacement(*file)) Release(*file);
  }
}

// Puts completionLine and a line end in ConsoleOut's buffer, without
// showing them.
void QueueConsoleLine(std::string_view line) {
  TextFile& out = ConsoleOut;
  if (line.size() + 2 > out.capacity - out.fill) {
    line = line.substr(0, out.capacity - out.fill - 2);
  }
  std::memcpy(out.buffer + out.fill, line.data(), line.size());
  out.fill += line.size();
  out.buffer[out.fill++] = kCr;
  out.buffer[out.fill++] = kLf;
}

}  // namespace

void CommitFiles(std::span<TextFile* const> files, std::string_view completionLine) {
  for (TextFile* file : files) {
    if (!IsReplacement(*file)) {
      CloseFile(*file);
    } else if (file->fill > 0) {
      PassBuffer(*file);
    }
  }
  if (pendingIoError != 0) {
    DropReplacements(files);
    return;
  }
  for (TextFile* file : files) {
    if (!IsReplacement(*file)) continue;
    unsigned error = ReleaseNativeTemporary(file->native, PathText(*file).text);
    if (error != 0) {
      StoreError(*file, error);
      MarkClosed(*file);
      DropReplacements(files);
      return;
    }
  }
  // What the console holds goes out first: nothing waits while the signals
  // are held.
  FinishWrite(ConsoleOut);
  bool queued = false;
  {
    EndingHold hold;
    for (TextFile* file : files) {
      if (!IsReplacement(*file)) continue;
      unsigned error = PlaceNativeTemporary(file->native, PathText(*file).text);
      MarkClosed(*file);
      if (error != 0) {
        StoreError(*file, error);
        break;
      }
    }
    if (pendingIoError == 0 && !completionLine.empty()) {
      QueueConsoleLine(completionLine);
      queued = true;
    }
  }
  DropReplacements(files);
  if (queued) FinishWriteGeneral(ConsoleOut);
}

void CommitFile(TextFile& file) {
  TextFile* const files[] = {&file};
  CommitFiles(files, {});
}

bool IsFileAtPath(const TextFile& file, std::string_view path) {
  if (file.kind != TextFileKind::kDisk || file.mode == TextFileMode::kClosed) {
    return false;
  }
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  return NativeFileIdentity(PathText(path).text, device, inode) &&
         device == file.native.device && inode == file.native.inode;
}

bool PathsNameOneFile(std::string_view a, std::string_view b) {
  std::uint64_t deviceA = 0, inodeA = 0, deviceB = 0, inodeB = 0;
  return NativeFileIdentity(PathText(a).text, deviceA, inodeA) &&
         NativeFileIdentity(PathText(b).text, deviceB, inodeB) &&
         deviceA == deviceB && inodeA == inodeB;
}

bool IsSameFile(const TextFile& a, const TextFile& b) {
  return a.kind == TextFileKind::kDisk && b.kind == TextFileKind::kDisk &&
         a.mode != TextFileMode::kClosed && b.mode != TextFileMode::kClosed &&
         a.native.device == b.native.device && a.native.inode == b.native.inode;
}

// The platform's file unit calls this when a signal interrupts a waiting
// system call: the break is acted on before anything else.
void OnInterruptedCall() { ActOnBreak(); }

void OpenAppend(TextFile& file) {
  if (file.kind == TextFileKind::kDisk && file.mode == TextFileMode::kWriting) {
    return;
  }
  OpenWith(file, TextFileMode::kWriting, OpenNative(NativeOpenMode::kAppend));
}

void CloseFile(TextFile& file) {
  if (file.mode == TextFileMode::kClosed) {
    StoreError(file, kErrorFileNotOpen);
    return;
  }
  CloseIfOpen(file);
}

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
  if (!utf16 && file.kind == TextFileKind::kDisk && file.mode == TextFileMode::kReading &&
      file.position <= file.fill) {
    // The first block, after any UTF-8 mark.
    const std::size_t at = file.position;
    const std::string_view first(file.buffer + at, file.fill - at);
    utf16 = ClassifyNulBytes(first) == NulBytes::kUtf16;
    if (!utf16) {
      file.refusesNul = true;
      RefuseNulBytes(file, at);
    }
  }
  if (!utf16) return;
  StopContext context;
  context.file = file.path.view();
  HandledStop(StopKind::kUtf16, context);
}

bool ReadNumberToken(TextFile& file, std::size_t maxBytes,
                     BoundedString<kRateTokenBytes>& token) {
  token.Clear();
  if (!CanRead(file)) return false;
  SkipBlanks(file);
  int b = Peek(file);
  if (b == kNoByte || b == kEndOfFileMark) return false;
  while (token.size() < maxBytes && b > 0x20) {
    token.PushBack(static_cast<char>(b));
    ++file.position;
    b = Peek(file);
  }
  return true;
}

std::int32_t ReadInt32(TextFile& file) {
  std::int32_t value = 0;
  if (!CanRead(file)) return 0;
  SkipBlanks(file);
  // The common case, parsed where it lies: a token that ends inside the
  // buffer, in front of a byte of 0x20 or less, and is shorter than the
  // limit. Any other token (cut at the limit, across the block's end, none
  // at all) is collected by ReadNumberToken.
  const char* begin = file.buffer + file.position;
  std::size_t limit = file.fill - file.position;
  if (limit > kNumberTokenBytes) limit = kNumberTokenBytes;
  std::size_t run = 0;
  while (run < limit && static_cast<unsigned char>(begin[run]) > 0x20) ++run;
  std::string_view token(begin, run);
  BoundedString<kRateTokenBytes> collected;
  if (run == 0 || run == limit) {
    if (!ReadNumberToken(file, kNumberTokenBytes, collected)) return 0;
    token = collected.view();
  } else {
    file.position += run;
  }
  if (!ParseInt32(token, value)) {
    StoreTokenError(file, kErrorInvalidNumber, token);
    return 0;
  }
  return value;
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

void WriteTextGeneral(TextFile& file, std::string_view text, int width) {
  if (!CanWrite(file)) return;
  if (width > static_cast<int>(text.size())) {
    PutSpaces(file, width - static_cast<int>(text.size()));
  }
  if (pendingIoError == 0) PutBytes(file, text.data(), text.size());
}

void WriteChar(TextFile& file, char c, int width) {
  if (!CanWrite(file)) return;
  if (width > 1) PutSpaces(file, width - 1);
  if (pendingIoError == 0) PutBytes(file, &c, 1);
}

void WriteInt32(TextFile& file, std::int32_t value, int width) {
  char digits[12];
  std::size_t start = sizeof digits;
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  // Two digits a step: half the divisions of one digit a step (every SYNC
  // time of the output is formatted here).
  while (magnitude >= 100) {
    start -= 2;
    std::memcpy(digits + start, kDigitPairs.text + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    start -= 2;
    std::memcpy(digits + start, kDigitPairs.text + 2 * magnitude, 2);
  } else {
    digits[--start] = static_cast<char>('0' + magnitude);
  }
  if (value < 0) digits[--start] = '-';
  WriteText(file, std::string_view(digits + start, sizeof digits - start), width);
}

void WriteLineEndGeneral(TextFile& file) {
  if (!CanWrite(file)) return;
  PutBytes(file, "\r\n", 2);
  if (file.kind == TextFileKind::kConsole && pendingIoError == 0) ShowConsole(file);
}

void FinishWriteGeneral(TextFile& file) {
  if (!CanWrite(file)) return;
  if (file.kind == TextFileKind::kConsole) ShowConsole(file);
}

unsigned TakeIoError() {
  unsigned number = pendingIoError;
  pendingIoError = 0;
  if (number != 0) pendingIoContext = StopContext{};
  return number;
}

std::int64_t CurrentLineOf(const TextFile& file) {
  if (file.kind != TextFileKind::kDisk || file.mode != TextFileMode::kReading) {
    return 0;
  }
  bool afterCr = file.blockEndedWithCr;
  std::size_t upTo = file.position < file.fill ? file.position : file.fill;
  return 1 + file.lineEndsBefore + CountLineEnds(file.buffer, upTo, afterCr);
}

void StopOnIoError(std::source_location where) {
  ErrorStop(static_cast<int>(pendingIoError), pendingIoContext, where);
}

void ResetConsoleStreams() {
  pendingIoError = 0;
  pendingIoContext = StopContext{};
  breakRequested = 0;
  ConsoleIn.kind = TextFileKind::kConsole;
  ConsoleIn.mode = TextFileMode::kReading;
  ConsoleIn.position = ConsoleIn.fill = 0;
  ConsoleIn.dataEnded = false;
  ConsoleOut.kind = TextFileKind::kConsole;
  ConsoleOut.mode = TextFileMode::kWriting;
  ConsoleOut.position = ConsoleOut.fill = 0;
}

void ShowWaitingConsoleOutput() {
  if (ConsoleOut.fill > 0) {
    WriteConsoleRaw(ConsoleOut.buffer, ConsoleOut.fill);
    ConsoleOut.fill = 0;
  }
}

void DropWaitingConsoleInput() { ConsoleIn.position = ConsoleIn.fill = 0; }

void ClearScreen() { ClearConsoleScreen(); }

void FlushFile(TextFile& file) {
  if (!CanWrite(file)) return;
  if (file.kind == TextFileKind::kDisk && file.fill > 0) PassBuffer(file);
}

