/*
 * Gives the fuzz targets one temporary folder per process and two files in it that stand in for
 * keyboard and screen. The folder and both descriptors are made once and shared by the calls that
 * follow; between inputs the two files are emptied and refilled, not reopened. Failures end in
 * abort, which skips static destructors, so a failed run leaves its folder behind.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "textio/console.h"
#include "textio/io_state.h"
#include "textio/text_file.h"

namespace {

struct Scratch {
  Scratch() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vorna-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
    keyboardPath = path + "/.keyboard";
    consolePath = path + "/.console";
    keyboardFd = open(keyboardPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    consoleFd = open(consolePath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (keyboardFd < 0 || consoleFd < 0) {
      std::perror("open");
      std::abort();
    }
  }
  ~Scratch() {
    close(keyboardFd);
    close(consoleFd);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }

  std::string path;
  std::string keyboardPath;
  std::string consolePath;
  int keyboardFd = -1;
  int consoleFd = -1;
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

void ResetFile(int fd, std::string_view bytes) {
  // ftruncate leaves the file offset where it was; without the seek, the next write would land
  // there and leave a gap of NUL bytes before it.
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) std::abort();
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from what is done.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  // Back to the start, so that the next read through this descriptor sees the first byte written.
  if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
}

}  // namespace

const std::string& ScratchFolder() { return TheScratch().path; }

void WriteScratchFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) FuzzFailure("cannot write scratch file " + path);
}

bool ReadScratchFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

void RemoveScratchFile(const std::string& path) { unlink(path.c_str()); }

void BindScratchConsole(std::string_view keyboard) {
  Scratch& scratch = TheScratch();
  ResetFile(scratch.keyboardFd, keyboard);
  ResetFile(scratch.consoleFd, {});
  BindConsole(scratch.keyboardFd, scratch.consoleFd);
}

std::string ConsoleOutput() {
  std::string bytes;
  // Opens the file by its path, so the offset of consoleFd does not move.
  ReadScratchFile(TheScratch().consolePath, bytes);
  return bytes;
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& folder) {
  std::error_code error;
  previous_ = std::filesystem::current_path(error).string();
  if (error || chdir(folder.c_str()) != 0) FuzzFailure("cannot enter " + folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  if (chdir(previous_.c_str()) != 0) std::abort();
}

std::string Escaped(std::string_view bytes) {
  std::string text;
  // Unsigned, so that byte A7 prints as \xA7; a negative char would be widened and print as
  // \xFFFFFFA7.
  for (unsigned char c : bytes) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  return text;
}

void FuzzFailure(std::string_view what, std::string_view bytes) {
  // The precision bounds the print, since a string_view need not end in NUL.
  std::fprintf(stderr, "\n*** property failed: %.*s\n",
               static_cast<int>(what.size()), what.data());
  if (!bytes.empty()) std::fprintf(stderr, "*** bytes: %s\n", Escaped(bytes).c_str());
  std::abort();
}

void OpenScratchForReading(const std::string& name, std::string_view bytes,
                           TextFile& file) {
  const std::string path = ScratchFolder() + "/" + name;
  WriteScratchFile(path, bytes);
  // Comes before the open because binding resets the text layer.
  BindScratchConsole({});
  AssignPath(file, path);
  OpenRead(file);
  if (TakeIoError() != 0) FuzzFailure("cannot open the scratch file " + path);
}
