/*
 * Gives the end-to-end tests a throwaway folder, the sources of small songs to put in it and a way
 * to run the built program there. RunProgramIn is the centre: it writes the keyboard bytes to a
 * hidden file, has RunChild start the program with its three standard streams on files, then reads
 * the two outputs and removes all three files. RunChild exists once for Windows and once for POSIX
 * behind one signature. RunRecord wraps a run and, when asked to by the environment, copies the
 * folder before and after it. RunStopIn builds on RunProgramIn to check that a stopped run leaves
 * sortie/ alone.
 */
#include "support/work_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

WorkFolder::WorkFolder() {
  // A name no other folder has: create_directory fails on an existing one.
  static std::mt19937_64 names{std::random_device{}()};
  for (;;) {
    char suffix[24];
    // The mask keeps 48 bits, which is 12 hexadecimal digits; with "vorna-" and the NUL that takes
    // 19 of the 24 characters.
    std::snprintf(suffix, sizeof suffix, "vorna-%012llx",
                  static_cast<unsigned long long>(names() & 0xFFFFFFFFFFFFull));
    fs::path candidate = fs::temp_directory_path() / suffix;
    // False means that the name is taken, and the loop draws another. Other failures throw, so
    // they do not loop.
    if (fs::create_directory(candidate)) {
      // Kept with forward slashes on Windows too, since At() joins with "/".
      path_ = candidate.generic_string();
      return;
    }
  }
}

