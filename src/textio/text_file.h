#ifndef VORNA_TEXTIO_TEXT_FILE_H_
#define VORNA_TEXTIO_TEXT_FILE_H_

// The text file layer: the program's only way to the file system and to the
// console.
//
// Byte conventions, relied on by every reader of the program:
//  - a line ends at CR LF, at a lone CR or at a lone LF (LF then CR is two
//    line ends);
//  - the byte 0x1A ends the data for good;
//  - a disk file opened for reading that begins with the UTF-8 mark
//    EF BB BF begins its data after the mark;
//  - number tokens are runs of bytes above 0x20, separated by any bytes of
//    value 0x20 or less, across line ends;
//  - output lines end with CR LF; nothing else is converted.
//
// Errors: one pending error number for the whole program (pendingIoError).
// A failing operation stores its number there; while it is not 0 every read
// and write on any file does nothing (reads yield empty texts, zeros and
// "end of data"). CheckIo stops the program with the report when a number is
// pending; TakeIoError returns it and clears it.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "textio/bounded_string.h"
#include "textio/error_numbers.h"
#include "textio/limits.h"
#include "textio/native_file.h"
#include "textio/program_stop.h"
#include "textio/text_bytes.h"

enum class TextFileMode { kClosed, kReading, kWriting };
enum class TextFileKind { kDisk, kConsole };
// What a disk file opened for reading begins with.
enum class FileStartMark { kNone, kUtf8, kUtf16 };

// The console streams move through buffers of kTextBufferSize bytes (a
// keyboard line with its line end; one statement's worth of screen output).
// Disk files move through one block of kDiskBlockSize bytes, read and
// written whole: a disk file is read a block at a time, and its output
// reaches the file system when a block is full and at the ends (CloseFile,
// CommitFile, FlushFile, the close that begins an open).
constexpr std::size_t kDiskBlockSize = std::size_t{1} << 16;

// One open file or console stream. Its owner holds it for as long as it is
// used. Destroying it releases the descriptor without writing the waiting
// bytes (and removes a replacement that was not committed).
struct TextFile {
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  BoundedString<kMaxPathLength> path;
  TextFileMode mode = TextFileMode::kClosed;
  TextFileKind kind = TextFileKind::kDisk;
  NativeFile native;
  // Reading: the file system has no more bytes to give.
  bool dataEnded = false;
  // Reading a disk file: its first block is still to be read, and the mark
  // found at its start once it is.
  bool atFileStart = false;
  FileStartMark startMark = FileStartMark::kNone;
  // Reading a text input whose first block was checked (StopOnUtf16): a
  // NUL byte in a later block, before the data's end, stops the program.
  bool refusesNul = false;
  // The bytes in transit, capacity of them: consoleBuffer for a console
  // stream; for a disk file, diskBlock, made at its first open and kept
  // (across closes and reopens) until the TextFile is destroyed.
  char* buffer = consoleBuffer;
  std::size_t capacity = kTextBufferSize;
  // Reading: next byte to hand out, and valid bytes in the buffer.
  // Writing: position is unused, fill is the number of bytes waiting.
  std::size_t position = 0;
  std::size_t fill = 0;
  // Reading a disk file: the line ends in the blocks before the one in the
  // buffer, and whether the last of them ended with a CR (an LF at the
  // start of the buffer then ends no line of its own).
  std::int64_t lineEndsBefore = 0;
  bool blockEndedWithCr = false;
  // The error number of the file's last open that failed, 0 after one that
  // succeeded: a read of a file whose failed open was passed over names it.
  unsigned openError = 0;
  std::unique_ptr<char[]> diskBlock;
  char consoleBuffer[kTextBufferSize] = {};
};

extern unsigned pendingIoError;
// What the text layer knows of the pending error, set with it: the file of
// the failing operation (its path), the line a read of it had reached, the
// number token that was no number, and for 104 the failure of the file's
// open. Cleared with the error by TakeIoError.
extern StopContext pendingIoContext;
extern TextFile ConsoleIn;
extern TextFile ConsoleOut;
// Set by the break key (Ctrl-C, SIGINT); acted upon after every key that
// ConsoleIn takes, every time ConsoleOut shows output, whenever a disk file's
// buffer is filled or passed on, and whenever the signal interrupts a system
// call that waits.
extern volatile std::sig_atomic_t breakRequested;

// Binds the path, cut to its first 79 characters; the file becomes Closed.
// REQUIRES: the file is not open.
void AssignPath(TextFile& file, std::string_view path);

