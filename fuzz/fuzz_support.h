#ifndef VORNA_FUZZ_FUZZ_SUPPORT_H_
#define VORNA_FUZZ_FUZZ_SUPPORT_H_

// What the fuzz targets share: a scratch folder for the files a target makes
// from its input, the console bound to two scratch files, and the failure
// report of a property that did not hold.

#include <string>
#include <string_view>

// The process's scratch folder (absolute, short enough for the text file
// layer's 79-character paths), made on first use and removed at exit.
const std::string& ScratchFolder();

// Writes bytes exactly, replacing the file. Aborts when it cannot.
void WriteScratchFile(const std::string& path, std::string_view bytes);
// The whole file; false when it does not exist.
bool ReadScratchFile(const std::string& path, std::string& bytes);
void RemoveScratchFile(const std::string& path);

// Resets the text layer and binds ConsoleIn to a file holding keyboard and
// ConsoleOut to an empty file.
void BindScratchConsole(std::string_view keyboard);
// Everything written to the console since BindScratchConsole.
std::string ConsoleOutput();

// A byte that separates number tokens: 0x20 or less, except 0x1A.
inline bool IsTokenSeparator(unsigned char c) { return c <= 0x20 && c != 0x1A; }

// Writes bytes to the scratch file name, binds the console to an empty
// keyboard and opens the file for reading. Aborts when it cannot.
class TextFile;
void OpenScratchForReading(const std::string& name, std::string_view bytes,
                           TextFile& file);

// While it lives, the working folder is the given folder; the one before is
// restored afterwards (libFuzzer's own relative paths stay valid between
// inputs).
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::string& folder);
  ~ScopedWorkingFolder();
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  std::string previous_;
};

// A property that must always hold failed: prints what and the bytes
// concerned (escaped), then aborts so that libFuzzer keeps the input.
[[noreturn]] void FuzzFailure(std::string_view what, std::string_view bytes = {});

// Bytes shown with C escapes for everything outside printable ASCII.
std::string Escaped(std::string_view bytes);

#endif  // VORNA_FUZZ_FUZZ_SUPPORT_H_