WorkFolder::~WorkFolder() {
  // The error code overload keeps a failed removal from throwing, which in a destructor would end
  // the test process.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string WorkFolder::At(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void WorkFolder::Write(std::string_view relative, std::string_view bytes) const {
  fs::path target = At(relative);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

void WorkFolder::MakeFolder(std::string_view relative) const {
  fs::create_directories(At(relative));
}

std::string WorkFolder::Read(std::string_view relative) const {
  std::ifstream in(At(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + At(relative));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WorkFolder::Exists(std::string_view relative) const {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing.
  return fs::exists(fs::symlink_status(At(relative), ignored));
}

std::vector<std::string> WorkFolder::List() const {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_)) {
    std::string relative = fs::relative(entry.path(), path_).generic_string();
    entries.push_back(entry.is_directory() ? relative + "/" : relative);
  }
  // Directory iteration has no fixed order; sorting lets a test compare the list with a literal
  // one.
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::map<std::string, std::string> WorkFolder::Files(
    std::string_view relative) const {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(At(relative))) {
    std::string name = entry.path().filename().string();
    files[name] = entry.is_directory()
                      ? "<folder>"
                      : Read(std::string(relative) + "/" + name);
  }
  return files;
}

void WorkFolder::MakeStandardFolders() const {
  MakeFolder("entree");
  MakeFolder("sortie");
}

void WriteSongFolder(const WorkFolder& folder, const SongSources& sources,
                     std::string_view templateBytes) {
  folder.MakeStandardFolders();
  folder.Write("standard.smi", templateBytes);
  folder.Write("color.ini", sources.colourIni);
  folder.Write("entree/k.txt", sources.captionText);
  folder.Write("entree/k.frm", sources.frameList);
  // Null writes no file, while an empty string writes an empty one.
  if (sources.intro != nullptr) folder.Write("entree/k.int", sources.intro);
}

void CopySample(const WorkFolder& folder) {
  const fs::path sample = VORNA_SOURCE_DIR "/examples";
  for (const fs::directory_entry& entry : fs::directory_iterator(sample)) {
    const fs::path name = entry.path().filename();
    // Left out here and made anew after the loop, so that it starts empty.
    if (name == "sortie") continue;
    fs::copy(entry.path(), folder.At(name.generic_string()),
             fs::copy_options::recursive);
  }
  folder.MakeFolder("sortie");
}

SongSources TwoLineSong(int leadIn) {
  // Each '&' opens a syllable and each syllable takes one frame pair: three in the first line and
  // two in the second make the five pairs below. A change to one text needs the matching change to
  // the other.
  return {"25\r\n&Sing &a &song\r\n&Good&bye\r\n",
          "50 60\r\n61 70\r\n90 100\r\n110 120\r\n121 140\r\n",
          std::to_string(leadIn) +
              "\r\n500\r\nc1\r\nFFFFFF\r\nFF0000\r\n0000FF\r\nEnd\r\n"};
}

SongSources OneLineSong() {
  SongSources song = TwoLineSong(1000);
  // Three syllables, so the frame list keeps the first three pairs.
  song.captionText = "25\r\n&Sing &a &song\r\n";
  song.frameList = "50 60\r\n61 70\r\n90 100\r\n";
  return song;
}

namespace {

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadAndRemove(const std::string& path) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::error_code ignored;
  fs::remove(path, ignored);
  return bytes;
}

// With VORNA_RUN_RECORD set to a folder, every run is kept there for a
// replay by another build of the program (scripts/run-windows-tests):
//   NAME/before/  the working folder as the program found it
//   NAME/keys     the keyboard bytes
//   NAME/arguments  the command line's arguments, each ended by a NUL byte
//   NAME/after/   the working folder as the program left it
//   NAME/console  everything the program wrote to standard output
//   NAME/errors   everything it wrote to standard error
//   NAME/exit     the exit code
// NAME is the test's name and the run's number within the test.
// Symbolic links (a full disk behind an output name) are kept as links; a
// folder holding a file with a second name is not recorded.
constexpr fs::copy_options kCopyAsIs =
    fs::copy_options::recursive | fs::copy_options::copy_symlinks;

// The constructor saves the folder and the input, Finish saves the results. An empty path_ marks a
// run that is not recorded and turns Finish into a no-op. RunProgramIn builds the record before it
// creates its hidden stream files and calls Finish after removing them, so neither copy contains
// them.
class RunRecord {
 public:
  RunRecord(const WorkFolder& folder, std::string_view keyboard,
            const std::vector<std::string>& arguments, bool wanted)
      : folder_(folder) {
    const char* root = std::getenv("VORNA_RUN_RECORD");
    if (!wanted || root == nullptr || *root == '\0') return;
    // A copy cannot keep a file's second name: a folder that holds one is
    // not replayed.
    if (HoldsHardLinks(folder.path())) return;
    path_ = fs::path(root) / RunName();
    // Clears what an earlier session left under the same name; fs::copy without an overwrite
    // option fails on files that exist.
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::copy(folder.path(), path_ / "before", kCopyAsIs);
    WriteBytes(path_ / "keys", keyboard);
    std::string list;
    // Adding the character '\0' appends a real NUL byte; the literal "\0" would append nothing.
    for (const std::string& argument : arguments) list += argument + '\0';
    WriteBytes(path_ / "arguments", list);
  }

  void Finish(const ProgramRun& run) const {
    if (path_.empty()) return;
    fs::copy(folder_.path(), path_ / "after", kCopyAsIs);
    WriteBytes(path_ / "console", run.console);
    WriteBytes(path_ / "errors", run.errors);
    WriteBytes(path_ / "exit", std::to_string(run.exitCode) + "\n");
  }

 private:
  static bool HoldsHardLinks(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      // is_regular_file follows links, so the symlink test is needed to keep a link to a file with
      // several names from counting.
      if (entry.is_regular_file() && !entry.is_symlink() && entry.hard_link_count() > 1) {
        return true;
      }
    }
    return false;
  }

  // Numbers the runs of one test from 1 and starts over when the test's name changes: two runs in
  // Suite.Case give "Suite.Case-1" and "Suite.Case-2". The count lives in statics, so each run
  // must ask for its name exactly once.
  static std::string RunName() {
    static std::string lastTest;
    static int number = 0;
    const ::testing::TestInfo* test =
        ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test == nullptr ? std::string("outside-a-test")
                                       : std::string(test->test_suite_name()) +
                                             "." + test->name();
    number = name == lastTest ? number + 1 : 1;
    // Stored before the slashes are replaced, since the comparison above uses the raw name;
    // otherwise a parameterized test would get number 1 each time.
    lastTest = name;
    for (char& c : name) {
      // Parameterized tests have '/' in their names, which would make nested folders.
      if (c == '/') c = '_';
    }
    return name + "-" + std::to_string(number);
  }

  // A reference, so the work folder must outlive the record.
  const WorkFolder& folder_;
  fs::path path_;
};

