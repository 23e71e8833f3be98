#include "textio/native_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "textio/ending_signals.h"
#include "textio/error_numbers.h"
#include "textio/native_file_internal.h"

using native_file_internal::DropTemporary;
using native_file_internal::FreeTemporarySlot;
using native_file_internal::NextSeed;
using native_file_internal::TemporaryNote;
using native_file_internal::temporaries;

void native_file_internal::RemoveFileNow(const char* path) { unlink(path); }

namespace {

// The folder part of path: "." when it has none.
std::string FolderOfPath(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return ".";
  return slash == path ? std::string("/") : std::string(path, slash);
}

// True when the folder part of path (the working folder when it has none)
// exists as a folder: tells "file not found" from "path not found".
bool FolderOfPathExists(const char* path) {
  struct stat info;
  return stat(FolderOfPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The one place where errno values become the program's error numbers.
unsigned ErrorNumber(int error, const char* path) {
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

int Descriptor(const NativeFile& file) { return static_cast<int>(file.handle); }

void NoteIdentity(int fd, NativeFile& file, const struct stat& info) {
  file.handle = fd;
  file.device = static_cast<std::uint64_t>(info.st_dev);
  file.inode = static_cast<std::uint64_t>(info.st_ino);
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    file.size = static_cast<std::uint64_t>(info.st_size);
  }
}

// Checks path as an open for writing would, without opening it (which for
// a pipe would wait for a reader): 0 when it does not exist or may be
// written, else the error number an open would give. A symbolic link is not
// followed: the replacement takes its place, wherever it points.
unsigned CheckWritable(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0) {
    return errno == ENOENT ? 0 : ErrorNumber(errno, path);
  }
  if (S_ISLNK(info.st_mode)) return 0;
  if (S_ISDIR(info.st_mode)) return kErrorAccessDenied;
  if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
    return ErrorNumber(errno, path);
  }
  return 0;
}

std::uint64_t TemporarySeed() {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(getpid()) << 20);
}

// The hidden names: letters of both cases and digits.
bool MakeTemporaryName(const char* finalPath, std::uint64_t seed, char (&temporaryPath)[512]) {
  return native_file_internal::MakeTemporaryName(
      finalPath, seed, "/", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
      temporaryPath);
}

// The path through which a descriptor's file is linked: the link that
// /proc keeps for it.
struct DescriptorPath {
  explicit DescriptorPath(int fd) {
    std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd);
  }
  char text[32];
};

// A new file without a name in the folder of finalPath, or -1 where the
// system cannot make one there, or could not name it later (no /proc).
int OpenUnnamedTemporary(const char* finalPath) {
#ifdef O_TMPFILE
  int fd = open(FolderOfPath(finalPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (faccessat(AT_FDCWD, DescriptorPath(fd).text, F_OK, 0) != 0) {
    close(fd);
    return -1;
  }
  return fd;
#else
  (void)finalPath;
  return -1;
#endif
}

// A new named file beside finalPath, noted in the slot; or the error
// number, negated.
int OpenNamedTemporary(const char* finalPath, int slot) {
  TemporaryNote& note = temporaries[slot];
  std::uint64_t seed = TemporarySeed();
  EndingHold hold;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!MakeTemporaryName(finalPath, seed, note.path)) return -static_cast<int>(kErrorPathNotFound);
    seed = NextSeed(seed);
    int fd = open(note.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -static_cast<int>(ErrorNumber(errno, note.path));
    note.named = 1;
    return fd;
  }
  return -static_cast<int>(kErrorDeviceFailure);
}

// Gives the unnamed file of fd a temporary name beside finalPath, noted in
// the slot: the one reserved there, or a new one. Returns 0 or the error
// number.
unsigned NameUnnamedTemporary(int fd, const char* finalPath, int slot) {
  TemporaryNote& note = temporaries[slot];
  const DescriptorPath linkPath(fd);
  std::uint64_t seed = TemporarySeed();
  EndingHold hold;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!note.reserved) {
      if (!MakeTemporaryName(finalPath, seed, note.path)) return kErrorPathNotFound;
      seed = NextSeed(seed);
    }
    if (linkat(AT_FDCWD, linkPath.text, AT_FDCWD, note.path, AT_SYMLINK_FOLLOW) == 0) {
      note.named = 1;
      return 0;
    }
    if (errno != EEXIST || note.reserved) return ErrorNumber(errno, note.path);
  }
  return kErrorDeviceFailure;
}

}  // namespace

unsigned OpenNativeFile(const char* path, NativeOpenMode mode, NativeFile& file) {
  file = NativeFile{};
  int flags = O_RDONLY;
  if (mode == NativeOpenMode::kCreate) flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (mode == NativeOpenMode::kAppend) flags = O_WRONLY | O_APPEND;
  int fd;
  // An open that waits (a pipe without a writer) is ended by the break.
  while ((fd = open(path, flags | O_CLOEXEC, 0666)) < 0 && errno == EINTR) {
    OnInterruptedCall();
  }
  if (fd < 0) return ErrorNumber(errno, path);
  struct stat info = {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    return kErrorAccessDenied;
  }
  NoteIdentity(fd, file, info);
  return 0;
}

