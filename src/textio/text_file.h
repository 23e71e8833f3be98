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
// This unit holds the file object itself: its path, opening and closing.
// Reading is in block_reader.h and number_tokens.h, writing in
// text_write.h, the commit of replacements and file identity in
// file_commit.h, the pending error in io_state.h, the console streams in
// console.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "textio/bounded_string.h"
#include "textio/limits.h"
#include "textio/native_file.h"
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
// CommitFiles, FlushFile, the close that begins an open).
constexpr std::size_t kDiskBlockSize = std::size_t{1} << 16;

class TextFile;

namespace text_file_internal {

// What a TextFile is made of. The text layer's units work on it through
// StateOf; the rest of the program sees a TextFile through its accessors.
struct FileState {
  FileState() = default;
  FileState(const FileState&) = delete;
  FileState& operator=(const FileState&) = delete;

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
  // Reading a text input whose first block was checked (StopUnlessText): a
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

FileState& StateOf(TextFile& file);
const FileState& StateOf(const TextFile& file);

}  // namespace text_file_internal

// One open file or console stream. Its owner holds it for as long as it is
// used. Destroying it releases the descriptor without writing the waiting
// bytes (and removes a replacement that was not committed).
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  // The path bound by AssignPath, as the file was opened.
  const BoundedString<kMaxPathLength>& path() const { return state_.path; }
  TextFileMode mode() const { return state_.mode; }
  // The system's file under an open disk file: its size when it was
  // opened, its identity.
  const NativeFile& native() const { return state_.native; }

 private:
  friend text_file_internal::FileState& text_file_internal::StateOf(TextFile& file);
  friend const text_file_internal::FileState& text_file_internal::StateOf(
      const TextFile& file);

  text_file_internal::FileState state_;
};

namespace text_file_internal {

inline FileState& StateOf(TextFile& file) { return file.state_; }
inline const FileState& StateOf(const TextFile& file) { return file.state_; }

}  // namespace text_file_internal

// Binds the path, cut to its first kMaxPathLength bytes; the file becomes Closed.
// REQUIRES: the file is not open.
void AssignPath(TextFile& file, std::string_view path);

// Opening and closing act even while an error is pending; a failure stores
// its number, replacing an older one. An open of an open file closes it first
// (writing its waiting bytes). A disk file opened for reading is looked at
// when its first block is read: a UTF-8 mark at its start is skipped.
// OpenAppend keeps an open Writing file as it is (below).
void OpenRead(TextFile& file);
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

// The line (from 1) that a Reading disk file has reached; 0 for any other.
std::int64_t CurrentLineOf(const TextFile& file);

#endif  // VORNA_TEXTIO_TEXT_FILE_H_
