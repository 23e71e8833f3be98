// The frame-table phase of the built program: its console lines for a rate
// from the caption text and for a typed one, the table reaching the output,
// and its stops with their reports and exit codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/error_report.h"
#include "support/work_folder.h"

namespace {

using Lines = std::vector<std::string>;

const char kHeading[] = "--- initialisation du tableau de frame ---";
const char kQuestion[] = "nombre de frame par seconde de la video : ";
const char kSuccess[] = "  ** Le tableau de frame a ete initialise avec succes";

// A working folder with the template and the colours, for song "x".
class FrameTableE2eTest : public ::testing::Test {
 protected:
  // Runs the program on song "x" in a fresh folder (frames empty: the frame
  // list is a folder, which fails to open); keeps the console lines from the
  // empty line before the frame-table heading on. A run that stops is made
  // twice, without and over a previous output, and must leave sortie/ as
  // it was.
  Lines Run(const std::string& caption, const std::string& frames,
            const std::string& keyboard, bool stops = false) {
    folder_ = std::make_unique<WorkFolder>();
    folder_->MakeStandardFolders();
    folder_->Write("standard.smi", "<SAMI>\r\n<BODY>\r\n");
    folder_->Write("color.ini", OneLineSong().colourIni);
    folder_->Write("entree/x.txt", caption);
    if (frames.empty()) {
      folder_->MakeFolder("entree/x.frm");
    } else {
      folder_->Write("entree/x.frm", frames);
    }
    run_ = stops ? RunStopIn(*folder_, "x\r\n" + keyboard, "sortie/x.smi")
                 : RunProgramIn(*folder_, "x\r\n" + keyboard);
    Lines lines = SplitLines(run_.console);
    auto heading = std::find(lines.begin(), lines.end(), kHeading);
    EXPECT_NE(heading, lines.end()) << run_.console;
    if (heading == lines.end() || heading == lines.begin()) return {};
    return Lines(heading - 1, lines.end());
  }
  std::string Output() const { return folder_->Read("sortie/x.smi"); }

  std::unique_ptr<WorkFolder> folder_;
  ProgramRun run_;
};

TEST_F(FrameTableE2eTest, RateFromTheCaptionText) {
  Lines lines = Run("25 fps\r\n&la &li\r\n", "10 20\r\n30 40\r\n", "\r\n");
  EXPECT_EQ(run_.exitCode, 0);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
            (Lines{"", kHeading, "", std::string(kQuestion) + " 2.5000000000E+01",
                   kSuccess}));
  // The times reach the generator; " fps" is not caption text.
  std::string smi = Output();
  EXPECT_NE(smi.find("<SYNC Start=400MS>"), std::string::npos) << smi;
  EXPECT_NE(smi.find("<SYNC Start=1200MS>"), std::string::npos) << smi;
  EXPECT_EQ(smi.find("fps"), std::string::npos) << smi;
}

TEST_F(FrameTableE2eTest, TypedRate) {
  // Enter alone first: the entry goes on on the next line, no new marker.
  Lines lines = Run("&la\r\n", "30 60\r\n", "\r\n29.97\r\n\r\n");
  EXPECT_EQ(run_.exitCode, 0);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 7),
            (Lines{"", kHeading, "", kQuestion, "   > ", "29.97", kSuccess}));
  EXPECT_NE(Output().find("<SYNC Start=1001MS>"),
            std::string::npos);
}

// A decimal comma means what a point means, wherever the rate is written:
// the output is the one of the rate with a point.
TEST_F(FrameTableE2eTest, DecimalCommaInItsThreePlaces) {
  const std::string frames = "30 60\r\n61 90\r\n";
  Run("29.97\r\n&la &li\r\n", frames, "\r\n");
  ASSERT_EQ(run_.exitCode, 0);
  const std::string withPoint = Output();
  struct Case {
    const char* what;
    std::string caption;
    std::string keyboard;
    std::vector<std::string> arguments;
  } cases[] = {
      {"on the rate line", "29,97\r\n&la &li\r\n", "x\r\n\r\n", {}},
      {"at the question", "&la &li\r\n", "x\r\n29,97\r\n\r\n", {}},
      {"after --rate", "&la &li\r\n", "", {"--rate", "29,97", "x"}},
      {"after --rate=", "&la &li\r\n", "", {"--rate=29,97", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder_->Write("entree/x.txt", c.caption);
    std::remove(folder_->At("sortie/x.smi").c_str());
    ProgramRun run = RunProgramIn(*folder_, c.keyboard, c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(Output(), withPoint);
  }
}

TEST_F(FrameTableE2eTest, Stops) {
  struct Case {
    const char* name;
    const char* caption;
    const char* frames;  // empty: entree/x.frm is a folder
    const char* keyboard;
    int exitCode;
    Lines shown;  // after the heading's empty line and before the report
  } cases[] = {
      {"frame list not open", "25\r\n&la\r\n", "", "", 104,
       {"", kHeading, "", std::string(kQuestion) + " 2.5000000000E+01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines = Run(c.caption, c.frames, c.keyboard, true);
    EXPECT_EQ(run_.exitCode, c.exitCode);
    ASSERT_EQ(lines.size(), c.shown.size() + 1) << run_.console;
    EXPECT_EQ(Lines(lines.begin(), lines.end() - 1), c.shown);
    EXPECT_TRUE(IsErrorReport(lines.back(), c.exitCode));
  }
}

}  // namespace
