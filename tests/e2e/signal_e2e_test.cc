// The built program and the signals sent to it from outside: those it was
// started with ignored, every signal that ends it, and a signal at any
// moment of a run, which leaves either the last output or the new one, as
// the console says. Each case starts from a copy of the sample with a
// previous output in sortie/.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/work_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using Files = std::map<std::string, std::string>;

// Every wait is bounded, so a program that hangs fails the test.
constexpr std::chrono::seconds kPatience{20};

// The program started by a shell script in a folder, with standard output
// into the file "console" and standard error into "errors". Killed at the
// end if it is still running.
class StartedScript {
 public:
  StartedScript(const WorkFolder& folder, const std::string& script) {
    child_ = fork();
    if (child_ == 0) {
      setpgid(0, 0);
      if (chdir(folder.path().c_str()) != 0) _exit(126);
      execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~StartedScript() {
    if (child_ > 0) {
      kill(-child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  StartedScript(const StartedScript&) = delete;
  StartedScript& operator=(const StartedScript&) = delete;

  pid_t pid() const { return child_; }

  // The exit code (128 + the signal for a signal), or -1 when the script
  // does not end in time.
  int WaitExit() {
    Clock::time_point deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }

  bool Running() const {
    siginfo_t info = {};
    return child_ > 0 &&
           waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

 private:
  pid_t child_ = -1;
};

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

const std::string kProgram = Quoted(VORNA_PROGRAM);

class SignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopySample(folder_);
    RunProgramIn(folder_, "", {"demo"});
    good_ = folder_.Read("sortie/demo.smi");
    ASSERT_NE(good_.find("</body></sami>"), std::string::npos);
    folder_.Write("sortie/demo.smi", kPreviousOutput);
  }

  // True when the process holds a file of sortie/ open: its output, which
  // may have no name yet.
  bool WritesOutput(pid_t process) const {
    return HoldsFileOpen(process, folder_.At("sortie/"));
  }

  void ExpectPreviousOutput() {
    EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", kPreviousOutput}}));
  }
  void ExpectNewOutput() {
    EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", good_}}));
  }

  WorkFolder folder_;
  std::string good_;  // the sample's complete output
};

// A signal that the program was started with ignored stays ignored: under
// nohup a hangup, in a background job of a shell without job control (which
// starts it with SIGINT and SIGQUIT ignored) the interrupt and the quit do
// not end the run. The program waits on a frame list that is a pipe when
// they come, and completes once the list is written.
TEST_F(SignalTest, InheritedIgnoredSignalsStayIgnored) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<int> signals;
  } cases[] = {
      {"nohup", "exec nohup " + kProgram + " demo < /dev/null > console 2> errors",
       {SIGHUP}},
      {"background job",
       kProgram + " demo < /dev/null > console 2> errors & echo $! > pid; wait $!",
       {SIGINT, SIGQUIT}},
  };
  const std::string frames = folder_.Read("entree/demo.frm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.Write("sortie/demo.smi", kPreviousOutput);
    unlink(folder_.At("entree/demo.frm").c_str());
    ASSERT_EQ(mkfifo(folder_.At("entree/demo.frm").c_str(), 0644), 0);
    StartedScript script(folder_, c.script);
    // The program has opened the frame list once a writer can open it.
    int writer = -1;
    Clock::time_point deadline = Clock::now() + kPatience;
    while (writer < 0 && Clock::now() < deadline) {
      writer = open(folder_.At("entree/demo.frm").c_str(), O_WRONLY | O_NONBLOCK);
      if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(writer, 0);
    pid_t program = script.pid();
    if (folder_.Exists("pid")) program = std::stoi(folder_.Read("pid"));
    for (int signalNumber : c.signals) kill(program, signalNumber);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(script.Running());
    ASSERT_EQ(write(writer, frames.data(), frames.size()),
              static_cast<ssize_t>(frames.size()));
    close(writer);
    EXPECT_EQ(script.WaitExit(), 0) << folder_.Read("console");
    ExpectNewOutput();
    unlink(folder_.At("pid").c_str());
  }
}

// Every signal whose default is to end the process, sent while the program
// writes its output (it reads a frame list without end): the program ends
// by that signal and sortie/ holds the previous output alone. SIGKILL
// included: the output being written has no name.
TEST_F(SignalTest, EndingSignalsLeaveNoTemporaryOutput) {
  // The frame list is a pipe that a writer fills with blank lines forever.
  ASSERT_EQ(unlink(folder_.At("entree/demo.frm").c_str()), 0);
  ASSERT_EQ(mkfifo(folder_.At("entree/demo.frm").c_str(), 0644), 0);
  std::vector<int> signals = {SIGKILL, SIGTERM, SIGHUP,   SIGQUIT,   SIGALRM,
                              SIGUSR1, SIGUSR2, SIGXCPU,  SIGVTALRM, SIGPROF,
                              SIGPOLL, SIGPWR,  SIGRTMIN, SIGRTMAX};
  for (int signalNumber : signals) {
    SCOPED_TRACE(strsignal(signalNumber));
    StartedScript script(folder_, "yes ' ' > entree/demo.frm 2>/dev/null & exec " + kProgram +
                                      " demo < /dev/null > console");
    Clock::time_point deadline = Clock::now() + kPatience;
    while (!WritesOutput(script.pid()) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WritesOutput(script.pid()));
    kill(script.pid(), signalNumber);
    EXPECT_EQ(script.WaitExit(), 128 + signalNumber);
    ExpectPreviousOutput();
  }
}

// Signals at random moments of complete runs: a run that ended before its
// completion line leaves the previous output; one that showed it, ended by
// the signal or not, leaves the new one. No temporary output is ever left.
TEST_F(SignalTest, SignalAtARandomMomentKeepsOneOutput) {
  const std::string run = "exec " + kProgram + " demo < keys > console 2> errors";
  folder_.Write("keys", "\r\n");
  // A complete run's time sets the range of the moments.
  Clock::time_point start = Clock::now();
  {
    StartedScript script(folder_, run);
    ASSERT_EQ(script.WaitExit(), 0);
  }
  const auto complete = std::chrono::duration_cast<std::chrono::microseconds>(
      Clock::now() - start);
  const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGALRM};
  std::mt19937 random(18);
  std::uniform_int_distribution<long> moment(0, complete.count() * 5 / 4);
  std::map<std::string, int> outcomes;
  for (int i = 0; i < 200; ++i) {
    folder_.Write("sortie/demo.smi", kPreviousOutput);
    folder_.Write("console", "");
    const int signalNumber = signals[i % std::size(signals)];
    const auto wait = std::chrono::microseconds(moment(random));
    SCOPED_TRACE("run " + std::to_string(i) + ": " + strsignal(signalNumber) +
                 " after " + std::to_string(wait.count()) + " us");
    StartedScript script(folder_, run);
    std::this_thread::sleep_for(wait);
    kill(script.pid(), signalNumber);
    const int exitCode = script.WaitExit();
    const bool told = folder_.Read("console").find("  ** Fichier \"smi\" genere\r\n") !=
                      std::string::npos;
    if (exitCode == 0) {
      ++outcomes["complete"];
      ASSERT_TRUE(told);
      ExpectNewOutput();
    } else {
      ASSERT_TRUE(exitCode == 128 + signalNumber || (signalNumber == SIGINT && exitCode == 255))
          << exitCode;
      ++outcomes[told ? "ended after the completion line" : "ended before it"];
      if (told) {
        ExpectNewOutput();
      } else {
        ExpectPreviousOutput();
      }
    }
    if (HasFailure()) break;
  }
  for (const auto& [outcome, count] : outcomes) std::cout << outcome << ": " << count << "\n";
}

}  // namespace
