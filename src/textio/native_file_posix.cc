#include "textio/native_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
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

}  // namespace

unsigned OpenNativeFile(const char* path, NativeOpenMode mode, NativeFile& file) {
  file = NativeFile{};
  int flags = O_RDONLY;
  if (mode == NativeOpenMode::kCreate) flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (mode == NativeOpenMode::kAppend) flags = O_WRONLY | O_APPEND;
  int fd = open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) return ErrorNumber(errno, path);
  struct stat info = {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    return kErrorAccessDenied;
  }
  file.handle = fd;
  file.device = static_cast<std::uint64_t>(info.st_dev);
  file.inode = static_cast<std::uint64_t>(info.st_ino);
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    file.size = static_cast<std::uint64_t>(info.st_size);
  }
  return 0;
}

unsigned ReadNativeFile(NativeFile& file, char* bytes, std::size_t capacity,
                        std::size_t& got) {
  got = 0;
  for (;;) {
    ssize_t count = read(Descriptor(file), bytes, capacity);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno == EISDIR ? kErrorAccessDenied : kErrorDeviceFailure;
    got = static_cast<std::size_t>(count);
    return 0;
  }
}

unsigned WriteNativeFile(NativeFile& file, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = write(Descriptor(file), bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return kErrorDiskWrite;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

unsigned CloseNativeFile(NativeFile& file) {
  int fd = Descriptor(file);
  file = NativeFile{};
  if (fd < 0) return 0;
  if (close(fd) != 0 && errno != EINTR) return kErrorDiskWrite;
  return 0;
}
