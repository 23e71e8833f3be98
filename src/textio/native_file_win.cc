/*
 * Carries out the file, temporary file and folder lock operations through the ANSI Win32 calls,
 * turning their failures into the program's error numbers in ErrorNumber. A temporary file is
 * created under a hidden name and noted in a slot of the shared table; it is then written, synced
 * and released, after which its caller can rename it over the final path. Until it is handed over,
 * closing the file removes it through its slot. Reads, writes and the wait for a folder's lock
 * call OnInterruptedCall and then try again, so a break is acted on even while they block.
 */
#include "textio/native_file.h"

#include <windows.h>

#include <string>

#include "textio/ending_signals.h"
#include "textio/error_numbers.h"
#include "textio/native_file_internal.h"

using native_file_internal::DropTemporary;
using native_file_internal::FreeTemporarySlot;
using native_file_internal::TemporaryNote;
using native_file_internal::temporaries;

void native_file_internal::RemoveFileNow(const char* path) { DeleteFileA(path); }

namespace {

// True when the folder part of path (the working folder when it has none)
// exists as a folder: tells "file not found" from "path not found".
bool FolderOfPathExists(const char* path) {
  // Keeps the last separator of either kind: "a\b/name" gives the folder "a\b", and "/name" gives
  // "/", since cutting at the slash would leave nothing.
  const char* slash = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') slash = p;
  }
  if (slash == nullptr) return true;
  std::string folder = slash == path ? std::string("/") : std::string(path, slash);
  DWORD attributes = GetFileAttributesA(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The one place where Windows error codes become the program's error
// numbers. The device errors from "write-protected" (19) to "general
// failure" (31) keep their order: 150 to 162.
unsigned ErrorNumber(DWORD error, const char* path) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    // The folder decides here: "a?b" alone is error 2, while "nowhere\a?b" is error 3 when there
    // is no folder "nowhere".
    case ERROR_INVALID_NAME:  // a name no file can have, such as "a?b"
      return FolderOfPathExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return kErrorPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kErrorTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_READ_ONLY:
      return kErrorAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kErrorDiskWrite;
    default:
      // For example ERROR_NOT_READY (21) becomes 150 + (21 - 19) = 152. Codes outside the range
      // fall to the general device failure.
      if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
        return kErrorWriteProtected + (error - ERROR_WRITE_PROTECT);
      }
      return kErrorDeviceFailure;
  }
}

// A closed file's handle of -1 converts to INVALID_HANDLE_VALUE, so callers can test for that
// constant.
HANDLE HandleOf(const NativeFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

// Expects file freshly reset: size is set for disk files only, so a pipe or console keeps the 0 it
// had. The two 32-bit index halves make one number, high 1 and low 2 giving 0x100000002.
void NoteIdentity(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info,
                  NativeFile& file) {
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  file.device = info.dwVolumeSerialNumber;
  file.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (GetFileType(handle) == FILE_TYPE_DISK) {
    file.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
}

// Checks path as an open for writing would, without opening it: 0 when it
// does not exist or may be written, else the error number an open gives.
unsigned CheckWritable(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    // ERROR_FILE_NOT_FOUND means only the last name is missing, which a create would supply. A
    // missing folder comes as ERROR_PATH_NOT_FOUND and stays an error.
    return error == ERROR_FILE_NOT_FOUND ? 0 : ErrorNumber(error, path);
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return kErrorAccessDenied;
  }
  return 0;
}

// The hidden names: letters of one case and digits, as Windows' names
// ignore case; a folder ends at '/' or '\\'.
bool MakeTemporaryName(const char* finalPath, std::uint64_t seed, char (&temporaryPath)[512]) {
  return native_file_internal::MakeTemporaryName(finalPath, seed, "/\\",
                                             "abcdefghijklmnopqrstuvwxyz0123456789", temporaryPath);
}

}  // namespace