#ifdef _WIN32

// The program's path as an absolute one, found once, before any test moves
// the working folder of this process.
const std::wstring& ProgramPath() {
  static const std::wstring path = fs::absolute(fs::path(VORNA_PROGRAM)).wstring();
  return path;
}

// One argument as the C runtime's parser takes it back: in quotes, with
// each quote and the backslashes before it escaped.
std::wstring Quoted(const std::wstring& argument) {
  // Backslashes are held back until the next character shows whether they need doubling. Before a
  // quote, n of them become 2n + 1, so a\"b turns into a\\\"b; before any other character they
  // stay as they are. At the end they are doubled, or the last would escape the closing quote.
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// An argument's bytes, taken in the Windows code page as the program's
// runtime gives them back.
std::wstring Wide(const std::string& bytes) {
  // No code page yields more UTF-16 units than it has bytes, so the byte count is room enough;
  // resize then cuts to the real length. Empty or unconvertible input gives an empty string.
  std::wstring wide(bytes.size(), L'\0');
  int count = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                  wide.data(), static_cast<int>(wide.size()));
  wide.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  return wide;
}

HANDLE OpenInheritable(const std::string& path, DWORD access, DWORD creation) {
  // TRUE makes the handle inheritable; together with the TRUE given to CreateProcessW it lets the
  // child use it as a standard stream.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE handle = CreateFileW(fs::path(path).wstring().c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return handle;
}

// The last parameter has no name because Windows has no step between fork and exec in which to run
// it.
int RunChild(const WorkFolder& folder, const std::vector<std::string>& arguments,
             const std::string& inPath, const std::string& outPath,
             const std::string& errPath, const std::function<void()>&) {
  HANDLE in = OpenInheritable(inPath, GENERIC_READ, OPEN_EXISTING);
  HANDLE out = OpenInheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = OpenInheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  std::wstring workingFolder = fs::path(folder.path()).wstring();
  // Under Wine, with many tests starting programs at once, a start now and
  // then fails and works when tried again: it is tried a few times.
  BOOL started = FALSE;
  DWORD error = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    // Waits 200, 400, 600 and 800 ms before the second to fifth tries, two seconds in all.
    if (attempt > 0) Sleep(static_cast<DWORD>(200 * attempt));
    // Built again for each try because CreateProcessW may change the buffer it is given.
    std::wstring commandLine = Quoted(ProgramPath());
    for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));
    started = CreateProcessW(ProgramPath().c_str(), commandLine.data(), nullptr, nullptr,
                             TRUE, 0, nullptr, workingFolder.c_str(), &startup, &process);
    // Saved at once, before the CloseHandle calls below can replace the thread's last error.
    if (!started) error = GetLastError();
  }
  // The child has its own copies. Ours must go, started or not: the files were opened without
  // delete sharing, so they could not be removed while these handles were open.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) throw std::runtime_error("CreateProcess: error " + std::to_string(error));
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}

#else

