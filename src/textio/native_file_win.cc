#include "textio/native_file.h"

#include <windows.h>

#include <string>

#include "textio/error_numbers.h"

namespace {

// True when the folder part of path (the working folder when it has none)
// exists as a folder: tells "file not found" from "path not found".
bool FolderOfPathExists(const char* path) {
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
      if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
        return kErrorWriteProtected + (error - ERROR_WRITE_PROTECT);
      }
      return kErrorDeviceFailure;
  }
}

HANDLE HandleOf(const NativeFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

}  // namespace

unsigned OpenNativeFile(const char* path, NativeOpenMode mode, NativeFile& file) {
  file = NativeFile{};
  DWORD access = mode == NativeOpenMode::kRead ? GENERIC_READ : GENERIC_WRITE;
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
  if (mode == NativeOpenMode::kAppend) {
    LARGE_INTEGER end = {};
    if (!SetFilePointerEx(handle, end, nullptr, FILE_END)) {
      unsigned error = ErrorNumber(GetLastError(), path);
      CloseHandle(handle);
      return error;
    }
  }
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  file.device = info.dwVolumeSerialNumber;
  file.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (GetFileType(handle) == FILE_TYPE_DISK) {
    file.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  return 0;
}

unsigned ReadNativeFile(NativeFile& file, char* bytes, std::size_t capacity,
                        std::size_t& got) {
  got = 0;
  DWORD count = 0;
  DWORD want = capacity > 0x10000000 ? 0x10000000 : static_cast<DWORD>(capacity);
  if (!ReadFile(HandleOf(file), bytes, want, &count, nullptr)) {
    DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return ErrorNumber(error, "");
  }
  got = count;
  return 0;
}

unsigned WriteNativeFile(NativeFile& file, const char* bytes, std::size_t count) {
  while (count > 0) {
    DWORD chunk = count > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(HandleOf(file), bytes, chunk, &written, nullptr)) {
      return ErrorNumber(GetLastError(), "");
    }
    if (written == 0) return kErrorDiskWrite;
    bytes += written;
    count -= written;
  }
  return 0;
}

unsigned CloseNativeFile(NativeFile& file) {
  HANDLE handle = HandleOf(file);
  file = NativeFile{};
  if (handle == INVALID_HANDLE_VALUE) return 0;
  if (!CloseHandle(handle)) return ErrorNumber(GetLastError(), "");
  return 0;
}
