// The stops: the error report, the break and the handled stop, each shown
// after the console output still waiting.

#include "textio/program_stop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "textio/text_file.h"
#include "support/error_report.h"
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

TEST_F(ProgramStopTest, ErrorReportPadsTheNumberToThreeDigits) {
  for (int n : {3, 2, 106, 200, 5}) {
    SCOPED_TRACE(n);
    console_.Rebind("");
    EXPECT_EQ(ExitCodeOf([&] { ErrorStop(n); }), n);
    EXPECT_TRUE(IsErrorReport(Screen(), n, "", "\r\n"));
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
  EXPECT_TRUE(IsErrorReport(Screen(), 3, "question : ", "\r\n"));
}

TEST_F(ProgramStopTest, BreakAndHandledStop) {
  WriteText(ConsoleOut, "waiting");
  breakRequested = 1;
  EXPECT_EQ(ExitCodeOf([] { BreakStop(); }), 255);
  EXPECT_EQ(breakRequested, 0);
  EXPECT_EQ(Screen(), "waiting^C\r\n");

  WriteText(ConsoleOut, " done");
  EXPECT_EQ(ExitCodeOf([] { HandledStop(); }), 1);
  EXPECT_EQ(Screen(), "waiting^C\r\n done");
}

}  // namespace
