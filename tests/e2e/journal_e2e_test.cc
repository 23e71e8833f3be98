// The commit of a run's five outputs as one transaction, tried from
// outside: a kill or a crash signal at every step of it, on a file system
// that makes files without a name and on a FUSE mount that does not; the
// renames the system refuses halfway; random kills of a large run. After
// the next run, sortie/ holds exactly the five outputs, all of the last run
// or all of the new one, and no hidden file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tool_run.h"
#include "support/work_folder.h"

namespace {

using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

constexpr const char* kExtensions[] = {".smi", ".ass", ".srt", ".vtt", ".labels.txt"};
const std::string kProgram = std::string("'") + VORNA_PROGRAM + "'";
constexpr char kRepairedLine[] = " ** Reprise : la sortie interrompue de \"demo\" est ";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The exit code of a program ended by the signal. Under AddressSanitizer a
// fault that it handles ends in its report: exit code 1, or SIGABRT with
// abort_on_error.
bool IsEndBy(int exitCode, int signalNumber) {
  return exitCode == 128 + signalNumber ||
         (kSanitized && (exitCode == 1 || exitCode == 128 + SIGABRT));
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && (std::string(ci) == "true" || std::string(ci) == "1");
}

// A tool the test cannot run without: skipped where it is missing, a
// failure in CI.
#define REQUIRE_TOOL(available, what)                        \
  do {                                                       \
    if (!(available)) {                                      \
      if (InCi()) FAIL() << what << " is needed in CI";      \
      GTEST_SKIP() << what << " is not available here";      \
    }                                                        \
  } while (0)

// Runs a shell command in folder; the exit code, 128 + the signal that
// ended it.
int Shell(const std::string& folder, const std::string& command) {
  const std::string line = "cd '" + folder + "' && ulimit -c 0 && " + command;
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The previous run's outputs: small files that tell themselves apart from
// any new output.
Files OldOutputs(const std::string& song) {
  Files old;
  for (const char* extension : kExtensions) {
    old[song + extension] = std::string("old ") + extension + "\r\n";
  }
  return old;
}

void PutOldOutputs(const std::string& sortie, const std::string& song) {
  std::error_code ignored;
  fs::remove_all(sortie, ignored);
  fs::create_directory(sortie, ignored);
  for (const auto& [name, bytes] : OldOutputs(song)) {
    std::ofstream(sortie + "/" + name, std::ios::binary) << bytes;
  }
}

Files ReadFolder(const std::string& folder) {
  Files files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] =
        entry.is_directory() ? std::string("<folder>") : bytes.str();
  }
  return files;
}

// What the next run (which stops at its first question: no input) says,
// and whether sortie/ then holds the old set or the new one; a failure
// otherwise.
enum class Outcome { kOld, kNew, kMixed };
struct Repair {
  Outcome outcome = Outcome::kMixed;
  std::string console;
};

// recorded, when given, is the folder as a WorkFolder: the repair is then
// one of the runs the Windows build replays.
Repair RepairAndLook(const std::string& folder, const Files& oldSet, const Files& newSet,
                     const WorkFolder* recorded = nullptr) {
  Repair repair;
  if (recorded != nullptr) {
    const ProgramRun run = RunProgramIn(*recorded, "", {});
    EXPECT_EQ(run.exitCode, 255);
    repair.console = run.console;
  } else {
    EXPECT_EQ(Shell(folder, kProgram + " < /dev/null > repair.txt 2> /dev/null"), 255);
    std::ifstream in(folder + "/repair.txt", std::ios::binary);
    std::stringstream console;
    console << in.rdbuf();
    repair.console = console.str();
    fs::remove(folder + "/repair.txt");
  }
  const Files now = ReadFolder(folder + "/sortie");
  if (now == oldSet) repair.outcome = Outcome::kOld;
  if (now == newSet) repair.outcome = Outcome::kNew;
  if (repair.outcome == Outcome::kMixed) {
    std::string names;
    for (const auto& [name, bytes] : now) {
      names += name + (oldSet.count(name) && oldSet.at(name) == bytes ? " (old) " : " ");
    }
    ADD_FAILURE() << "sortie/ holds: " << names;
  }
  return repair;
}

// The system calls of one kind that a complete --format all run over old
// outputs makes, counted by strace.
int CountCalls(const std::string& folder, const std::string& calls, const std::string& song) {
  PutOldOutputs(folder + "/sortie", song);
  const std::string trace = folder + "/trace.txt";
  EXPECT_EQ(Shell(folder, "strace -qq -o '" + trace + "' -e trace=" + calls + " " + kProgram +
                              " --format all " + song + " < /dev/null > /dev/null 2>&1"),
            0);
  std::ifstream in(trace);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find('(') != std::string::npos) ++count;
  }
  fs::remove(trace);
  return count;
}

