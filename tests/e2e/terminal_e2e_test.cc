// The built program on a pseudo-terminal: keys typed one at a time, the echo
// the program makes itself, the break key, and the terminal's settings
// given back on the way out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "support/work_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every wait is bounded, so a program that hangs fails the test instead of
// the run; what stays alive at the end is killed.
constexpr std::chrono::seconds kPatience{20};

// A shell on a fresh pseudo-terminal, running a script in a folder.
class Terminal {
 public:
  Terminal(const std::string& folder, const std::string& script) {
    struct winsize size = {};
    size.ws_row = 40;
    size.ws_col = 200;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    if (child_ > 0) {
      pid_t foreground = tcgetpgrp(master_);  // the program's own group
      if (foreground > 0) kill(-foreground, SIGKILL);
      kill(-child_, SIGKILL);
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool started() const { return child_ > 0 && master_ >= 0; }
  int master() const { return master_; }
  const std::string& screen() const { return screen_; }

  void Type(std::string_view keys) {
    while (!keys.empty()) {
      ssize_t n = write(master_, keys.data(), keys.size());
      if (n <= 0) return;
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads until the screen holds text at or after from; false on timeout or
  // when the terminal closes first.
  bool WaitFor(std::string_view text, std::size_t from = 0) {
    Clock::time_point deadline = Clock::now() + kPatience;
    while (screen_.find(text, from) == std::string::npos) {
      if (!ReadSome(deadline)) return false;
    }
    return true;
  }

  // Reads the screen to its end and returns the shell's exit code, or -1
  // when it does not end in time.
  int WaitExit() {
    Clock::time_point deadline = Clock::now() + kPatience;
    while (ReadSome(deadline)) {
    }
    while (Clock::now() < deadline) {
      int status = 0;
      pid_t done = waitpid(child_, &status, WNOHANG);
      if (done == child_) {
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      poll(nullptr, 0, 10);
    }
    return -1;
  }

 private:
  bool ReadSome(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0) return false;
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char bytes[512];
    ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) return false;  // EIO once the terminal's last user is gone
    screen_.append(bytes, static_cast<std::size_t>(n));
    return true;
  }

  pid_t child_ = -1;
  int master_ = -1;
  std::string screen_;
};

// The program between two snapshots of the terminal's settings; the shell
// ends with the program's exit code. With job control the program runs in
// a foreground group of its own, as from an interactive shell, so the
// terminal's signal keys reach it and not the shell.
std::string Wrapped(const std::string& arguments = "") {
  return "set -m; stty -g > before; '" VORNA_PROGRAM "' " + arguments +
         "; code=$?; stty -g > after; exit $code";
}

// The same, with shell commands before the program in its own subshell
// (limits) and redirections after it.
std::string WrappedWith(const std::string& before, const std::string& after = "") {
  return "set -m; stty -g > before; (" + before + " exec '" VORNA_PROGRAM "' " +
         after + "); code=$?; stty -g > after; exit $code";
}

// Shell commands that write blank lines without end into the pipe at path
// (a pipe the program reads): an input that never ends and holds nothing,
// in the background; the writer ends when the program does.
std::string EndlessBlanksInto(const std::string& path) {
  return "yes ' ' > '" + path + "' 2>/dev/null &";
}

const char kPrompt[] = "   > ";

class TerminalTest : public ::testing::Test {
 protected:
  // A working folder, so that the dialogue starts; its songs are written
  // by each test.
  void SetUp() override {
    folder_.MakeStandardFolders();
    folder_.Write("color.ini", OneLineSong().colourIni);
    folder_.Write("standard.smi", "<SAMI>\r\n<BODY>\r\n");
  }

  // True when the terminal reads keys one at a time without its own echo.
  static bool InKeyMode(int master) {
    struct termios now;
    return tcgetattr(master, &now) == 0 && (now.c_lflag & ICANON) == 0 &&
           (now.c_lflag & ECHO) == 0;
  }

  void ExpectSettingsRestored() {
    ASSERT_TRUE(folder_.Exists("before"));
    ASSERT_TRUE(folder_.Exists("after"));
    EXPECT_FALSE(folder_.Read("before").empty());
    EXPECT_EQ(folder_.Read("after"), folder_.Read("before"));
  }

  WorkFolder folder_;
};

TEST_F(TerminalTest, LineEditingAndBreak) {
  Terminal term(folder_.path(), Wrapped());
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.WaitFor(kPrompt)) << term.screen();
  std::size_t start = term.screen().find(kPrompt) + sizeof kPrompt - 1;
  EXPECT_TRUE(InKeyMode(term.master()));

  // Each group of keys waits for its echo, so the screen's order is fixed.
  term.Type("abc");
  ASSERT_TRUE(term.WaitFor("abc", start)) << term.screen();
  term.Type("\x7f");
  ASSERT_TRUE(term.WaitFor("abc\b \b", start)) << term.screen();
  term.Type("\x1b[A");  // arrow up: nothing on the screen
  term.Type("d");
  ASSERT_TRUE(term.WaitFor("\b \bd", start)) << term.screen();
  term.Type("\x08");
  ASSERT_TRUE(term.WaitFor("d\b \b", start)) << term.screen();
  term.Type("d");
  // 123 keys fill the line to 126; the keys after them are ignored, so the
  // Backspace that follows is the next thing shown.
  term.Type(std::string(130, 'k'));
  term.Type("\x7f" "y");
  ASSERT_TRUE(term.WaitFor("\b \by", start)) << term.screen();
  term.Type("\x03");
  ASSERT_TRUE(term.WaitFor("^C", start)) << term.screen();
  EXPECT_EQ(term.WaitExit(), 255);

  std::string typed = term.screen().substr(start);
  EXPECT_EQ(typed.substr(0, typed.find("^C")),
            "abc\b \bd\b \bd" + std::string(123, 'k') + "\b \by");
  // Shown once, by the program: the terminal itself echoes no key.
  EXPECT_EQ(typed.find("^C"), typed.rfind("^C"));
  ExpectSettingsRestored();
}

TEST_F(TerminalTest, EnterGivesTheNameAndAnotherQuestion) {
  Terminal term(folder_.path(), Wrapped());
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.WaitFor(kPrompt)) << term.screen();
  std::size_t first = term.screen().find(kPrompt) + 1;
  // No caption text of that name: the question comes again.
  term.Type("none\r");
  ASSERT_TRUE(term.WaitFor("Fichier inexistant", first)) << term.screen();
  ASSERT_TRUE(term.WaitFor(kPrompt, first)) << term.screen();
  term.Type("\x03");
  EXPECT_EQ(term.WaitExit(), 255);
  ExpectSettingsRestored();
}

// Backspace after a two-byte character removes both of its bytes: the name
// read is the one the screen shows, and its song is found.
TEST_F(TerminalTest, BackspaceRemovesAWholeCharacter) {
  WriteSongFolder(folder_, TwoLineSong(1000), "<SAMI>\r\n<BODY>\r\n");
  for (const char* kind : {".txt", ".frm"}) {
    folder_.Write(std::string("entree/gar\xC3\xA7on") + kind,
                  folder_.Read(std::string("entree/k") + kind));
  }
  Terminal term(folder_.path(), Wrapped());
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.WaitFor(kPrompt)) << term.screen();
  std::size_t start = term.screen().find(kPrompt) + sizeof kPrompt - 1;
  term.Type("gar\xC3\xA7\xC3\xA7");
  ASSERT_TRUE(term.WaitFor("\xC3\xA7\xC3\xA7", start)) << term.screen();
  term.Type("\x7f" "on\r");
  ASSERT_TRUE(term.WaitFor("Fichier \"smi\" genere", start)) << term.screen();
  term.Type("\r");
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.screen().find("inexistant"), std::string::npos) << term.screen();
  EXPECT_TRUE(folder_.Exists("sortie/gar\xC3\xA7on.smi"));
  ExpectSettingsRestored();
}

