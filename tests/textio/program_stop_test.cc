// The stops: the error report, the break and the handled stop, each shown
// after the console output still waiting.

#include "textio/program_stop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "textio/text_file.h"
#include "support/scoped_console.h"

namespace {

// The console writes to a screen file; the keyboard is empty.
class ProgramStopTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pendingIoError = 0;
    breakRequested = 0;
  }

  // Runs the stop and returns its exit code, -1 if it returned.
  static int ExitCodeOf(const std::function<void()>& stop) {
    try {
      stop();
    } catch (const ProgramStop& s) {
      return s.exitCode;
    }
    return -1;
  }

  std::string Screen() const { return console_.Screen(); }

  ScopedConsole console_{""};
};

// True when screen is before + the report of the number with the given
// digits: "Runtime error NNN at XXXX:XXXX." CR LF, upper-case hex.
bool IsReport(const std::string& screen, const std::string& before,
              const std::string& digits) {
  const std::string head = before + "Runtime error " + digits + " at ";
  if (screen.size() != head.size() + 12 || screen.compare(0, head.size(), head) != 0) {
    return false;
  }
  std::string location = screen.substr(head.size(), 9);
  for (std::size_t i = 0; i < location.size(); ++i) {
    char c = location[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return screen.compare(head.size() + 9, 3, ".\r\n") == 0;
}

TEST_F(ProgramStopTest, ErrorReportPadsTheNumberToThreeDigits) {
  const struct {
    int n;
    const char* digits;
  } cases[] = {{3, "003"}, {2, "002"}, {106, "106"}, {200, "200"}, {5, "005"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    console_.Rebind("");
    EXPECT_EQ(ExitCodeOf([&] { ErrorStop(c.n); }), c.n);
    EXPECT_TRUE(IsReport(Screen(), "", c.digits)) << Screen();
  }
}

TEST_F(ProgramStopTest, LocationNamesTheFileAndTheLine) {
  std::source_location here = std::source_location::current();
  std::source_location later = std::source_location::current();
  std::string first = FormatRuntimeError(3, here);
  std::string second = FormatRuntimeError(3, later);
  char line[8];
  std::snprintf(line, sizeof line, "%04X", static_cast<unsigned>(here.line()));
  EXPECT_EQ(first.substr(first.size() - 5), std::string(line) + ".");
  // Same file, same first group; another line, another second group.
  EXPECT_EQ(first.substr(0, first.size() - 5), second.substr(0, second.size() - 5));
  EXPECT_NE(first, second);
}

TEST_F(ProgramStopTest, ReportFollowsTheWaitingConsoleOutput) {
  // A question written without a line end and not yet shown.
  WriteText(ConsoleOut, "question : ");
  EXPECT_EQ(Screen(), "");
  pendingIoError = 3;
  EXPECT_EQ(ExitCodeOf([] { CheckIo(); }), 3);
  EXPECT_TRUE(IsReport(Screen(), "question : ", "003")) << Screen();
}

TEST_F(ProgramStopTest, BreakAndHandledStop) {
  WriteText(ConsoleOut, "waiting");
  breakRequested = 1;
  EXPECT_EQ(ExitCodeOf([] { BreakStop(); }), 255);
  EXPECT_EQ(breakRequested, 0);
  EXPECT_EQ(Screen(), "waiting^C\r\n");

  WriteText(ConsoleOut, " done");
  EXPECT_EQ(ExitCodeOf([] { HandledStop(); }), 0);
  EXPECT_EQ(Screen(), "waiting^C\r\n done");
}

}  // namespace