unsigned OpenNativeFile(const char* path, NativeOpenMode mode, NativeFile& file) {
  file = NativeFile{};
  DWORD access = mode == NativeOpenMode::kRead ? GENERIC_READ : GENERIC_WRITE;
  // Only kCreate may make or empty a file; with OPEN_EXISTING a missing file fails, for append as
  // for reading.
  DWORD creation = mode == NativeOpenMode::kCreate ? CREATE_ALWAYS : OPEN_EXISTING;
  // Shared as a POSIX file is: others may read, write, rename or delete it.
  HANDLE handle = CreateFileA(path, access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrorNumber(GetLastError(), path);
  BY_HANDLE_FILE_INFORMATION info = {};
  if (GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(handle);
    return kErrorAccessDenied;
  }
  // The position is moved once, zero bytes from the end, and later writes continue from there. On
  // failure the error is read before CloseHandle, which may overwrite it.
  if (mode == NativeOpenMode::kAppend) {
    LARGE_INTEGER end = {};
    if (!SetFilePointerEx(handle, end, nullptr, FILE_END)) {
      unsigned error = ErrorNumber(GetLastError(), path);
      CloseHandle(handle);
      return error;
    }
  }
  NoteIdentity(handle, info, file);
  return 0;
}

// Windows makes no file without a name: every temporary file is named.
unsigned CreateNativeTemporary(const char* finalPath, NativeFile& file, TemporaryKind) {
  // The final path is checked and a slot found before anything is created, so these early returns
  // have nothing to undo.
  file = NativeFile{};
  if (unsigned error = CheckWritable(finalPath); error != 0) return error;
  const int slot = FreeTemporarySlot();
  if (slot < 0) return kErrorTooManyOpenFiles;
  TemporaryNote& note = temporaries[slot];
  LARGE_INTEGER now = {};
  QueryPerformanceCounter(&now);
  // The process id is mixed in so that two programs reading the same counter value still start
  // from different seeds.
  std::uint64_t seed = static_cast<std::uint64_t>(now.QuadPart) ^
                      (static_cast<std::uint64_t>(GetCurrentProcessId()) << 20);
  // Held until the function returns, so an ending signal cannot fall between the file's creation
  // and the note that lets the handlers remove it.
  EndingHold hold;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!MakeTemporaryName(finalPath, seed, note.path)) return kErrorPathNotFound;
    seed = native_file_internal::NextSeed(seed);
    HANDLE handle = CreateFileA(note.path, GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      // CREATE_NEW never opens a file that is already there, so a name in use costs one attempt
      // and the next seed is tried. Other errors would not change with the name and end the loop.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return ErrorNumber(error, note.path);
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    GetFileInformationByHandle(handle, &info);
    NoteIdentity(handle, info, file);
    file.temporary = true;
    file.slot = slot;
    note.inUse = true;
    // Set last, when path is complete and the file exists, because the handlers take named as
    // leave to delete that path.
    note.named = 1;
    return 0;
  }
  return kErrorDeviceFailure;
}

// Every temporary file is named from the start.
const char* ReserveNativeTemporaryName(NativeFile& file, const char*) {
  return temporaries[file.slot].path;
}

// After success the file keeps its temporary mark and slot though its handle is -1, so
// CloseNativeFile can still remove it if it is never put in place. A second release finds no
// handle and returns 0.
unsigned ReleaseNativeTemporary(NativeFile& file, const char*) {
  HANDLE handle = HandleOf(file);
  file.handle = -1;
  if (handle == INVALID_HANDLE_VALUE || CloseHandle(handle)) return 0;
  unsigned error = ErrorNumber(GetLastError(), "");
  DropTemporary(file.slot);
  file = NativeFile{};
  return error;
}

unsigned SyncNativeFile(NativeFile& file) {
  // Needs the open handle, so a sync has to come before ReleaseNativeTemporary.
  if (FlushFileBuffers(HandleOf(file))) return 0;
  return ErrorNumber(GetLastError(), "");
}

NativeEntry NativeEntryAt(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return NativeEntry::kNone;
  // Tested before the folder attribute because a link to a folder carries both, and
  // RenameNativeEntry would otherwise refuse to replace it.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return NativeEntry::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NativeEntry::kFolder;
  return NativeEntry::kFile;
}

unsigned RenameNativeEntry(const char* from, const char* to) {
  if (NativeEntryAt(to) == NativeEntry::kFolder) return kErrorAccessDenied;
  // Written through: the rename is on the disk when the call returns.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  const DWORD error = GetLastError();
  // ErrorNumber looks at the folder of the path it is given, so a missing source must be judged by
  // from and not by to.
  return ErrorNumber(error, error == ERROR_FILE_NOT_FOUND ? from : to);
}

unsigned RemoveNativeEntry(const char* path) {
  if (DeleteFileA(path)) return 0;
  const DWORD error = GetLastError();
  // A missing folder counts as nothing there too.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
  return ErrorNumber(error, path);
}