// The sample with a complete run's outputs taken as the new set.
struct SampleSong {
  explicit SampleSong(const WorkFolder& folder) {
    CopySample(folder);
    EXPECT_EQ(Shell(folder.path(), kProgram + " --format all demo < /dev/null > /dev/null 2>&1"), 0);
    newSet = ReadFolder(folder.At("sortie"));
    EXPECT_EQ(newSet.size(), 5u);
  }
  Files newSet;
  const Files oldSet = OldOutputs("demo");
};

// The system calls the commit is made of, each kind under the names the
// C library may give it; each is stopped at its every invocation.
constexpr const char* kCommitCalls[] = {"rename,renameat,renameat2", "link,linkat",
                                        "unlink,unlinkat"};

// Stops the run with signalNumber at each invocation of each commit call,
// then repairs: every outcome old or new, both met, each repair said.
void StopAtEveryStep(const std::string& folder, int signalNumber, const Files& oldSet,
                     const Files& newSet, std::map<Outcome, int>& outcomes,
                     const WorkFolder* recorded = nullptr) {
  for (const char* call : kCommitCalls) {
    const int steps = CountCalls(folder, call, "demo");
    for (int n = 1; n <= steps; ++n) {
      SCOPED_TRACE(std::string(strsignal(signalNumber)) + " at " + call + " call " +
                   std::to_string(n) + " of " + std::to_string(steps));
      PutOldOutputs(folder + "/sortie", "demo");
      const std::string strace = "strace -o /dev/null -e trace=" + std::string(call) +
                                 " -e inject=" + call + ":signal=" +
                                 std::to_string(signalNumber) + ":when=" + std::to_string(n);
      const int exitCode = Shell(folder, strace + " " + kProgram +
                                             " --format all demo < /dev/null > /dev/null 2>&1");
      ASSERT_TRUE(IsEndBy(exitCode, signalNumber)) << exitCode;
      const Repair repair =
          RepairAndLook(folder, oldSet, newSet, call == kCommitCalls[0] ? recorded : nullptr);
      // A stop before the journal leaves nothing to repair, and nothing
      // is said.
      const bool said = repair.console.find(kRepairedLine) != std::string::npos;
      if (said) {
        // The line comes first, before the banner and the dialogue.
        EXPECT_EQ(repair.console.rfind(kRepairedLine, 0), 0u) << repair.console;
        EXPECT_NE(repair.console.find(repair.outcome == Outcome::kNew
                                          ? "est achevee (les nouveaux fichiers)"
                                          : "est annulee (les fichiers precedents)"),
                  std::string::npos)
            << repair.console;
      }
      ++outcomes[repair.outcome];
      if (::testing::Test::HasFailure()) return;
    }
  }
}

bool HaveStrace() { return !FindOnPath("strace").empty(); }

TEST(JournalTest, KillAtEveryStepOfTheCommit) {
  REQUIRE_TOOL(HaveStrace(), "strace");
  WorkFolder folder;
  SampleSong song(folder);
  // The commit is made of these steps on this file system: ten renames
  // (the journal's, then each old file aside and each new one in place,
  // the last one at once), five links (the unnamed new files named), five
  // removals (the backups, then the journal).
  EXPECT_EQ(CountCalls(folder.path(), kCommitCalls[0], "demo"), 10);
  const int links = CountCalls(folder.path(), kCommitCalls[1], "demo");
  EXPECT_TRUE(links == 5 || links == 0) << links;  // 0 where every new file is named
  EXPECT_EQ(CountCalls(folder.path(), kCommitCalls[2], "demo"), 5);
  std::map<Outcome, int> outcomes;
  // The repairs after the renames are replayed by the Windows build too.
  StopAtEveryStep(folder.path(), SIGKILL, song.oldSet, song.newSet, outcomes, &folder);
  EXPECT_GT(outcomes[Outcome::kOld], 0);
  EXPECT_GT(outcomes[Outcome::kNew], 0);
}

