/*
 * Reads and writes text files and the console through one buffer in each TextFile. When reading,
 * the bytes from position to fill are still unread; when writing, the first fill bytes wait to be
 * passed on. A disk file is bound with AssignPath, then opened, used and closed with CloseFile.
 * Failures are stored in pendingIoError instead of being returned, and CanRead and CanWrite refuse
 * further work until TakeIoError clears the number, so a caller can run several operations and
 * check once.
 */
#include "frontend/text_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "frontend/console.h"
#include "frontend/program_stop.h"

// Shared by all files: zero means no error, and a newer failure replaces an older number.
unsigned pendingIoError = 0;
TextFile ConsoleIn;
TextFile ConsoleOut;
volatile std::sig_atomic_t breakRequested = 0;

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEndOfFileMark = 0x1A;
// Peek gives bytes as 0 to 255, so -1 cannot be mistaken for one.
constexpr int kNoByte = -1;

void StoreError(unsigned number) { pendingIoError = number; }

// True when the folder part of path (the working folder when it has none)
// exists as a folder: tells "file not found" from "path not found".
bool FolderOfPathExists(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return true;
  // "/a.txt" has its slash at 0, and an empty folder name would fail in stat, so the root is named
  // outright.
  std::string folder(slash == 0 ? std::string_view("/") : path.substr(0, slash));
  struct stat info;
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The one place where the platform's failures become the layer's numbers.
unsigned OpenErrorNumber(int error, std::string_view path) {
  switch (error) {
    case ENOENT:
      return FolderOfPathExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kErrorAccessDenied;
    case EROFS:
      return kErrorWriteProtected;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskWrite;
    default:
      return kErrorDeviceFailure;
  }
}

// Passes the waiting bytes of a Writing disk file on; 101 when the file
// system takes fewer. The bytes count as passed either way.
void PassBuffer(TextFile& file) {
  const char* bytes = file.buffer;
  std::size_t count = file.fill;
  // Cleared before writing, so that after a failure a later close does not send the same bytes
  // again.
  file.fill = 0;
  while (count > 0) {
    ssize_t written = write(file.fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      StoreError(kErrorDiskWrite);
      return;
    }
    // write may take only part: when 4 of 10 bytes go out, the loop goes on with the other 6.
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

// Shows what ConsoleOut holds: one statement's worth of output.
void ShowConsole(TextFile& file) {
  std::size_t count = file.fill;
  file.fill = 0;
  ShowConsoleBytes(file.buffer, count);
}

// Closes the descriptor and resets the state. A failed close counts only for a file being written,
// where it can mean lost data, so mode has to be tested before it is reset. After EINTR the close
// is not repeated, because Linux has released the descriptor by then and its number may be in use
// again.
void Release(TextFile& file) {
  if (file.fd >= 0 && close(file.fd) != 0 && errno != EINTR &&
      file.mode == TextFileMode::kWriting) {
    StoreError(kErrorDiskWrite);
  }
  file.fd = -1;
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
  explicit PathText(const TextFile& file) {
    std::memcpy(text, file.path.view().data(), file.path.size());
    text[file.path.size()] = '\0';
  }
  // One byte more than the longest path, for the NUL.
  char text[kMaxPathLength + 1];
};

// Opens the bound path after closing what the file had open, waiting bytes included. On failure an
// error is stored and the file stays Closed.
void OpenWith(TextFile& file, int flags, TextFileMode mode) {
  CloseIfOpen(file);
  PathText path(file);
  int fd = open(path.text, flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    StoreError(OpenErrorNumber(errno, file.path.view()));
    return;
  }
  // A folder can be opened with O_RDONLY, so it has to be refused here. Zeroed first, so that
  // device and inode are defined even if fstat fails.
  struct stat info = {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    StoreError(kErrorAccessDenied);
    return;
  }
  file.fd = fd;
  file.mode = mode;
  file.position = file.fill = 0;
  file.dataEnded = false;
  file.device = static_cast<std::uint64_t>(info.st_dev);
  file.inode = static_cast<std::uint64_t>(info.st_ino);
}

// True when the path still names the file behind the open descriptor.
bool PathStillNamesFile(const TextFile& file) {
  PathText path(file);
  struct stat info;
  // An inode number is unique only within its device, so both are compared.
  return stat(path.text, &info) == 0 &&
         static_cast<std::uint64_t>(info.st_dev) == file.device &&
         static_cast<std::uint64_t>(info.st_ino) == file.inode;
}

// Reading operations do nothing while an error is pending; on a file that
// is not Reading they store 104.
bool CanRead(TextFile& file) {
  if (pendingIoError != 0) return false;
  if (file.mode != TextFileMode::kReading) {
    StoreError(kErrorNotOpenForInput);
    return false;
  }
  return true;
}

bool CanWrite(TextFile& file) {
  if (pendingIoError != 0) return false;
  if (file.mode != TextFileMode::kWriting) {
    StoreError(kErrorNotOpenForOutput);
    return false;
  }
  return true;
}

// Refills an empty read buffer: the next block of a disk file, or the next
// keyboard line with its CR LF. False at the end of the data.
bool Refill(TextFile& file) {
  if (file.kind == TextFileKind::kConsole) {
    std::size_t length = ReadKeyboardLine(file.buffer);
    // The line end goes in behind the typed bytes, so ReadKeyboardLine has to leave room for two
    // more in the buffer.
    file.buffer[length] = kCr;
    file.buffer[length + 1] = kLf;
    file.position = 0;
    file.fill = length + 2;
    return true;
  }
  if (file.dataEnded) return false;
  for (;;) {
    ssize_t got = read(file.fd, file.buffer, kTextBufferSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      StoreError(errno == EISDIR ? kErrorAccessDenied : kErrorDeviceFailure);
      // A read error also ends the data, so that later calls do not try the descriptor again.
      file.dataEnded = true;
      return false;
    }
    file.position = 0;
    file.fill = static_cast<std::size_t>(got);
    if (got == 0) file.dataEnded = true;
    return got > 0;
  }
}

// The next byte without consuming it, or kNoByte at the end of the data.
int Peek(TextFile& file) {
  if (file.position >= file.fill && !Refill(file)) return kNoByte;
  // Without the cast a byte of 0xFF could come out as -1, which is kNoByte.
  return static_cast<unsigned char>(file.buffer[file.position]);
}

// CR, LF and the other control characters count as blanks, so SkipBlanks crosses line ends. The
// 0x1A mark and kNoByte do not, which is what stops it at the end of the data.
bool IsBlank(int b) { return b >= 0 && b <= 0x20 && b != kEndOfFileMark; }

void SkipBlanks(TextFile& file) {
  while (IsBlank(Peek(file))) ++file.position;
}

// Passes the buffer on as soon as it is full, so there is room whenever the loop starts. With 3
// bytes free, a text of 10 is copied as 3, the buffer is passed on, and the other 7 wait at its
// start.
void PutBytes(TextFile& file, const char* bytes, std::size_t count) {
  while (count > 0) {
    std::size_t room = kTextBufferSize - file.fill;
    std::size_t take = count < room ? count : room;
    std::memcpy(file.buffer + file.fill, bytes, take);
    file.fill += take;
    bytes += take;
    count -= take;
    if (file.fill == kTextBufferSize) {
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
  // 50 spaces go out as 32 and 18. The error test ends a wide padding early once the disk is full.
  while (count > 0 && pendingIoError == 0) {
    int take = count < 32 ? count : 32;
    PutBytes(file, kSpaces, static_cast<std::size_t>(take));
    count -= take;
  }
}

}  // namespace

// Only the descriptor is released; waiting bytes are not written, so a written file needs
// CloseFile first.
TextFile::~TextFile() {
  if (kind == TextFileKind::kDisk && fd >= 0) close(fd);
}

// Binds a disk path without opening it. A descriptor still open is closed and its waiting bytes
// are dropped.
void AssignPath(TextFile& file, std::string_view path) {
  if (file.kind == TextFileKind::kDisk && file.fd >= 0) close(file.fd);
  file.kind = TextFileKind::kDisk;
  file.fd = -1;
  file.path.Assign(path);
  file.mode = TextFileMode::kClosed;
  file.position = file.fill = 0;
  file.dataEnded = false;
}

void OpenRead(TextFile& file) {
  OpenWith(file, O_RDONLY, TextFileMode::kReading);
}

// An existing file is emptied at once; a new one gets its permissions from 0666 and the process's
// umask.
void OpenCreate(TextFile& file) {
  OpenWith(file, O_WRONLY | O_CREAT | O_TRUNC, TextFileMode::kWriting);
}

void OpenAppend(TextFile& file) {
  // The file already open for writing is at its end: while its path still
  // names it, passing its waiting bytes on and going on with the same
  // descriptor puts every byte exactly where a release and reopen would and
  // reports a full disk at the same point, for one system call instead of
  // three. A file removed or replaced meanwhile takes the real reopen, with
  // its error number.
  if (file.kind == TextFileKind::kDisk && file.mode == TextFileMode::kWriting &&
      file.fd >= 0) {
    if (file.fill > 0) PassBuffer(file);
    if (PathStillNamesFile(file)) return;
  }
  // Without O_CREAT a missing file is an error, not a new file.
  OpenWith(file, O_WRONLY | O_APPEND, TextFileMode::kWriting);
}

// The offset of the next unread byte, for a later OpenReadAt. The descriptor is already behind the
// buffered block: after a read of 1000 bytes with 300 consumed, 1000 - 700 gives 300.
std::int64_t ReadOffset(const TextFile& file) {
  off_t consumed = lseek(file.fd, 0, SEEK_CUR);
  if (consumed < 0) return 0;
  return static_cast<std::int64_t>(consumed) -
         static_cast<std::int64_t>(file.fill - file.position);
}

void OpenReadAt(TextFile& file, std::int64_t offset) {
  OpenRead(file);
  // The mode tells whether the opening worked; pendingIoError could still hold an older error. The
  // buffer is empty at this point, so the first refill reads from the new offset.
  if (file.mode != TextFileMode::kReading) return;
  if (lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    StoreError(kErrorDeviceFailure);
    Release(file);
  }
}

// Works with an error pending too, so that a file can be closed after a failure. Unlike
// CloseIfOpen, it stores an error for a file that is Closed.
void CloseFile(TextFile& file) {
  if (file.mode == TextFileMode::kClosed) {
    StoreError(kErrorFileNotOpen);
    return;
  }
  CloseIfOpen(file);
}

// Copies at most capacity bytes of the current line and stops before CR or 0x1A without consuming
// it: from "ab", CR, "cd" it takes 2 bytes, and then 0 on each call until SkipLine. A lone LF is
// an ordinary byte. Zero can also mean the end of the data or an error.
std::size_t ReadTextBytes(TextFile& file, char* out, std::size_t capacity) {
  if (!CanRead(file)) return 0;
  std::size_t count = 0;
  while (count < capacity) {
    if (file.position >= file.fill && !Refill(file)) break;
    // Take the run of ordinary bytes that the buffer holds at once.
    const char* begin = file.buffer + file.position;
    std::size_t available = file.fill - file.position;
    if (available > capacity - count) available = capacity - count;
    std::size_t run = 0;
    while (run < available && begin[run] != kCr && begin[run] != kEndOfFileMark) {
      ++run;
    }
    std::memcpy(out + count, begin, run);
    count += run;
    file.position += run;
    if (run < available) break;  // stopped at CR or 0x1A
  }
  return count;
}

// Moves behind the next CR, and behind an LF that follows it. A 0x1A that comes first is left
// unread, so that EndOfData still sees it.
void SkipLine(TextFile& file) {
  if (!CanRead(file)) return;
  for (;;) {
    if (file.position >= file.fill && !Refill(file)) return;
    const char* begin = file.buffer + file.position;
    std::size_t available = file.fill - file.position;
    const void* cr = std::memchr(begin, kCr, available);
    std::size_t beforeCr =
        cr == nullptr ? available
                      : static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
    // Searched only up to the CR, since a mark behind it belongs to a later line.
    const void* eof = std::memchr(begin, kEndOfFileMark, beforeCr);
    if (eof != nullptr) {
      file.position += static_cast<std::size_t>(static_cast<const char*>(eof) - begin);
      return;
    }
    if (cr != nullptr) {
      file.position += static_cast<std::size_t>(static_cast<const char*>(cr) - begin) + 1;
      // The CR may be the last byte of the buffer; Peek then refills it, so an LF at the start of
      // the next block is still skipped.
      if (Peek(file) == kLf) ++file.position;
      return;
    }
    file.position = file.fill;
  }
}

bool ReadNumberToken(TextFile& file, std::size_t maxBytes,
                     BoundedString<64>& token) {
  token.Clear();
  if (!CanRead(file)) return false;
  SkipBlanks(file);
  int b = Peek(file);
  if (b == kNoByte || b == kEndOfFileMark) return false;
  // The comparison also stops at 0x1A and at kNoByte. A token longer than maxBytes is cut there,
  // and its rest stays unread.
  while (token.size() < maxBytes && b > 0x20) {
    token.PushBack(static_cast<char>(b));
    ++file.position;
    b = Peek(file);
  }
  return true;
}

// Takes an optional sign, then decimal digits or '$' and hexadecimal ones; value is set only on
// success. "$FFFFFFFF" and "-$1" both give -1. An empty token, a lone sign and a lone '$' fail.
bool ParseInt32(std::string_view token, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  std::uint64_t magnitude = 0;
  if (i < token.size() && token[i] == '$') {
    ++i;
    if (i == token.size()) return false;
    for (; i < token.size(); ++i) {
      char c = token[i];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
      if (magnitude > 0xFFFFFFFFu) return false;
    }
    // A hexadecimal value is a 32-bit two's-complement pattern.
    std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
    if (negative) pattern = 0u - pattern;
    value = static_cast<std::int32_t>(pattern);
    return true;
  }
  if (i == token.size()) return false;
  // The negative range reaches one further: "-2147483648" passes and "2147483648" fails. Testing
  // after every digit also keeps the 64-bit magnitude from overflowing on a long token.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  for (; i < token.size(); ++i) {
    char c = token[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > limit) return false;
  }
  std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
  // Negated as unsigned, because 2147483648 has no positive 32-bit signed form.
  if (negative) pattern = 0u - pattern;
  value = static_cast<std::int32_t>(pattern);
  return true;
}

// Gives 0 both at the end of the data, with no error stored, and for a malformed number, with
// kErrorInvalidNumber pending.
std::int32_t ReadInt32(TextFile& file) {
  BoundedString<64> token;
  if (!ReadNumberToken(file, 32, token)) return 0;
  std::int32_t value = 0;
  if (!ParseInt32(token.view(), value)) {
    StoreError(kErrorInvalidNumber);
    return 0;
  }
  return value;
}

// Also true when an error is pending or the file is not Reading, so that a loop up to the end of
// the data stops. On the console an empty buffer makes it wait for a line.
bool EndOfData(TextFile& file) {
  if (!CanRead(file)) return true;
  int b = Peek(file);
  return b == kNoByte || b == kEndOfFileMark;
}

// Consumes blanks and line ends first, so a file with only empty lines left is at its end.
bool SeekEndOfData(TextFile& file) {
  if (!CanRead(file)) return true;
  SkipBlanks(file);
  return EndOfData(file);
}

// width pads on the left and never cuts: "42" with width 5 is written as three spaces and "42".
void WriteText(TextFile& file, std::string_view text, int width) {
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
  // The longest value, "-2147483648", takes 11 bytes. Digits are filled in from the back, and the
  // do loop writes one even for 0.
  char digits[12];
  std::size_t start = sizeof digits;
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  do {
    digits[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--start] = '-';
  WriteText(file, std::string_view(digits + start, sizeof digits - start), width);
}

void WriteLineEnd(TextFile& file) {
  if (!CanWrite(file)) return;
  PutBytes(file, "\r\n", 2);
  // Console output is shown at each line end; a disk file's bytes go on waiting in the buffer.
  if (file.kind == TextFileKind::kConsole && pendingIoError == 0) ShowConsole(file);
}

void FinishWrite(TextFile& file) {
  if (!CanWrite(file)) return;
  if (file.kind == TextFileKind::kConsole) ShowConsole(file);
}

unsigned TakeIoError() {
  unsigned number = pendingIoError;
  pendingIoError = 0;
  return number;
}

// The number stays pending here; TakeIoError is what clears it.
void CheckIo(std::source_location where) {
  if (pendingIoError != 0) IoErrorStop(static_cast<int>(pendingIoError), where);
}

void ClearScreen() {
  // Moves the cursor home and erases the display, 3 and 4 bytes. Output that is not a terminal
  // gets no escape codes.
  if (ConsoleOutputIsTerminal()) WriteConsoleRaw("\x1b[H\x1b[2J", 7);
}

void FlushWaiting(TextFile& file) {
  if (file.kind != TextFileKind::kDisk || file.mode != TextFileMode::kWriting) {
    return;
  }
  // An earlier error keeps its number, and a failure of this flush is not reported. The file stays
  // open.
  unsigned saved = pendingIoError;
  PassBuffer(file);
  pendingIoError = saved;
}
