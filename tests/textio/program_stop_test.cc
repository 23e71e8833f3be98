// The stops: each one is thrown with what explains it and writes nothing
// itself; the program's top shows it.

#include "textio/program_stop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/scoped_console.h"
#include "textio/console.h"
#include "textio/io_state.h"
#include "textio/text_write.h"

namespace {

class ProgramStopTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pendingIoError = 0;
    breakRequested = 0;
  }

  // Runs the stop and returns what it threw.
  static ProgramStop StopOf(const std::function<void()>& stop) {
    try {
      stop();
    } catch (const ProgramStop& s) {
      return s;
    }
    ADD_FAILURE() << "no stop";
    ProgramStop none;
    none.exitCode = -1;
    return none;
  }

  ScopedConsole console_{""};
};

TEST_F(ProgramStopTest, ReportLinePadsTheNumberToThreeDigits) {
  std::source_location here = std::source_location::current();
  char line[8];
  std::snprintf(line, sizeof line, "%04X", static_cast<unsigned>(here.line()));
  for (int n : {3, 106, 200}) {
    std::string report = FormatRuntimeError(n, here);
    char number[4];
    std::snprintf(number, sizeof number, "%03d", n);
    EXPECT_EQ(report.rfind(std::string("Runtime error ") + number + " at ", 0), 0u);
    EXPECT_EQ(report.substr(report.size() - 5), std::string(line) + ".");
  }
  std::source_location later = std::source_location::current();
  std::string first = FormatRuntimeError(3, here);
  std::string second = FormatRuntimeError(3, later);
  // Same file, same first group; another line, another second group.
  EXPECT_EQ(first.substr(0, first.size() - 5), second.substr(0, second.size() - 5));
  EXPECT_NE(first, second);
}

// The pending error's stop takes the place of CheckIo's caller and what the
// text layer knows of the failure; the stop shows nothing itself.
TEST_F(ProgramStopTest, ErrorStopCarriesTheFailure) {
  WriteText(ConsoleOut, "question : ");
  pendingIoError = 3;
  pendingIoContext.file = "sortie/k.smi";
  std::source_location here = std::source_location::current();
  ProgramStop stop = StopOf([] { CheckIo(); });
  EXPECT_EQ(stop.exitCode, 3);
  EXPECT_EQ(stop.kind, TextStopKind::kErrorReport);
  EXPECT_EQ(stop.where.line(), here.line() + 1);
  EXPECT_EQ(stop.context.file.view(), "sortie/k.smi");
  EXPECT_EQ(console_.Screen(), "");

  // An error raised outside the text layer carries no file.
  pendingIoError = 0;
  EXPECT_TRUE(StopOf([] { ErrorStop(kErrorRealOverflow); }).context.file.empty());
}

TEST_F(ProgramStopTest, BreakAndUtf16Stop) {
  breakRequested = 1;
  ProgramStop stop = StopOf([] { ActOnBreak(); });
  EXPECT_EQ(stop.exitCode, 255);
  EXPECT_EQ(stop.kind, TextStopKind::kBreak);
  EXPECT_EQ(breakRequested, 0);

  stop = StopOf([] { Utf16Stop("entree/k.txt"); });
  EXPECT_EQ(stop.exitCode, 1);
  EXPECT_EQ(stop.kind, TextStopKind::kUtf16);
  EXPECT_EQ(stop.context.file.view(), "entree/k.txt");
  EXPECT_EQ(console_.Screen(), "");
}

}  // namespace
