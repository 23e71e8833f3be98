#ifndef VORNA_TESTS_SUPPORT_WORK_FOLDER_H_
#define VORNA_TESTS_SUPPORT_WORK_FOLDER_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A temporary working folder, removed with everything in it on destruction.
// Paths given to its members are relative to the folder.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string At(std::string_view relative) const;

  // Writes bytes exactly, creating the folders on the way.
  void Write(std::string_view relative, std::string_view bytes) const;
  void MakeFolder(std::string_view relative) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  // Every file and folder below the folder, relative, sorted; folders end
  // with '/'.
  std::vector<std::string> List() const;
  // The entries of a folder (hidden ones included) by name, each with its
  // bytes; a folder in it shows as "<folder>".
  std::map<std::string, std::string> Files(std::string_view relative) const;

  // The usual layout: entree/ and sortie/.
  void MakeStandardFolders() const;

 private:
  std::string path_;
};

// The sources of one song named "k": caption text, frame list, colours and,
// when not null, the intro file.
struct SongSources {
  std::string captionText;
  std::string frameList;
  std::string colourIni;
  const char* intro = nullptr;  // entree/k.int, absent when null
};

// Lays out a working folder for the song: entree/, sortie/, the template
// and the song's files.
void WriteSongFolder(const WorkFolder& folder, const SongSources& sources,
                     std::string_view templateBytes);

// Copies the sample working folder examples/ into the folder, with sortie/
// empty: whatever a run of the sample left in examples/sortie/ (its .smi)
// is not copied, nor the placeholder that keeps the folder in git.
void CopySample(const WorkFolder& folder);

// The song the end-to-end tests share, at 25 frames a second (the rate on
// the caption text's first line): "Sing a song" on frames 50-60, 61-70 and
// 90-100, then "Goodbye" on 110-120 and 121-140. Its one colour, c1, is
// FFFFFF before it is sung, FF0000 while and 0000FF once sung; a silence of
// more than 500 ms shows the line sung so far. Each line appears leadIn ms
// before it is sung: with 1000 the second line is previewed under the first
// and the rows alternate, with 300 the display is cleared between the lines.
SongSources TwoLineSong(int leadIn);
// Its first line alone, "Sing a song" with its three pairs, leadIn 1000.
SongSources OneLineSong();

struct ProgramRun {
  int exitCode = -1;     // the exit code, or 128 + signal number
  std::string console;   // everything written to standard output
  std::string errors;    // everything written to standard error
};

// Runs the built program in the folder with the given arguments and with
// keyboard as its standard input (a file, so the input ends after the given
// bytes). What it writes to standard error is also passed on to the test's.
// inChild, when given, runs in the child just before the program starts
// (POSIX only; such a run is not recorded for the Windows replay)
// (limits, descriptors).
ProgramRun RunProgramIn(const WorkFolder& folder, std::string_view keyboard,
                        const std::vector<std::string>& arguments = {},
                        const std::function<void()>& inChild = {});

// A run that stops: the program runs twice, first with no file at output
// (a path in sortie/), then over a previous output there; each time the
// run must leave sortie/ exactly as it was (checked with gtest). Returns
// the second run.
ProgramRun RunStopIn(const WorkFolder& folder, std::string_view keyboard,
                     const std::string& output);

// The bytes of the previous output that RunStopIn puts in place.
constexpr char kPreviousOutput[] = "<SAMI>the last complete output</SAMI>\r\n";

#ifndef _WIN32
// True when the process holds a file open whose path begins with
// pathStart (read from /proc): a file being written, even one that has no
// name yet.
bool HoldsFileOpen(int process, const std::string& pathStart);
#endif

// The console text cut at CR LF; a last line without CR LF is kept too.
std::vector<std::string> SplitLines(std::string_view text);

#endif  // VORNA_TESTS_SUPPORT_WORK_FOLDER_H_