TEST_F(TerminalTest, OtherSignalKeysAreIgnored) {
  Terminal term(folder_.path(), Wrapped());
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.WaitFor(kPrompt)) << term.screen();
  std::size_t start = term.screen().find(kPrompt) + sizeof kPrompt - 1;
  // Ctrl-Z would suspend the program, Ctrl-\ quit it.
  term.Type("a\x1a" "b\x1c" "c");
  ASSERT_TRUE(term.WaitFor("abc", start)) << term.screen();
  term.Type("\x03");
  EXPECT_EQ(term.WaitExit(), 255);
  ExpectSettingsRestored();
}

// --help is answered before the console is bound: no screen clear, and the
// terminal stays as it was.
TEST_F(TerminalTest, HelpLeavesTheTerminalAlone) {
  Terminal term(folder_.path(), Wrapped("--help"));
  ASSERT_TRUE(term.started());
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.screen().find("Usage: vornakelthimbrule [--format LIST] [--timing frm|labels]"), 0u) << term.screen();
  EXPECT_EQ(term.screen().find('\x1b'), std::string::npos) << term.screen();
  ExpectSettingsRestored();
}

TEST_F(TerminalTest, TerminationSignalRestoresTheSettings) {
  Terminal term(folder_.path(), Wrapped());
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.WaitFor(kPrompt)) << term.screen();
  ASSERT_TRUE(InKeyMode(term.master()));
  pid_t program = tcgetpgrp(term.master());
  ASSERT_GT(program, 0);
  kill(-program, SIGTERM);
  EXPECT_EQ(term.WaitExit(), 128 + SIGTERM);
  ExpectSettingsRestored();
}

