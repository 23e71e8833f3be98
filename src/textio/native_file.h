#ifndef VORNA_TEXTIO_NATIVE_FILE_H_
#define VORNA_TEXTIO_NATIVE_FILE_H_

// The platform's disk files under the text file layer: open, read, write,
// close, and the one place where the platform's failures become the
// program's error numbers (2 file not found, 3 path not found, 4 too many
// open files, 5 access refused, 101 disk full, 150 write-protected, 162 any
// other device failure). Implemented once per platform
// (native_file_posix.cc, native_file_win.cc).

#include <cstddef>
#include <cstdint>

enum class NativeOpenMode {
  kRead,    // an existing file, for reading, at its first byte
  kCreate,  // created, or emptied when it exists, for writing
  kAppend,  // an existing file, for writing, at its end
};

// One open file. handle is the platform's descriptor or handle, -1 when
// closed. device and inode name the file opened, as the file system does;
// size is its size in bytes when it was opened (0 for what has none, such
// as a pipe).
struct NativeFile {
  std::intptr_t handle = -1;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  // Created by CreateNativeTemporary: closing it without
  // ReplaceWithNativeTemporary removes it.
  bool temporary = false;
};

// Opens path (NUL-terminated) into file. Returns 0, or the error number with
// file left closed. A folder is never opened as a file: error 5.
unsigned OpenNativeFile(const char* path, NativeOpenMode mode, NativeFile& file);

// Reads up to capacity bytes into bytes; got is 0 at the end of the file.
// Returns 0 or the error number.
unsigned ReadNativeFile(NativeFile& file, char* bytes, std::size_t capacity,
                        std::size_t& got);

// Writes all count bytes. Returns 0, or 101 when the file system takes fewer
// (disk full), or another error number.
unsigned WriteNativeFile(NativeFile& file, const char* bytes, std::size_t count);

// Releases the file; it is closed afterwards even on failure. Returns 0 or
// the error number. A temporary file (below) is removed as well.
unsigned CloseNativeFile(NativeFile& file);

// Temporary files: a file is written under a name of its own in the folder
// of its final path and put in the final path's place in one step when it is
// complete, so the file at the final path is either the one before or the
// whole new one. At most one temporary file exists at a time.
//
// CreateNativeTemporary first checks finalPath as a create of it would (a
// folder, or a file that may not be written: error 5; a folder of the path
// missing: 3), without touching it, then creates a new empty file beside it,
// with the attributes a create gives, and opens it for writing into file.
// Returns 0 or the error number, file left closed.
unsigned CreateNativeTemporary(const char* finalPath, NativeFile& file);

// Releases the temporary file and puts it in the place of finalPath: a file
// there is replaced, a symbolic link there is replaced itself (never written
// through). On failure the temporary file is removed and the final path left
// as it was. Returns 0 or the error number.
unsigned ReplaceWithNativeTemporary(NativeFile& file, const char* finalPath);

// Removes the temporary file not yet released, if any, and nothing else.
// Safe in a signal handler: the ends of the program by a signal call it.
void RemoveNativeTemporaryNow();

// The identity (device and inode) of the file at path, following symbolic
// links; false when there is none.
bool NativeFileIdentity(const char* path, std::uint64_t& device,
                        std::uint64_t& inode);

// Called by this unit whenever a signal interrupts a system call that waits
// (an open of a pipe, a read or a write): the text layer acts on the break
// there, and may stop the program. When it returns, the call is made again.
void OnInterruptedCall();

#endif  // VORNA_TEXTIO_NATIVE_FILE_H_
