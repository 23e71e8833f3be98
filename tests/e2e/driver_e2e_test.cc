// The program run end to end in a temporary working folder: the dialogue,
// the paths it builds, the stops of the driver and the document frame.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/driver_song.h"
#include "support/error_report.h"
#include "support/work_folder.h"

namespace {

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteDriverFolder(folder_); }

  void WriteSong(const std::string& name) const { WriteDriverSong(folder_, name); }

  WorkFolder folder_;
};

TEST_F(DriverTest, CompleteRun) {
  WriteSong("demo");
  ProgramRun run = RunProgramIn(folder_, "demo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(AfterBanner(run), Join({Dialogue(), Question("demo"), CompleteRunRest()}));
  EXPECT_EQ(folder_.Read("sortie/demo.smi"), std::string(kTemplate) + kSongBlocks);
}

TEST_F(DriverTest, MissingCaptionTextAsksAgain) {
  WriteSong("demo");
  ProgramRun run = RunProgramIn(folder_, "nothing\r\nstill nothing\ndemo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 0);
  Lines head = Join({Dialogue(), Question("nothing"), {"Fichier inexistant"},
                     Question("still nothing"), {"Fichier inexistant"},
                     Question("demo"), TemplateMessages()});
  Lines lines = AfterBanner(run);
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + head.size()), head);
  EXPECT_TRUE(folder_.Exists("sortie/demo.smi"));
  EXPECT_FALSE(folder_.Exists("sortie/nothing.smi"));
}

// The name is used as typed: empty, with blanks, or long enough that the
// 60-character path cut eats into the extension.
TEST_F(DriverTest, PathsBuiltFromTheNameAsTyped) {
  const std::string fifty(50, 'n');
  struct Case {
    std::string typed;
    std::string caption, frames, output;
  } cases[] = {
      {"", "entree/.txt", "entree/.frm", "sortie/.smi"},
      {" two words ", "entree/ two words .txt", "entree/ two words .frm",
       "sortie/ two words .smi"},
      {fifty, "entree/" + fifty + ".tx", "entree/" + fifty + ".fr",
       "sortie/" + fifty + ".sm"},
      {std::string(60, 'x'), "entree/" + std::string(53, 'x'),
       "entree/" + std::string(53, 'x'), "sortie/" + std::string(53, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name '" + c.typed + "'");
    WorkFolder folder;
    WriteDriverFolder(folder);
    if (c.frames != c.caption) {
      folder.Write(c.caption, OneLineSong().captionText);
      folder.Write(c.frames, OneLineSong().frameList);
    } else {
      // One file serves as caption text (rate 50, one empty caption line)
      // and as frame list.
      folder.Write(c.caption, "50 60\r\n");
    }
    ProgramRun run = RunProgramIn(folder, c.typed + "\r\n\r\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(folder.Read(c.output).substr(0, sizeof kTemplate - 1), kTemplate);
  }
}

TEST_F(DriverTest, MissingFrameListStopsWithoutOutput) {
  folder_.Write("entree/demo.txt", "25\r\n&a\r\n");
  ProgramRun run = RunProgramIn(folder_, "demo\r\nanything\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(AfterBanner(run),
            Join({Dialogue(), Question("demo"),
                  {"Fichier \".frm\" inexistant", "anything"}}));
  EXPECT_FALSE(folder_.Exists("sortie/demo.smi"));
}

TEST_F(DriverTest, MissingOutputFolderIsError3) {
  WriteSong("demo");
  rmdir(folder_.At("sortie").c_str());
  ProgramRun run = RunProgramIn(folder_, "demo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 3);
  Lines lines = AfterBanner(run);
  Lines head = Join({Dialogue(), Question("demo")});
  ASSERT_EQ(lines.size(), head.size() + 1);
  EXPECT_EQ(Lines(lines.begin(), lines.end() - 1), head);
  EXPECT_TRUE(IsErrorReport(lines.back(), 3));
}

TEST_F(DriverTest, OutputNamedLikeAFolderIsError5) {
  WriteSong("demo");
  folder_.MakeFolder("sortie/demo.smi");
  ProgramRun run = RunProgramIn(folder_, "demo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_TRUE(IsErrorReport(SplitLines(run.console).back(), 5));
}

// A full disk is found when the output's bytes fail to reach the file
// system: when a block fills up, or at the latest before the success
// message. Either way the run ends with the report of error 101 and never
// says the file was made.
TEST_F(DriverTest, FullDiskIsError101) {
  std::string manyLines = "25\r\n";
  std::string manyFrames;
  for (int i = 0; i < 400; ++i) {
    manyLines += "&la &la\r\n";
    manyFrames += std::to_string(20 * i) + " " + std::to_string(20 * i + 5) +
                  "\r\n" + std::to_string(20 * i + 6) + " " +
                  std::to_string(20 * i + 10) + "\r\n";
  }
  const struct {
    const char* name;
    std::string caption, frames;
    std::size_t minProgress, maxProgress;  // progress lines shown
  } cases[] = {
      {"output within one block", OneLineSong().captionText,
       OneLineSong().frameList, 1, 1},
      {"output over several blocks", manyLines, manyFrames, 1, 399},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder folder;
    WriteDriverFolder(folder);
    folder.Write("entree/demo.txt", c.caption);
    folder.Write("entree/demo.frm", c.frames);
    ASSERT_EQ(symlink("/dev/full", folder.At("sortie/demo.smi").c_str()), 0);
    ProgramRun run = RunProgramIn(folder, "demo\r\n\r\n");
    EXPECT_EQ(run.exitCode, 101);
    // The report ends the console, behind the progress line it cut short.
    Lines lines = SplitLines(run.console);
    ASSERT_FALSE(lines.empty());
    const std::size_t report = lines.back().rfind("Runtime error ");
    ASSERT_NE(report, std::string::npos) << lines.back();
    EXPECT_EQ(lines.back().substr(0, 4), "& = ");
    EXPECT_TRUE(IsErrorReport(lines.back().substr(report), 101)) << lines.back();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  ** Fichier \"smi\" genere"), 0);
    std::size_t progress = static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
          return line.rfind("& = ", 0) == 0;
        }));
    EXPECT_GE(progress, c.minProgress);
    EXPECT_LE(progress, c.maxProgress);
  }
}