// --- Stops that leave the output as it was -------------------------------
//
// Each case starts from a copy of examples/ with a previous output in
// sortie/; whatever ends the run, sortie/ holds that output alone afterwards.

using Files = std::map<std::string, std::string>;

constexpr char kPrevious[] = "<SAMI>the last complete output</SAMI>\r\n";
// The break acts within a blink: well under this, also in a sanitized build.
constexpr std::chrono::milliseconds kBlink{1000};

struct StopFolder {
  StopFolder() {
    CopySample(folder_);
    folder_.Write("sortie/demo.smi", kPrevious);
  }

  void ReplaceBy(const std::string& input, const char* target) {
    unlink(folder_.At(input).c_str());
    ASSERT_EQ(symlink(target, folder_.At(input).c_str()), 0);
  }
  void ReplaceByPipe(const std::string& input) {
    unlink(folder_.At(input).c_str());
    ASSERT_EQ(mkfifo(folder_.At(input).c_str(), 0644), 0);
  }

  // Runs command (the program, wrapped) on a terminal in the folder, types
  // the song's name, then the break once the phase that shows shownBefore
  // has begun; checks the break, the output kept and the terminal's
  // settings given back.
  void TypeNameThenBreak(const std::string& command, const char* shownBefore) {
    Terminal term(folder_.path(), command);
    ASSERT_TRUE(term.WaitFor(kPrompt)) << term.screen();
    std::size_t from = term.screen().size();
    term.Type("demo\r");
    BreakAfter(term, shownBefore, from);
    ExpectOutputKept();
    ExpectSettingsRestored();
  }

  // Types the break once the screen shows after (from from on), and checks
  // that "^C" follows within a blink and the program ends with 255.
  void BreakAfter(Terminal& term, const std::string& after, std::size_t from) {
    ASSERT_TRUE(term.WaitFor(after, from)) << term.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::size_t shown = term.screen().size();
    Clock::time_point typed = Clock::now();
    term.Type("\x03");
    ASSERT_TRUE(term.WaitFor("^C", shown)) << term.screen();
    EXPECT_LT(Clock::now() - typed, kBlink);
    EXPECT_EQ(term.WaitExit(), 255);
    EXPECT_EQ(term.screen().find("Runtime error"), std::string::npos) << term.screen();
  }

