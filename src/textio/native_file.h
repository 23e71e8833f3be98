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
#include <string>
#include <vector>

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
  // Created by CreateNativeTemporary: closing it before
  // HandOverNativeTemporary removes it. slot is its place in the platform
  // unit's note of the temporary files, which the ends of the program read.
  bool temporary = false;
  int slot = -1;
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
// the error number. A temporary file (below) not yet in place is removed as
// well.
unsigned CloseNativeFile(NativeFile& file);

// Temporary files: a file is written aside and put in its final path's
// place in one step when it is complete, so the file at the final path is
// either the one before or the whole new one. At most kMaxNativeTemporaries
// exist at a time (the outputs of one run, committed together).
//
// Where the file system can make a file without a name (Linux, O_TMPFILE)
// the temporary file has none until it is released, so nothing of it is
// left whatever ends the program, SIGKILL included. Elsewhere it is a new
// file beside the final path ("folder/.name.XXXXXX"), removed by every end
// of the program but those that no program can catch.
constexpr int kMaxNativeTemporaries = 8;

// Where a temporary file may be made.
enum class TemporaryKind {
  kUnnamedWherePossible,  // the program's choice
  kNamed,                 // always beside the final path (tests)
};

// CreateNativeTemporary first checks finalPath as a create of it would (a
// folder, or a file that may not be written: error 5; a folder of the path
// missing: 3), without touching it; a symbolic link there is never followed
// (it will be replaced itself, wherever it points). Then it makes the new
// empty file, with the permissions a create gives, and opens it for writing
// into file. Returns 0 or the error number, file left closed; 4 when
// kMaxNativeTemporaries exist already.
unsigned CreateNativeTemporary(
    const char* finalPath, NativeFile& file,
    TemporaryKind kind = TemporaryKind::kUnnamedWherePossible);

// The steps of putting temporary files in place (file_commit.cc):
//  - Reserve gives the hidden name the file has, or for an unnamed one
//    chooses the name it will get ("folder/.name.XXXXXX", free when chosen);
//    null when no name fits.
//  - Release closes it (its close may report a full disk) and gives an
//    unnamed one its reserved name (or a new one when none was reserved).
//    On failure it removes the temporary file.
//  - HandOver forgets the file without removing it: from then on its hidden
//    name belongs to the caller (the commit's journal), and no end of the
//    program removes it.
// Each returns 0 or the error number. REQUIRES: a file from
// CreateNativeTemporary, with its finalPath.
const char* ReserveNativeTemporaryName(NativeFile& file, const char* finalPath);
unsigned ReleaseNativeTemporary(NativeFile& file, const char* finalPath);
void HandOverNativeTemporary(NativeFile& file);

// Writes the file's bytes through to the disk, not only to the system's
// cache. Returns 0 or the error number.
unsigned SyncNativeFile(NativeFile& file);

// Removes every temporary file that has a name and is not yet in place, and
// nothing else. Safe in a signal handler (and in Windows' console control
// handler): the ends of the program by a signal call it.
void RemoveNativeTemporaryNow();

// The identity (device and inode) of the file at path, following symbolic
// links; false when there is none.
bool NativeFileIdentity(const char* path, std::uint64_t& device,
                        std::uint64_t& inode);

// What a path names, without following a symbolic link.
enum class NativeEntry { kNone, kFile, kLink, kFolder };
NativeEntry NativeEntryAt(const char* path);

// Renames from onto to in one step: a file or a symbolic link at to is
// replaced (never followed), a folder there is error 5. Returns 0 or the
// error number (that of to where it is to's fault).
unsigned RenameNativeEntry(const char* from, const char* to);
// Removes the file or link at path; 0 also when nothing is there.
unsigned RemoveNativeEntry(const char* path);

// The names in folder (hidden ones included, not "." and ".."); false when
// it cannot be read.
bool ListNativeFolder(const char* folder, std::vector<std::string>& names);

// The commit's lock on a folder: one program at a time commits into a
// folder or repairs it, across processes; the system lets go of it when
// its holder ends, however it ends. Lock waits for it (a signal that
// interrupts the wait calls OnInterruptedCall). SyncNativeFolder writes the
// folder's entries through to the disk (the renames made in it). Each
// returns 0 or the error number; a file system that has no locks is
// served without one.
struct NativeFolderLock {
  std::intptr_t handle = -1;
};
unsigned LockNativeFolder(const char* folder, NativeFolderLock& lock);
unsigned SyncNativeFolder(NativeFolderLock& lock);
void UnlockNativeFolder(NativeFolderLock& lock);

// Called by this unit whenever a signal interrupts a system call that waits
// (an open of a pipe, a read or a write): the text layer acts on the break
// there, and may stop the program. When it returns, the call is made again.
void OnInterruptedCall();

#endif  // VORNA_TEXTIO_NATIVE_FILE_H_