// A FUSE mount of a folder (bindfs), which makes no file without a name:
// the new files are hidden files from the start. Unmounted at the end.
class FuseMount {
 public:
  explicit FuseMount(const WorkFolder& folder)
      : under_(folder.At("under")), mounted_(folder.At("mount")) {
    fs::create_directory(under_);
    fs::create_directory(mounted_);
    if (FindOnPath("bindfs").empty()) return;
    // hard_remove: a file removed while the system still closes it is gone
    // at once, not renamed .fuse_hidden*.
    ok_ = std::system(("bindfs -o hard_remove '" + under_ + "' '" + mounted_ +
                       "' 2>/dev/null").c_str()) == 0;
  }
  ~FuseMount() {
    if (ok_) std::system(("fusermount -u '" + mounted_ + "' 2>/dev/null || umount '" +
                          mounted_ + "'").c_str());
  }
  FuseMount(const FuseMount&) = delete;
  FuseMount& operator=(const FuseMount&) = delete;
  bool ok() const { return ok_; }
  const std::string& path() const { return mounted_; }

 private:
  std::string under_;
  std::string mounted_;
  bool ok_ = false;
};

// bindfs, and the kernel's FUSE device it needs (a system without one
// cannot run the tests at all, in CI too).
#define REQUIRE_FUSE()                                                   \
  do {                                                                   \
    REQUIRE_TOOL(!FindOnPath("bindfs").empty(), "bindfs");               \
    if (access("/dev/fuse", R_OK | W_OK) != 0) {                         \
      GTEST_SKIP() << "this system has no /dev/fuse";                    \
    }                                                                    \
  } while (0)