// Opening and closing act even while an error is pending; a failure stores
// its number, replacing an older one. An open of an open file closes it first
// (writing its waiting bytes). A disk file opened for reading is looked at
// when its first block is read: a UTF-8 mark at its start is skipped.
// (writing its waiting bytes), except as OpenAppend says.
void OpenRead(TextFile& file);
void OpenCreate(TextFile& file);
// On a disk file that is open for writing, OpenAppend does nothing: the file
// is at its end already, so its descriptor and its waiting bytes are kept,
// nothing is written and the file system is not asked. The bytes then land
// exactly where a close and a reopen at the end would put them, as long as
// the file stays the one that was opened: a file removed, renamed or
// replaced by someone else while the program writes it is not served (the
// bytes go on into the file opened). Any other file is opened for writing at
// its end; error 2 when it does not exist.
void OpenAppend(TextFile& file);
void CloseFile(TextFile& file);

// The mark a Reading disk file begins with (its first block is read now if
// it was not yet); kNone for the console, a file that is not Reading, and
// while an error is pending.
FileStartMark StartMarkOf(TextFile& file);

// A Reading disk file that begins with a UTF-16 mark, or whose first block
// is UTF-16 without its mark (ClassifyNulBytes), is no text the program
// reads: the handled stop kUtf16, which names the file. Any other NUL byte
// before the end of its data, in the first block or a later one, is the
// handled stop kNulByte, which names the file and the line. Every reader
// calls it right after opening, before it writes anything for the file.
// Checked.
void StopOnUtf16(TextFile& file);

// Opens the file for writing as the replacement of the file at its path: the
// bytes go to a new temporary file beside it, and the file at the path stays
// as it is until CommitFile puts the new one in its place in one step. The
// error numbers are those of OpenCreate on the same path (3 when a folder of
// the path is missing, 5 for a folder or a file that may not be written).
// Closing the file any other way (CloseFile, another open, its destruction)
// removes the temporary file and leaves the file at the path as it was.
// Where the file system allows, the temporary file has no name until the
// commit (native_file.h); kind chooses a named one (tests).
void OpenReplacement(TextFile& file,
                     TemporaryKind kind = TemporaryKind::kUnnamedWherePossible);
// Closes the files as CloseFile does and, when no error is pending after
// their waiting bytes are passed on, puts each replacement in place of the
// file at its path (a symbolic link there is replaced, wherever it points,
// never followed), then shows completionLine (none when empty) and a line
// end on ConsoleOut. A file that is no replacement is closed.
//
// One moment decides: the renames and the queueing of completionLine are
// one step for the ending signals (held back across it, with no write that
// waits). A signal before that step leaves every file at its path as it
// was; one during it is taken after it, when the new files are in place and
// the line waits in ConsoleOut, which the signal's end passes on. On an
// error every replacement not yet in place is removed and the line is not
// shown; a rename that fails after others leaves those in place.
// REQUIRES: completionLine fits ConsoleOut's buffer with its line end.
void CommitFiles(std::span<TextFile* const> files, std::string_view completionLine);
// CommitFiles of the file alone, with no completion line.
void CommitFile(TextFile& file);

// True when the open disk file is the file at path (the same device and
// inode, following symbolic links); false when nothing is there.
bool IsFileAtPath(const TextFile& file, std::string_view path);
// True when both paths name one existing file (each cut as AssignPath cuts).
bool PathsNameOneFile(std::string_view a, std::string_view b);
// True when the two open disk files are the same file.
bool IsSameFile(const TextFile& a, const TextFile& b);

// Reads the rest of the current line, at most capacity bytes, into out;
// returns the number of bytes. The CR, LF or 0x1A that stops it stays
// unread.
std::size_t ReadTextBytes(TextFile& file, char* out, std::size_t capacity);

template <std::size_t N>
void ReadText(TextFile& file, BoundedString<N>& result) {
  char bytes[N];
  result.Assign(std::string_view(bytes, ReadTextBytes(file, bytes, N)));
}

// Moves past the next line end (CR and one LF right after it, or a lone
// LF); stops in front of a 0x1A and at the end of the data.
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

// Skips bytes of 0x20 or less (not 0x1A), then takes the run of bytes above
// 0x20 that follows, at most maxBytes of it (the rest stays for the next
// read). Returns false, with an empty token, at the end of the data, at a
// 0x1A or while an error is pending. REQUIRES: maxBytes <= kRateTokenBytes.
bool ReadNumberToken(TextFile& file, std::size_t maxBytes,
                     BoundedString<kRateTokenBytes>& token);