  // True when the process holds a file of sortie/ open: its output, which
  // may have no name yet.
  bool WritesOutput(pid_t process) const {
    return HoldsFileOpen(process, folder_.At("sortie/"));
  }

  void ExpectOutputKept() {
    EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", kPrevious}}));
  }
  void ExpectSettingsRestored() {
    EXPECT_FALSE(folder_.Read("before").empty());
    EXPECT_EQ(folder_.Read("after"), folder_.Read("before"));
  }

  WorkFolder folder_;
};

// Endless inputs: the break acts at once in every phase, although nothing
// is read from or shown on the console while the program reads them.
TEST(TerminalStops, BreakDuringEndlessInput) {
  struct Case {
    const char* input;
    const char* shownBefore;  // the phase that reads the input has begun
  } cases[] = {
      {"standard.smi", "--- ecriture de la base"},
      {"entree/demo.frm", "2.5000000000E+01"},
      {"color.ini", "--- chargement des couleur"},
      {"entree/demo.int", "--- generation du fichier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    StopFolder t;
    t.ReplaceByPipe(c.input);
    t.TypeNameThenBreak(WrappedWith(EndlessBlanksInto(c.input)), c.shownBefore);
  }
}

// An open or a read that waits (a pipe that nobody opens, or that its
// writer leaves empty) ends with the break, and not with an error: before
// the output exists, and after its temporary file was made.
TEST(TerminalStops, BreakDuringAWaitingOpenOrRead) {
  struct Case {
    const char* input;
    const char* shownBefore;
    const char* before;  // shell commands before the program
  } cases[] = {
      {"entree/demo.txt", "demo", ""},
      {"standard.smi", "--- ecriture de la base", ""},
      {"entree/demo.frm", "2.5000000000E+01", "sleep 5 > entree/demo.frm 2>/dev/null </dev/null &"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    StopFolder t;
    t.ReplaceByPipe(c.input);
    t.TypeNameThenBreak(WrappedWith(c.before), c.shownBefore);
  }
}

// The inputs change while the program waits for the typed frame rate: the
// caption text was read whole before the question, and the frame list's
// first block when it was opened (a small list is read whole then), so the
// output is the one of the inputs as they were; never a crash. (A caption
// text that grows while it is read is in safe_run_e2e_test.cc.)
TEST(TerminalStops, InputsChangedAtTheRateQuestion) {
  StopFolder t;
  WorkFolder& folder_ = t.folder_;
  // The sample without its rate line asks for the rate.
  std::string song = folder_.Read("entree/demo.txt");
  song = song.substr(song.find('\n') + 1);
  folder_.Write("entree/demo.txt", song);
  unlink(folder_.At("sortie/demo.smi").c_str());
  ASSERT_EQ(RunProgramIn(folder_, "demo\r\n25\r\n\r\n").exitCode, 0);
  const std::string good = folder_.Read("sortie/demo.smi");
  const std::string frames = folder_.Read("entree/demo.frm");

  struct Case {
    const char* what;
    bool shortFrameList;
    int exitCode;
  } cases[] = {
      {"caption text grown", false, 0},
      {"caption text grown, frame list cut to one pair", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.Write("entree/demo.txt", song);
    folder_.Write("entree/demo.frm", frames);
    Terminal term(folder_.path(), Wrapped());
    ASSERT_TRUE(term.WaitFor(kPrompt)) << term.screen();
    term.Type("demo\r");
    ASSERT_TRUE(term.WaitFor("nombre de frame par seconde")) << term.screen();
    std::size_t question = term.screen().find("nombre de frame par seconde");
    ASSERT_TRUE(term.WaitFor(kPrompt, question)) << term.screen();
    {
      std::ofstream grow(folder_.At("entree/demo.txt"), std::ios::binary | std::ios::app);
      for (int i = 0; i < 100; ++i) grow << "&la&li&lo&lu\r\n";
    }
    if (c.shortFrameList) folder_.Write("entree/demo.frm", "10 20\r\n");
    term.Type("25\r");
    ASSERT_TRUE(term.WaitFor(c.exitCode == 0 ? "genere" : "pas assez d'entrees", question))
        << term.screen();
    term.Type("\r");
    EXPECT_EQ(term.WaitExit(), c.exitCode);
    // The output of the inputs as read before the question.
    EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", good}}));
    t.ExpectSettingsRestored();
  }
}

// Memory exhausted (a frame list of three million pairs under a 100 MB
// limit): the report 203, the terminal given back, the output kept.
TEST(TerminalStops, OutOfMemoryIs203) {
  StopFolder t;
  WorkFolder& folder_ = t.folder_;
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  {
    std::ofstream frames(folder_.At("entree/demo.frm"), std::ios::binary);
    for (int i = 0; i < 3000000; ++i) frames << 2 * i + 10 << ' ' << 2 * i + 11 << "\r\n";
  }
  Terminal term(folder_.path(), WrappedWith("ulimit -v 100000;"));
  ASSERT_TRUE(term.WaitFor(kPrompt)) << term.screen();
  term.Type("demo\r");
  EXPECT_EQ(term.WaitExit(), 203) << term.screen();
  const std::string& screen = term.screen();
  std::size_t report = screen.find("Runtime error 203 at ");
  ASSERT_NE(report, std::string::npos) << screen;
  // The console output before the stop is shown, the report after it.
  EXPECT_LT(screen.find("nombre de frame par seconde de la video :  2.5"), report);
  EXPECT_EQ(screen.find("terminate"), std::string::npos) << screen;
  t.ExpectOutputKept();
  t.ExpectSettingsRestored();
}

// SIGTERM and SIGHUP while the program works with its console output held
// back (a file): the held bytes reach the file, the temporary output is
// removed, the terminal's settings are given back, the signal ends it.
TEST(TerminalStops, EndingSignalsWhileBusy) {
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    StopFolder t;
    t.ReplaceByPipe("entree/demo.frm");
    Terminal term(t.folder_.path(),
                  WrappedWith(EndlessBlanksInto("entree/demo.frm"), "> console"));
    Clock::time_point deadline = Clock::now() + kPatience;
    term.Type("demo\r");
    // The program's own group is the terminal's foreground while it runs;
    // busy once it writes its output.
    pid_t program = -1;
    while (Clock::now() < deadline &&
           !t.WritesOutput(program = tcgetpgrp(term.master()))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(t.WritesOutput(program));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(-program, signalNumber);
    EXPECT_EQ(term.WaitExit(), 128 + signalNumber);
    std::string console = t.folder_.Read("console");
    EXPECT_NE(console.find("nombre de frame par seconde de la video :  2.5000000000E+01\r\n"),
              std::string::npos)
        << console;
    t.ExpectOutputKept();
    t.ExpectSettingsRestored();
  }
}

// --- Standard output stalled ---------------------------------------------
//
// Standard output is a pipe whose reader never reads, and the song shows
// more than the pipe and the held console output take: the program waits
// in a write to it. The break (on its first press) and every ending signal
// (sent once) still end it at once, with the output kept and the terminal's
// settings given back.

// A song of many one-syllable lines, whose progress lines fill the pipe.
void WriteLongSong(const WorkFolder& folder, int lines) {
  std::string caption = "25\r\n";
  std::string frames;
  for (int i = 0; i < lines; ++i) {
    caption += "&la\r\n";
    frames += std::to_string(10 * i + 10) + " " + std::to_string(10 * i + 15) + "\r\n";
  }
  folder.Write("entree/demo.txt", caption);
  folder.Write("entree/demo.frm", frames);
}

// The program, with the song's name, writing into the pipe "stall" that a
// background job opens and never reads.
std::string StalledOutputCommand() {
  return "set -m; stty -g > before; mkfifo stall; sleep 60 < stall & reader=$!; "
         "'" VORNA_PROGRAM "' demo > stall; code=$?; kill $reader; "
         "stty -g > after; exit $code";
}

// True when the process waits in a write to its standard output.
bool WaitsWritingStandardOutput(pid_t process) {
  std::ifstream syscall("/proc/" + std::to_string(process) + "/syscall");
  std::string number, fd;
  syscall >> number >> fd;
  return number == "1" && fd == "0x1";
}

TEST(TerminalStalledOutput, BreakAndEndingSignalsEndTheProgram) {
  struct Case {
    const char* what;
    int signalNumber;  // 0: the break key, typed once
  } cases[] = {
      {"break", 0},
      {"SIGTERM", SIGTERM},
      {"SIGHUP", SIGHUP},
      {"SIGQUIT", SIGQUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StopFolder t;
    WriteLongSong(t.folder_, 20000);
    Terminal term(t.folder_.path(), StalledOutputCommand());
    ASSERT_TRUE(term.started());
    Clock::time_point deadline = Clock::now() + kPatience;
    pid_t program = -1;
    while (Clock::now() < deadline &&
           !WaitsWritingStandardOutput(program = tcgetpgrp(term.master()))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WaitsWritingStandardOutput(program));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(WaitsWritingStandardOutput(program));
    Clock::time_point sent = Clock::now();
    if (c.signalNumber == 0) {
      term.Type("\x03");
    } else {
      kill(-program, c.signalNumber);
    }
    EXPECT_EQ(term.WaitExit(), c.signalNumber == 0 ? 255 : 128 + c.signalNumber);
    EXPECT_LT(Clock::now() - sent, kBlink);
    t.ExpectOutputKept();
    t.ExpectSettingsRestored();
  }
}

}  // namespace

// --- The finished file is kept at once ----------------------------------
//
// The output is in place when the console says it is made: whatever ends
// the program at the final wait, sortie/ holds the new output.
TEST(TerminalEnds, FinalWaitKeepsTheNewOutput) {
  struct Case {
    const char* what;
    int signal;  // 0: Ctrl-C typed
    int exitCode;
  } cases[] = {
      {"Ctrl-C", 0, 255},
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
      {"SIGTERM", SIGTERM, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StopFolder stop;
    Terminal term(stop.folder_.path(), Wrapped());
    ASSERT_TRUE(term.WaitFor(kPrompt)) << term.screen();
    term.Type("demo\r");
    ASSERT_TRUE(term.WaitFor("  ** Fichier \"smi\" genere")) << term.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string output = stop.folder_.Read("sortie/demo.smi");
    EXPECT_NE(output, kPrevious);
    if (c.signal == 0) {
      term.Type("\x03");
    } else {
      pid_t program = tcgetpgrp(term.master());
      ASSERT_GT(program, 0);
      kill(-program, c.signal);
    }
    EXPECT_EQ(term.WaitExit(), c.exitCode) << term.screen();
    EXPECT_EQ(stop.folder_.Files("sortie"), (Files{{"demo.smi", output}}));
    stop.ExpectSettingsRestored();
  }
}

// A name on the command line means a shell: on a terminal that never types,
// the run ends by itself, without a final wait.
TEST(TerminalEnds, NameOnTheCommandLineNeverWaits) {
  StopFolder stop;
  Terminal term(stop.folder_.path(), Wrapped("demo"));
  ASSERT_TRUE(term.started());
  EXPECT_EQ(term.WaitExit(), 0) << term.screen();
  EXPECT_NE(term.screen().find("  ** Fichier \"smi\" genere"), std::string::npos);
  EXPECT_NE(stop.folder_.Read("sortie/demo.smi"), kPrevious);
  stop.ExpectSettingsRestored();
}