// Each crash signal at every step, in a thread of its own.
void CrashAtEveryStep(const std::string& workFolder, const Files& oldSet, const Files& newSet) {
  const int crashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
  std::vector<std::thread> threads;
  std::vector<std::map<Outcome, int>> outcomes(std::size(crashes));
  std::vector<std::string> failures(std::size(crashes));
  for (std::size_t i = 0; i < std::size(crashes); ++i) {
    const std::string folder = workFolder + "/" + std::to_string(i);
    fs::create_directory(folder);
    fs::copy(workFolder + "/sample", folder, fs::copy_options::recursive);
    threads.emplace_back([&, i, folder] {
      StopAtEveryStep(folder, crashes[i], oldSet, newSet, outcomes[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < std::size(crashes); ++i) {
    SCOPED_TRACE(strsignal(crashes[i]));
    EXPECT_GT(outcomes[i][Outcome::kOld], 0);
    EXPECT_GT(outcomes[i][Outcome::kNew], 0);
  }
}

// The sample in workFolder/sample, the new set from a run of it there.
Files PrepareSample(const std::string& workFolder, const WorkFolder& copyFrom) {
  CopySample(copyFrom);
  fs::copy(copyFrom.path(), workFolder + "/sample", fs::copy_options::recursive);
  const std::string sample = workFolder + "/sample";
  EXPECT_EQ(Shell(sample, kProgram + " --format all demo < /dev/null > /dev/null 2>&1"), 0);
  Files newSet = ReadFolder(sample + "/sortie");
  fs::remove_all(sample + "/sortie");
  fs::create_directory(sample + "/sortie");
  return newSet;
}

TEST(JournalTest, CrashSignalsAtEveryStepWithUnnamedFiles) {
  REQUIRE_TOOL(HaveStrace(), "strace");
  WorkFolder folder, sample;
  const Files newSet = PrepareSample(folder.path(), sample);
  CrashAtEveryStep(folder.path(), OldOutputs("demo"), newSet);
}

TEST(JournalTest, CrashSignalsAtEveryStepOnAFuseMount) {
  REQUIRE_TOOL(HaveStrace(), "strace");
  WorkFolder folder, sample;
  REQUIRE_FUSE();
  FuseMount mount(folder);
  ASSERT_TRUE(mount.ok()) << "bindfs could not mount a folder";
  const Files newSet = PrepareSample(mount.path(), sample);
  CrashAtEveryStep(mount.path(), OldOutputs("demo"), newSet);
}

// A crash while the outputs are written, before the commit: the hidden new
// files (named from the start on a FUSE mount) are gone at once, with no
// run after it.
TEST(JournalTest, CrashWhileWritingLeavesNoHiddenFile) {
  REQUIRE_TOOL(HaveStrace(), "strace");
  WorkFolder folder, sample;
  REQUIRE_FUSE();
  FuseMount mount(folder);
  ASSERT_TRUE(mount.ok()) << "bindfs could not mount a folder";
  PrepareSample(mount.path(), sample);
  const std::string song = mount.path() + "/sample";
  for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    SCOPED_TRACE(strsignal(crash));
    PutOldOutputs(song + "/sortie", "demo");
    // The fourth write is the first one into an output.
    const int exitCode =
        Shell(song, "strace -o /dev/null -e trace=write -e inject=write:signal=" +
                        std::to_string(crash) + ":when=4 " + kProgram +
                        " --format all demo < /dev/null > /dev/null 2> ../errors");
    EXPECT_TRUE(IsEndBy(exitCode, crash)) << exitCode;
    // The handler that was there before the program's still has its say.
    if (kSanitized && (crash == SIGSEGV || crash == SIGBUS || crash == SIGFPE)) {
      std::ifstream in(mount.path() + "/errors");
      std::stringstream errors;
      errors << in.rdbuf();
      EXPECT_NE(errors.str().find("AddressSanitizer"), std::string::npos) << errors.str();
    }
    EXPECT_EQ(ReadFolder(song + "/sortie"), OldOutputs("demo"));
  }
}

// A journal that cannot be read: set aside with a notice, and the run
// goes on as if there were none.
TEST(JournalTest, DamagedJournalIsSetAsideAndTheRunGoesOn) {
  WorkFolder folder;
  SampleSong song(folder);
  PutOldOutputs(folder.At("sortie"), "demo");
  folder.Write("sortie/.demo.journal", "vornakelthimbrule journal 1\nset demo\nfile ");
  const ProgramRun run = RunProgramIn(folder, "", {"--format", "all", "demo"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.console.rfind(" ** Attention : journal illisible \"sortie/.demo.journal\" mis de "
                              "cote sous \"sortie/.demo.journal.illisible\"\r\n\r\n    ####",
                              0),
            0u)
      << run.console;
  Files expected = song.newSet;
  expected[".demo.journal.illisible"] = "vornakelthimbrule journal 1\nset demo\nfile ";
  EXPECT_EQ(folder.Files("sortie"), expected);
}

// A working folder that nobody may use: a sticky sortie/, open to all.
void OpenToEveryone(const WorkFolder& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
    chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
  }
  chmod(folder.path().c_str(), 0755);
  chmod(folder.At("sortie").c_str(), 01777);
}

// The explanation of an error 5 at the output, as the program gives it.
void ExpectRefusedAt(const ProgramRun& run, const std::string& output) {
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_NE(run.console.find("Runtime error 005 at "), std::string::npos) << run.console;
  EXPECT_EQ(run.console.find("genere"), std::string::npos) << run.console;
  EXPECT_NE(run.errors.find("\"" + output + "\""), std::string::npos) << run.errors;
}

// A rename refused halfway: the files before it were already replaced,
// and are put back.
// A working folder whose sortie/demo.vtt is append-only, or null where
// chattr cannot make one: in the temporary folder, else (a tmpfs there) in
// the tests' own folder on the disk they are built on.
std::unique_ptr<WorkFolder> FolderWithAnAppendOnlyOutput() {
  for (bool here : {false, true}) {
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    if (here) setenv("TMPDIR", fs::current_path().c_str(), 1);
    auto folder = std::make_unique<WorkFolder>();
    if (here) saved.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", saved.c_str(), 1);
    CopySample(*folder);
    PutOldOutputs(folder->At("sortie"), "demo");
    const std::string chattr = "chattr +a '" + folder->At("sortie/demo.vtt") + "' 2>/dev/null";
    if (std::system(chattr.c_str()) == 0) return folder;
  }
  return nullptr;
}

TEST(JournalTest, AppendOnlyOutputRefusesTheCommit) {
  REQUIRE_TOOL(!FindOnPath("chattr").empty(), "chattr");
  std::unique_ptr<WorkFolder> folder = FolderWithAnAppendOnlyOutput();
  REQUIRE_TOOL(folder != nullptr, "an append-only file (chattr +a)");
  // Run in a child of its own (not replayed on Windows, which has no such
  // file).
  const ProgramRun run = RunProgramIn(*folder, "", {"--format", "all", "demo"}, [] {});
  std::system(("chattr -a '" + folder->At("sortie/demo.vtt") + "'").c_str());
  ExpectRefusedAt(run, "sortie/demo.vtt");
  EXPECT_EQ(folder->Files("sortie"), OldOutputs("demo"));
}

// Whether nobody may run the built program: a clone in a private folder
// (mktemp -d makes one) keeps it out of reach.
bool NobodyMayRunTheProgram() {
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(access(VORNA_PROGRAM, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(JournalTest, OtherUsersFileInAStickyFolderRefusesTheCommit) {
  REQUIRE_TOOL(geteuid() == 0, "root, to give files away and run as nobody");
  if (!NobodyMayRunTheProgram()) {
    GTEST_SKIP() << "the built program lies in a folder that nobody may enter";
  }
  WorkFolder folder;
  CopySample(folder);
  PutOldOutputs(folder.At("sortie"), "demo");
  OpenToEveryone(folder);
  // Everyone may write the old .srt, which belongs to root, but only its
  // owner may rename it in the sticky folder; the others are nobody's.
  chmod(folder.At("sortie/demo.srt").c_str(), 0666);
  for (const char* name : {"demo.smi", "demo.ass", "demo.vtt", "demo.labels.txt"}) {
    ASSERT_EQ(chown(folder.At(std::string("sortie/") + name).c_str(), 65534, 65534), 0);
  }
  const ProgramRun run = RunProgramIn(folder, "", {"--format", "all", "demo"}, [] {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
  });
  ExpectRefusedAt(run, "sortie/demo.srt");
  EXPECT_EQ(folder.Files("sortie"), OldOutputs("demo"));
}

// A folder made at an output's name while the program asks for the rate.
TEST(JournalTest, FolderMadeAtAnOutputDuringTheDialogueRefusesTheCommit) {
  WorkFolder folder;
  SongSources song = TwoLineSong(1000);
  song.captionText = song.captionText.substr(song.captionText.find('\n') + 1);
  WriteSongFolder(folder, song, "<SAMI>\r\n<BODY>\r\n");
  Files old = OldOutputs("k");
  old.erase("k.ass");
  for (const auto& [name, bytes] : old) folder.Write("sortie/" + name, bytes);
  folder.Write("console", "");
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(keys[0], 0);
    close(keys[1]);
    const int console = open((folder.path() + "/console").c_str(), O_WRONLY);
    dup2(console, 1);
    dup2(console, 2);
    if (chdir(folder.path().c_str()) != 0) _exit(126);
    execl(VORNA_PROGRAM, VORNA_PROGRAM, "--format", "all", "k", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(keys[0]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (folder.Read("console").find("nombre de frame par seconde") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  folder.MakeFolder("sortie/k.ass");
  ASSERT_EQ(write(keys[1], "25\r\n", 4), 4);
  close(keys[1]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  const std::string console = folder.Read("console");
  EXPECT_NE(console.find("Runtime error 005 at "), std::string::npos) << console;
  EXPECT_NE(console.find("\"sortie/k.ass\""), std::string::npos) << console;
  old["k.ass"] = "<folder>";
  EXPECT_EQ(folder.Files("sortie"), old);
}

// Random kills of a large run, eight at a time: every outcome old or new
// after the next run, no hidden file ever left.
TEST(JournalTest, RandomKillsOfALargeRun) {
  WorkFolder folder;
  const std::string base = folder.At("base");
  ASSERT_EQ(std::system(("python3 '" VORNA_SOURCE_DIR "/bench/make_big_song.py' '" + base +
                         "' --name demo > /dev/null")
                            .c_str()),
            0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Shell(base, kProgram + " --format all demo < /dev/null > /dev/null 2>&1"), 0);
  const auto complete = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  const Files newSet = ReadFolder(base + "/sortie");
  ASSERT_EQ(newSet.size(), 5u);
  constexpr int kWorkers = 8;
  constexpr int kKillsEach = 25;
  std::vector<std::thread> workers;
  std::vector<std::map<Outcome, int>> outcomes(kWorkers);
  for (int w = 0; w < kWorkers; ++w) {
    const std::string own = folder.At("w" + std::to_string(w));
    fs::create_directory(own);
    fs::copy(base + "/entree", own + "/entree", fs::copy_options::recursive);
    fs::copy(base + "/color.ini", own + "/color.ini");
    fs::copy(base + "/standard.smi", own + "/standard.smi");
    workers.emplace_back([&, w, own] {
      std::mt19937 random(23 + w);
      std::uniform_int_distribution<long> moment(0, complete.count() * 5 / 4);
      for (int i = 0; i < kKillsEach && !::testing::Test::HasFailure(); ++i) {
        PutOldOutputs(own + "/sortie", "demo");
        const pid_t child = fork();
        if (child == 0) {
          if (chdir(own.c_str()) != 0) _exit(126);
          const int null = open("/dev/null", O_RDWR);
          dup2(null, 0);
          dup2(null, 1);
          dup2(null, 2);
          execl(VORNA_PROGRAM, VORNA_PROGRAM, "--format", "all", "demo",
                static_cast<char*>(nullptr));
          _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ++outcomes[w][RepairAndLook(own, OldOutputs("demo"), newSet).outcome];
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::map<Outcome, int> all;
  for (const auto& each : outcomes) {
    for (const auto& [outcome, count] : each) all[outcome] += count;
  }
  EXPECT_EQ(all[Outcome::kOld] + all[Outcome::kNew], kWorkers * kKillsEach);
  std::cout << "old: " << all[Outcome::kOld] << ", new: " << all[Outcome::kNew] << "\n";
}

}  // namespace