// One number token (at most 32 bytes); error 106 and 0 for an invalid one;
// 0 without an error at the end of the data.
std::int32_t ReadInt32(TextFile& file);

// True at the end of the data or in front of a 0x1A; consumes nothing.
bool EndOfData(TextFile& file);
// Consumes bytes of 0x20 or less (not 0x1A) across line ends, then answers
// as EndOfData.
bool SeekEndOfData(TextFile& file);

// Writers: right-aligned in width (0: no alignment), never cut.
//
// WriteText takes its common case inline (nothing pending, a Writing file,
// no padding, room to spare in the buffer) and leaves every other case to
// WriteTextGeneral, which also passes on (or shows) a buffer that becomes
// full, at once: a buffer is never left full.
void WriteTextGeneral(TextFile& file, std::string_view text, int width);
inline void WriteText(TextFile& file, std::string_view text, int width = 0) {
  if (pendingIoError == 0 && file.mode == TextFileMode::kWriting &&
      width <= static_cast<int>(text.size()) &&
      text.size() < file.capacity - file.fill) {
    std::memcpy(file.buffer + file.fill, text.data(), text.size());
    file.fill += text.size();
    return;
  }
  WriteTextGeneral(file, text, width);
}
void WriteChar(TextFile& file, char c, int width = 0);
void WriteInt32(TextFile& file, std::int32_t value, int width = 0);

// WriteLineEnd and FinishWrite, like WriteText, take the common case inline
// (nothing pending, a Writing disk file) and leave the rest to their
// general functions.
void WriteLineEndGeneral(TextFile& file);
void FinishWriteGeneral(TextFile& file);

// CR LF; on the console, shows the output at once.
inline void WriteLineEnd(TextFile& file) {
  if (pendingIoError == 0 && file.mode == TextFileMode::kWriting &&
      file.kind == TextFileKind::kDisk && 2 < file.capacity - file.fill) {
    file.buffer[file.fill] = kCr;
    file.buffer[file.fill + 1] = kLf;
    file.fill += 2;
    return;
  }
  WriteLineEndGeneral(file);
}

// Ends a statement without a line end; on the console, shows the output.
// On a Writing disk file there is nothing to do.
inline void FinishWrite(TextFile& file) {
  if (pendingIoError == 0 && file.mode == TextFileMode::kWriting &&
      file.kind == TextFileKind::kDisk) {
    return;
  }
  FinishWriteGeneral(file);
}

// For a writer that lays its bytes out itself: where the next n bytes go in
// the buffer of a Writing disk file that has room for more than n, or null
// (write them with WriteText then). ClaimWritten counts the bytes laid out
// there, at most n.
inline char* WriteRoom(TextFile& file, std::size_t n) {
  if (pendingIoError == 0 && file.mode == TextFileMode::kWriting &&
      file.kind == TextFileKind::kDisk && n < file.capacity - file.fill) {
    return file.buffer + file.fill;
  }
  return nullptr;
}
inline void ClaimWritten(TextFile& file, std::size_t n) { file.fill += n; }

unsigned TakeIoError();
// The line (from 1) that a Reading disk file has reached; 0 for any other.
std::int64_t CurrentLineOf(const TextFile& file);
// ErrorStop with the pending error; CheckIo's stop, kept out of line.
[[noreturn]] void StopOnIoError(std::source_location where);
// If an error is pending: ErrorStop with it. The location of the report
// names the caller's line.
inline void CheckIo(
    std::source_location where = std::source_location::current()) {
  if (pendingIoError != 0) StopOnIoError(where);
}

// Clears the terminal; writes nothing when the console output is no terminal.
void ClearScreen();

// Passes the bytes waiting in a Writing disk file's buffer to the file
// system; the file stays open. A writing operation: nothing while an error
// is pending, 105 on a file that is not Writing, 101 when the file system
// takes fewer bytes. Nothing else for the console, which shows its output
// per statement.
void FlushFile(TextFile& file);

// The console streams. ResetConsoleStreams makes ConsoleIn Reading and
// ConsoleOut Writing with empty buffers and clears the pending error and the
// break flag (BindConsole calls it). ShowWaitingConsoleOutput passes what
// ConsoleOut holds to the screen whatever error is pending; the ends of the
// program call it. DropWaitingConsoleInput forgets the rest of the keyboard
// line that ConsoleIn holds (the break does).
void ResetConsoleStreams();
void ShowWaitingConsoleOutput();
void DropWaitingConsoleInput();

#endif  // VORNA_TEXTIO_TEXT_FILE_H_