unsigned CreateNativeTemporary(const char* finalPath, NativeFile& file,
                               TemporaryKind kind) {
  file = NativeFile{};
  if (unsigned error = CheckWritable(finalPath); error != 0) return error;
  const int slot = FreeTemporarySlot();
  if (slot < 0) return kErrorTooManyOpenFiles;
  int fd = kind == TemporaryKind::kNamed ? -1 : OpenUnnamedTemporary(finalPath);
  if (fd < 0) fd = OpenNamedTemporary(finalPath, slot);
  if (fd < 0) return static_cast<unsigned>(-fd);
  struct stat info = {};
  fstat(fd, &info);
  NoteIdentity(fd, file, info);
  file.temporary = true;
  file.slot = slot;
  temporaries[slot].inUse = true;
  return 0;
}

const char* ReserveNativeTemporaryName(NativeFile& file, const char* finalPath) {
  TemporaryNote& note = temporaries[file.slot];
  if (note.named || note.reserved) return note.path;
  std::uint64_t seed = TemporarySeed();
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!MakeTemporaryName(finalPath, seed, note.path)) return nullptr;
    seed = NextSeed(seed);
    struct stat info;
    if (lstat(note.path, &info) != 0 && errno == ENOENT) {
      note.reserved = true;
      return note.path;
    }
  }
  return nullptr;
}

unsigned ReleaseNativeTemporary(NativeFile& file, const char* finalPath) {
  const int fd = Descriptor(file);
  const int slot = file.slot;
  unsigned error = 0;
  if (!temporaries[slot].named) error = NameUnnamedTemporary(fd, finalPath, slot);
  if (close(fd) != 0 && errno != EINTR && error == 0) error = kErrorDiskWrite;
  file.handle = -1;
  if (error != 0) {
    DropTemporary(slot);
    file = NativeFile{};
  }
  return error;
}

unsigned SyncNativeFile(NativeFile& file) {
  return fdatasync(Descriptor(file)) == 0 || errno == EINVAL ? 0 : kErrorDiskWrite;
}

NativeEntry NativeEntryAt(const char* path) {
  struct stat info;
  if (lstat(path, &info) != 0) return NativeEntry::kNone;
  if (S_ISLNK(info.st_mode)) return NativeEntry::kLink;
  return S_ISDIR(info.st_mode) ? NativeEntry::kFolder : NativeEntry::kFile;
}

unsigned RenameNativeEntry(const char* from, const char* to) {
  if (NativeEntryAt(to) == NativeEntry::kFolder) return kErrorAccessDenied;
  if (rename(from, to) == 0) return 0;
  // The error is the final path's own where it is not the source's absence.
  return ErrorNumber(errno, errno == ENOENT ? from : to);
}

unsigned RemoveNativeEntry(const char* path) {
  if (unlink(path) == 0 || errno == ENOENT) return 0;
  return ErrorNumber(errno, path);
}

bool ListNativeFolder(const char* folder, std::vector<std::string>& names) {
  DIR* listing = opendir(folder);
  if (listing == nullptr) return false;
  while (const struct dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  return true;
}

unsigned LockNativeFolder(const char* folder, NativeFolderLock& lock) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ErrorNumber(errno, folder);
  // Held from here: a break during the wait stops the program through the
  // caller's unlock.
  lock.handle = fd;
  int locked;
  while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) OnInterruptedCall();
  if (locked != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
    const unsigned error = ErrorNumber(errno, folder);
    UnlockNativeFolder(lock);
    return error;
  }
  return 0;
}

unsigned SyncNativeFolder(NativeFolderLock& lock) {
  const int fd = static_cast<int>(lock.handle);
  // A file system that cannot write a folder's entries through on request
  // has no such step to take.
  if (fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return kErrorDiskWrite;
}

void UnlockNativeFolder(NativeFolderLock& lock) {
  if (lock.handle >= 0) close(static_cast<int>(lock.handle));
  lock.handle = -1;
}

bool NativeFileIdentity(const char* path, std::uint64_t& device,
                        std::uint64_t& inode) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  device = static_cast<std::uint64_t>(info.st_dev);
  inode = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

unsigned ReadNativeFile(NativeFile& file, char* bytes, std::size_t capacity,
                        std::size_t& got) {
  got = 0;
  for (;;) {
    ssize_t count = read(Descriptor(file), bytes, capacity);
    if (count < 0 && errno == EINTR) {
      OnInterruptedCall();
      continue;
    }
    if (count < 0) return errno == EISDIR ? kErrorAccessDenied : kErrorDeviceFailure;
    got = static_cast<std::size_t>(count);
    return 0;
  }
}

unsigned WriteNativeFile(NativeFile& file, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = write(Descriptor(file), bytes, count);
    if (written < 0 && errno == EINTR) {
      OnInterruptedCall();
      continue;
    }
    if (written <= 0) return kErrorDiskWrite;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

unsigned CloseNativeFile(NativeFile& file) {
  const int fd = Descriptor(file);
  const int slot = file.temporary ? file.slot : -1;
  file = NativeFile{};
  int closed = 0;
  int closeError = 0;
  if (fd >= 0) {
    closed = close(fd);
    closeError = errno;
  }
  DropTemporary(slot);
  if (closed != 0 && closeError != EINTR) return kErrorDiskWrite;
  return 0;
}