int RunChild(const WorkFolder& folder, const std::vector<std::string>& arguments,
             const std::string& inPath, const std::string& outPath,
             const std::string& errPath, const std::function<void()>& inChild) {
  // The argument list is built before the fork, which leaves little for the child to do before the
  // exec. The pointers refer to the strings in arguments, which stay alive throughout.
  std::vector<char*> argv = {const_cast<char*>(VORNA_PROGRAM)};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child alone changes folder, so the test process keeps its own. As the exec comes after
    // this, a relative program path would be looked up from the work folder.
    if (in < 0 || out < 0 || err < 0 || chdir(folder.path().c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The numbered copies are enough; closing the originals keeps extra descriptors out of the
    // program, which matters to a test that limits or counts them.
    close(in);
    close(out);
    close(err);
    // Runs after the redirection, so what it prints lands in the caught files, and limits it sets
    // bind the child and not the test process.
    if (inChild) inChild();
    execv(VORNA_PROGRAM, argv.data());
    // Reached only when execv fails. 127 therefore means that the program did not start, and 126
    // above that the set-up failed.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, so it is repeated until the child's status has been
  // collected.
  while (waitpid(child, &status, 0) < 0) {
  }
  // A program ended by signal 6 gives 128 + 6 = 134, apart from its ordinary small exit codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif

}  // namespace

ProgramRun RunProgramIn(const WorkFolder& folder, std::string_view keyboard,
                        const std::vector<std::string>& arguments,
                        const std::function<void()>& inChild) {
  // A run with a set-up of its own in the child is not replayed.
  RunRecord record(folder, keyboard, arguments, !inChild);
  std::string inPath = folder.path() + "/.keyboard";
  std::string outPath = folder.path() + "/.console";
  std::string errPath = folder.path() + "/.errors";
  // The hidden files sit at the top of the work folder while the program runs, so a program that
  // lists that folder sees them; they are gone before the caller looks at it.
  WriteBytes(inPath, keyboard);
  ProgramRun run;
  run.exitCode = RunChild(folder, arguments, inPath, outPath, errPath, inChild);
  std::error_code ignored;
  fs::remove(inPath, ignored);
  run.console = ReadAndRemove(outPath);
  run.errors = ReadAndRemove(errPath);
  // Passed on as well, so that a sanitizer's report still shows.
  std::cerr << run.errors;
  record.Finish(run);
  return run;
}

ProgramRun RunStopIn(const WorkFolder& folder, std::string_view keyboard,
                     const std::string& output) {
  ProgramRun run;
  for (bool previous : {false, true}) {
    // Names the pass in any failure reported inside the loop body.
    SCOPED_TRACE(previous ? "over a previous output" : "without an output");
    if (previous) {
      folder.Write(output, kPreviousOutput);
    } else {
      std::error_code ignored;
      // Clears a file left by an earlier run; one that is not there is no error.
      fs::remove(folder.At(output), ignored);
    }
    // Taken after the output is put in place or removed, so on the second pass it includes the
    // previous output's bytes, and a changed, missing or additional file in sortie/ fails the
    // comparison.
    const std::map<std::string, std::string> before = folder.Files("sortie");
    run = RunProgramIn(folder, keyboard);
    EXPECT_EQ(folder.Files("sortie"), before) << run.console;
  }
  return run;
}

// "a\r\n\r\nb" gives "a", "" and "b". A CR LF at the very end adds no empty line, and empty text
// gives no lines. A lone CR or LF stays within its line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find("\r\n", begin);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(begin));
      break;
    }
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

#ifndef _WIN32
bool HoldsFileOpen(int process, const std::string& pathStart) {
  // Zero and negative numbers name no single process, so they are answered without a look at
  // /proc.
  if (process <= 0) return false;
  std::error_code error;
  const fs::path open = "/proc/" + std::to_string(process) + "/fd";
  // With the error code, a process that has already ended gives an empty range here and so false.
  for (const auto& entry : fs::directory_iterator(open, error)) {
    // A descriptor closed since it was listed gives an empty target, which matches no non-empty
    // pathStart.
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (target.rfind(pathStart, 0) == 0) return true;
  }
  return false;
}
#endif