TEST_F(DriverTest, MissingInputFolderIsError3AfterTheRateQuestion) {
  rmdir(folder_.At("entree").c_str());
  ProgramRun run = RunProgramIn(folder_, "demo\r\n");
  EXPECT_EQ(run.exitCode, 3);
  Lines lines = AfterBanner(run);
  Lines head = Join({Dialogue(), Question("demo"), TemplateMessages(),
                     {"", "--- initialisation du tableau de frame ---", ""}});
  ASSERT_EQ(lines.size(), head.size() + 1);
  EXPECT_EQ(Lines(lines.begin(), lines.end() - 1), head);
  // The report follows the question on the same screen line.
  const std::string question = "nombre de frame par seconde de la video : ";
  EXPECT_EQ(lines.back().substr(0, question.size()), question);
  EXPECT_TRUE(IsErrorReport(lines.back(), 3, question));
  EXPECT_EQ(folder_.Read("sortie/demo.smi"), kTemplate);
}

TEST_F(DriverTest, MissingTemplateIsError2WithEmptyOutput) {
  WriteSong("demo");
  unlink(folder_.At("standard.smi").c_str());
  ProgramRun run = RunProgramIn(folder_, "demo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 2);
  Lines lines = AfterBanner(run);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(IsErrorReport(lines.back(), 2));
  EXPECT_EQ(lines[lines.size() - 2], "--- ecriture de la base du fichier \"smi\" --- ");
  EXPECT_EQ(folder_.Read("sortie/demo.smi"), "");
}

// The head is copied line by line, each line cut at 150 bytes and ended with
// CR LF; 0x1A ends the template.
TEST_F(DriverTest, TemplateCopiedLineByLine) {
  const std::string longLine(200, 'L');
  struct Case {
    const char* what;
    std::string bytes, head;
  } cases[] = {
      {"empty lines and indentation", "<SAMI>\r\n\r\n  <BODY>\r\n\t\r\n",
       "<SAMI>\r\n\r\n  <BODY>\r\n\t\r\n"},
      {"a 200-character line", longLine + "\r\nnext\r\n",
       longLine.substr(0, 150) + "\r\nnext\r\n"},
      {"no final line end", "<SAMI>\r\n<BODY>", "<SAMI>\r\n<BODY>\r\n"},
      {"a lone CR", "<SAMI>\r<BODY>\r\n", "<SAMI>\r\n<BODY>\r\n"},
      {"0x1A", "<SAMI>\r\n<BO\x1A" "DY>\r\n", "<SAMI>\r\n<BO\r\n"},
      {"bare LF", "a\nb\nc\n", "a\nb\nc\n\r\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.Write("standard.smi", c.bytes);
    WriteSong("demo");
    ProgramRun run = RunProgramIn(folder_, "demo\r\n\r\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(folder_.Read("sortie/demo.smi"), c.head + kSongBlocks);
  }
}

TEST_F(DriverTest, IntroBlockAtTheStart) {
  folder_.Write("entree/demo.txt", "25\r\n<intro>\r\n&Sing &a &song\r\n");
  folder_.Write("entree/demo.frm", OneLineSong().frameList);
  const std::string longLine(300, 'i');
  folder_.Write("entree/demo.int",
                "\r\n  <SYNC Start=0>\r\n\t\r\n\tTitle  \r\n" + longLine + "\r\n\r\n");
  ProgramRun run = RunProgramIn(folder_, "demo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(folder_.Read("sortie/demo.smi"),
            std::string(kTemplate) + "\r\n\r\n<SYNC Start=0>\r\nTitle  \r\n" +
                longLine.substr(0, 255) + "\r\n\r\n\r\n" + kSongBlocks);
}

TEST_F(DriverTest, IntroFileEmptyOrMissing) {
  folder_.Write("entree/demo.txt", "25\r\n<intro>\r\n&Sing &a &song\r\n");
  folder_.Write("entree/demo.frm", OneLineSong().frameList);
  folder_.Write("entree/demo.int", " \r\n\r\n");
  ProgramRun run = RunProgramIn(folder_, "demo\r\n\r\n");
  EXPECT_EQ(folder_.Read("sortie/demo.smi"),
            std::string(kTemplate) + "\r\n\r\n\r\n\r\n" + kSongBlocks);

  unlink(folder_.At("entree/demo.int").c_str());
  run = RunProgramIn(folder_, "demo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(folder_.Read("sortie/demo.smi"), std::string(kTemplate) + kSongBlocks);
  Lines lines = SplitLines(run.console);
  Lines generation = {"--- generation du fichier \"smi\" ---", "", "",
                      "Fichier \".int\" inexistant", "& =    3 : +++"};
  auto at = std::search(lines.begin(), lines.end(), generation.begin(),
                        generation.end());
  EXPECT_NE(at, lines.end());
}

// A closed input never hangs the program: one empty line after the end, then
// the program ends as on a break.
TEST_F(DriverTest, InputThatEndsEarly) {
  ProgramRun run = RunProgramIn(folder_, "");
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(AfterBanner(run),
            Join({Dialogue(), Question(""), {"Fichier inexistant"},
                  Question("^C")}));

  WriteSong("demo");
  run = RunProgramIn(folder_, "demo");
  EXPECT_EQ(run.exitCode, 0) << "the final wait passes on a closed input";
  EXPECT_EQ(folder_.Read("sortie/demo.smi"), std::string(kTemplate) + kSongBlocks);
}

}  // namespace
