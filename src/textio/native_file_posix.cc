#include "textio/native_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "textio/error_numbers.h"

namespace {

// True when the folder part of path (the working folder when it has none)
// exists as a folder: tells "file not found" from "path not found".
bool FolderOfPathExists(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return true;
  std::string folder = slash == path ? std::string("/") : std::string(path, slash);
  struct stat info;
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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

// The temporary file's path, kept where a signal handler can reach it
// without allocating: temporaryExists is set only while a file of that
// name, created by this program, waits to be renamed or removed.
char temporaryPath[512];
volatile sig_atomic_t temporaryExists = 0;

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
// written, else the error number an open would give.
unsigned CheckWritable(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) {
    return errno == ENOENT ? 0 : ErrorNumber(errno, path);
  }
  if (S_ISDIR(info.st_mode)) return kErrorAccessDenied;
  if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
    return ErrorNumber(errno, path);
  }
  return 0;
}

// "folder/.name.XXXXXX" for "folder/name", X from the letters and digits;
// false when it does not fit.
bool MakeTemporaryName(const char* finalPath, unsigned long seed) {
  static constexpr char kSymbols[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const char* slash = std::strrchr(finalPath, '/');
  std::size_t folderLength = slash == nullptr ? 0 : static_cast<std::size_t>(slash - finalPath) + 1;
  std::size_t nameLength = std::strlen(finalPath) - folderLength;
  if (folderLength + 1 + nameLength + 8 > sizeof temporaryPath) return false;
  char* at = temporaryPath;
  std::memcpy(at, finalPath, folderLength);
  at += folderLength;
  *at++ = '.';
  std::memcpy(at, finalPath + folderLength, nameLength);
  at += nameLength;
  *at++ = '.';
  for (int i = 0; i < 6; ++i) {
    *at++ = kSymbols[seed % (sizeof kSymbols - 1)];
    seed /= sizeof kSymbols - 1;
  }
  *at = '\0';
  return true;
}

// Holds back the signals that end the program while the temporary file and
// the note of it change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigaddset(&held, SIGQUIT);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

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

unsigned CreateNativeTemporary(const char* finalPath, NativeFile& file) {
  file = NativeFile{};
  if (unsigned error = CheckWritable(finalPath); error != 0) return error;
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long seed = static_cast<unsigned long>(now.tv_nsec) ^
                       (static_cast<unsigned long>(getpid()) << 20);
  SignalsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!MakeTemporaryName(finalPath, seed)) return kErrorPathNotFound;
    seed = seed * 6364136223846793005ul + 1442695040888963407ul;
    int fd = open(temporaryPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return ErrorNumber(errno, temporaryPath);
    struct stat info = {};
    fstat(fd, &info);
    NoteIdentity(fd, file, info);
    file.temporary = true;
    temporaryExists = 1;
    return 0;
  }
  return kErrorDeviceFailure;
}

unsigned ReplaceWithNativeTemporary(NativeFile& file, const char* finalPath) {
  int fd = Descriptor(file);
  file = NativeFile{};
  SignalsHeld held;
  unsigned error = 0;
  if (fd >= 0 && close(fd) != 0 && errno != EINTR) error = kErrorDiskWrite;
  if (error == 0 && rename(temporaryPath, finalPath) != 0) {
    error = ErrorNumber(errno, finalPath);
  }
  if (error != 0) unlink(temporaryPath);
  temporaryExists = 0;
  return error;
}

void RemoveNativeTemporaryNow() {
  if (temporaryExists) {
    unlink(temporaryPath);
    temporaryExists = 0;
  }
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
  int fd = Descriptor(file);
  bool temporary = file.temporary;
  file = NativeFile{};
  if (fd < 0) return 0;
  int closed = close(fd);
  int closeError = errno;
  if (temporary) {
    SignalsHeld held;
    RemoveNativeTemporaryNow();
  }
  if (closed != 0 && closeError != EINTR) return kErrorDiskWrite;
  return 0;
}