bool ListNativeFolder(const char* folder, std::vector<std::string>& names) {
  WIN32_FIND_DATAA found;
  // The search needs a pattern: "data" becomes "data\*". The first name arrives with the handle,
  // hence the loop that tests at its end.
  HANDLE search = FindFirstFileA((std::string(folder) + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

// Windows locks no folder: the lock is a mutex named after the folder's
// identity, which the system gives up (abandoned) when its holder ends.
unsigned LockNativeFolder(const char* folder, NativeFolderLock& lock) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder; access 0 is enough to ask
  // for its identity.
  HANDLE handle = CreateFileA(folder, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrorNumber(GetLastError(), folder);
  BY_HANDLE_FILE_INFORMATION info = {};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  // Without an identity, or below without a mutex, the commit goes on unlocked: lock.handle is not
  // set, and UnlockNativeFolder does nothing for a lock still at -1.
  if (!known) return 0;
  char name[96];
  // Built from the identity so that different spellings of one folder meet at the same mutex.
  // Volume 0x1a2b with index 1 and 0x2c ends in "-00001a2b-000000010000002c".
  wsprintfA(name, "Local\\vornakelthimbrule-%08lx-%08lx%08lx",
            static_cast<unsigned long>(info.dwVolumeSerialNumber),
            static_cast<unsigned long>(info.nFileIndexHigh),
            static_cast<unsigned long>(info.nFileIndexLow));
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (mutex == nullptr) return 0;
  // Held from here: a break during the wait stops the program through the
  // caller's unlock.
  lock.handle = reinterpret_cast<std::intptr_t>(mutex);
  for (;;) {
    // Waits in slices of 100 ms, since a break does not end this wait; after each timeout
    // OnInterruptedCall gets its turn. WAIT_ABANDONED also gives ownership: the former holder
    // ended without releasing.
    const DWORD waited = WaitForSingleObject(mutex, 100);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return 0;
    if (waited != WAIT_TIMEOUT) return 0;
    OnInterruptedCall();
  }
}

// The renames are written through as they are made.
unsigned SyncNativeFolder(NativeFolderLock&) { return 0; }

void UnlockNativeFolder(NativeFolderLock& lock) {
  if (lock.handle == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(lock.handle);
  // When a break stopped the wait, the mutex is not owned and this call fails without effect;
  // CloseHandle is still needed. Ownership belongs to a thread, so the one that locked must
  // unlock.
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  lock.handle = -1;
}

bool NativeFileIdentity(const char* path, std::uint64_t& device,
                        std::uint64_t& inode) {
  // Access 0 asks for no reading or writing, and the flag admits folders. On failure device and
  // inode keep their old values.
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info = {};
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return false;
  device = info.dwVolumeSerialNumber;
  inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

unsigned ReadNativeFile(NativeFile& file, char* bytes, std::size_t capacity,
                        std::size_t& got) {
  got = 0;
  DWORD count = 0;
  // Capped before the cast, as a DWORD holds 32 bits: a capacity of 0x100000000 would turn into 0.
  // A shorter read is allowed by the contract.
  DWORD want = capacity > 0x10000000 ? 0x10000000 : static_cast<DWORD>(capacity);
  // The break cancels a read that waits (a pipe): ERROR_OPERATION_ABORTED.
  while (!ReadFile(HandleOf(file), bytes, want, &count, nullptr)) {
    DWORD error = GetLastError();
    // A pipe whose writer has closed reports ERROR_BROKEN_PIPE; that is its end, told by got
    // staying 0.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    if (error != ERROR_OPERATION_ABORTED) return ErrorNumber(error, "");
    OnInterruptedCall();
  }
  got = count;
  return 0;
}

unsigned WriteNativeFile(NativeFile& file, const char* bytes, std::size_t count) {
  while (count > 0) {
    // Large writes go in pieces: 0x18000000 bytes are offered as 0x10000000 and then 0x08000000.
    // After a partial write the loop goes on from the first byte not taken.
    DWORD chunk = count > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(HandleOf(file), bytes, chunk, &written, nullptr)) {
      DWORD error = GetLastError();
      if (error != ERROR_OPERATION_ABORTED) return ErrorNumber(error, "");
      OnInterruptedCall();
      continue;
    }
    // Success with no byte taken would repeat forever, so it counts as a full disk.
    if (written == 0) return kErrorDiskWrite;
    bytes += written;
    count -= written;
  }
  return 0;
}

unsigned CloseNativeFile(NativeFile& file) {
  HANDLE handle = HandleOf(file);
  const int slot = file.temporary ? file.slot : -1;
  // Handle and slot are copied first, so the caller's file is reset whatever the close returns.
  file = NativeFile{};
  BOOL closed = TRUE;
  DWORD error = 0;
  if (handle != INVALID_HANDLE_VALUE) {
    closed = CloseHandle(handle);
    // Read at once, because the delete in DropTemporary can replace the last error. The file is
    // closed before it is deleted, as Windows may keep a deleted file's name until its last handle
    // closes.
    error = GetLastError();
  }
  DropTemporary(slot);
  if (!closed) return ErrorNumber(error, "");
  return 0;
}
