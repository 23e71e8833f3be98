#ifndef VORNA_TESTS_SUPPORT_WORK_FOLDER_H_
#define VORNA_TESTS_SUPPORT_WORK_FOLDER_H_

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

struct ProgramRun {
  int exitCode = -1;     // the exit code, or 128 + signal number
  std::string console;   // everything written to standard output
  std::string errors;    // everything written to standard error
};

// Runs the built program in the folder with the given arguments and with
// keyboard as its standard input (a file, so the input ends after the given
// bytes). What it writes to standard error is also passed on to the test's.
ProgramRun RunProgramIn(const WorkFolder& folder, std::string_view keyboard,
                        const std::vector<std::string>& arguments = {});

// The console text cut at CR LF; a last line without CR LF is kept too.
std::vector<std::string> SplitLines(std::string_view text);

#endif  // VORNA_TESTS_SUPPORT_WORK_FOLDER_H_
