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

#include <chrono>
#include <string>
#include <string_view>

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

const char kPrompt[] = "   > ";

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.MakeStandardFolders(); }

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
  EXPECT_EQ(term.screen().find("Usage: vornakelthimbrule [NAME]"), 0u) << term.screen();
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

}  // namespace
