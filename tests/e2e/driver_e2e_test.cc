// The program run end to end in a temporary working folder: the dialogue,
// the paths it builds, the stops of the driver and the document frame.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/driver_song.h"
#include "support/error_report.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;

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

// The name is used as typed: empty, with blanks, or as long as a keyboard
// line, whose paths are kept whole.
TEST_F(DriverTest, PathsBuiltFromTheNameAsTyped) {
  const std::string longest(126, 'n');
  struct Case {
    std::string typed;
    std::string caption, frames, output;
  } cases[] = {
      {"", "entree/.txt", "entree/.frm", "sortie/.smi"},
      {" two words ", "entree/ two words .txt", "entree/ two words .frm",
       "sortie/ two words .smi"},
      {longest, "entree/" + longest + ".txt", "entree/" + longest + ".frm",
       "sortie/" + longest + ".smi"},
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

// A name typed as its caption text's path is the plain name; a name with
// another folder is refused and asked again, and nothing outside entree/ is
// opened for it.
TEST_F(DriverTest, NamesTypedAsPaths) {
  WriteDriverSong(folder_, "demo");
  folder_.Write("demo.txt", OneLineSong().captionText);
  folder_.Write("demo.frm", OneLineSong().frameList);
  const std::string refused =
      " ** Erreur : donnez le nom du morceau sans dossier (entree/NOM.txt s'ecrit NOM)";
  for (const char* typed : {"entree/demo.txt", "entree/demo", "./entree/demo.txt",
                            "demo.txt"}) {
    SCOPED_TRACE(typed);
    std::remove(folder_.At("sortie/demo.smi").c_str());
    ProgramRun run = RunProgramIn(folder_, std::string(typed) + "\r\n\r\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(folder_.Read("sortie/demo.smi"), std::string(kTemplate) + kSongBlocks);
  }
  ProgramRun run = RunProgramIn(folder_, "../demo\r\nentree/../demo\r\ndemo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 0);
  const Lines after = AfterBanner(run);
  ASSERT_GE(after.size(), 18u);
  EXPECT_EQ(Lines(after.begin(), after.begin() + 18),
            Join({Dialogue(), Question("../demo"), {refused}, Question("entree/../demo"),
                  {refused}, Question("demo")}));
  EXPECT_EQ(run.errors, "");
}

TEST_F(DriverTest, MissingFrameListStopsWithoutOutput) {
  folder_.Write("entree/demo.txt", "25\r\n&a\r\n");
  ProgramRun run = RunStopIn(folder_, "demo\r\nanything\r\n", "sortie/demo.smi");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(AfterBanner(run),
            Join({Dialogue(), Question("demo"),
                  {"Fichier \".frm\" inexistant", "anything"}}));
}

// The output's folder missing, or a folder in the output's way (a folder
// that is no working folder is stopped before the dialogue, see
// user_mistakes_e2e_test.cc): the console up to the error report, the
// report on the last line (after the question it interrupts), the exit
// code, and sortie/ as it was before the run.
enum class Sortie { kAbsent, kFolderInTheWay, kKept };

TEST_F(DriverTest, StopsWithTheErrorReport) {
  const Lines upToTheName = Join({Dialogue(), Question("demo")});
  struct Case {
    const char* name;
    void (*change)(const WorkFolder&);  // applied to the song's folder
    const char* keyboard;
    int exitCode;
    Lines shown;                        // the lines before the report's
    std::string beforeReport;           // on the report's line
    Sortie sortie;                      // what sortie/ is before and after
  } cases[] = {
      {"missing output folder: 3",
       [](const WorkFolder& f) { fs::remove_all(f.At("sortie")); },
       "demo\r\n\r\n", 3, upToTheName, "", Sortie::kAbsent},
      {"output named like a folder: 5",
       [](const WorkFolder& f) { f.MakeFolder("sortie/demo.smi"); },
       "demo\r\n\r\n", 5, upToTheName, "", Sortie::kFolderInTheWay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder folder;
    WriteDriverFolder(folder);
    WriteDriverSong(folder, "demo");
    c.change(folder);
    ProgramRun run = c.sortie == Sortie::kKept
                         ? RunStopIn(folder, c.keyboard, "sortie/demo.smi")
                         : RunProgramIn(folder, c.keyboard);
    EXPECT_EQ(run.exitCode, c.exitCode);
    Lines lines = AfterBanner(run);
    ASSERT_EQ(lines.size(), c.shown.size() + 1) << run.console;
    EXPECT_EQ(Lines(lines.begin(), lines.end() - 1), c.shown);
    EXPECT_TRUE(IsErrorReport(lines.back(), c.exitCode, c.beforeReport));
    if (c.sortie == Sortie::kAbsent) {
      EXPECT_FALSE(folder.Exists("sortie"));
    }
    if (c.sortie == Sortie::kFolderInTheWay) {
      EXPECT_EQ(folder.Files("sortie"),
                (std::map<std::string, std::string>{{"demo.smi", "<folder>"}}));
    }
  }
}

#ifndef _WIN32
// A file that may not be written is refused as a create would refuse it,
// although the new output would only replace it. Root writes read-only
// files: the test then runs the program as nobody, from a copy in the
// working folder (the build folder may be closed to nobody).
TEST_F(DriverTest, ReadOnlyOutputIsError5) {
  WriteDriverSong(folder_, "demo");
  folder_.Write("sortie/demo.smi", kPreviousOutput);
  chmod(folder_.At("sortie/demo.smi").c_str(), 0444);
  std::function<void()> asNobody;
  const std::string program = folder_.At(".program");
  if (geteuid() == 0) {
    for (const char* open : {"", "entree", "sortie"}) {
      chmod(folder_.At(open).c_str(), 0777);
    }
    std::filesystem::copy_file(VORNA_PROGRAM, program);
    chmod(program.c_str(), 0755);
    asNobody = [&program] {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
      char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
      execv(program.c_str(), argv);
      _exit(127);
    };
  }
  ProgramRun run = RunProgramIn(folder_, "demo\r\n\r\n", {}, asNobody);
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_TRUE(IsErrorReport(SplitLines(run.console).back(), 5));
  EXPECT_EQ(folder_.Files("sortie"),
            (std::map<std::string, std::string>{{"demo.smi", kPreviousOutput}}));
}
#endif

// A full disk is found when the output's bytes fail to reach the file
// system: when a block fills up, or at the latest before the success
// message. Either way the run ends with the report of error 101 and never
// says the file was made.
TEST_F(DriverTest, FullDiskIsError101) {
#ifdef _WIN32
  GTEST_SKIP() << "no file-size limit for a child here";
#endif
  std::string manyLines = "25\r\n";
  std::string manyFrames;
  for (int i = 0; i < 400; ++i) {
    manyLines += "&la &la\r\n";
    manyFrames += std::to_string(20 * i) + " " + std::to_string(20 * i + 5) +
                  "\r\n" + std::to_string(20 * i + 6) + " " +
                  std::to_string(20 * i + 10) + "\r\n";
  }
  // One caption line of 80 syllables: an output of 44 KB, within one block.
  std::string oneLongLine = "25\r\n";
  std::string itsFrames;
  for (int i = 0; i < 80; ++i) {
    oneLongLine += "&la";
    itsFrames += std::to_string(20 * i) + " " + std::to_string(20 * i + 5) + "\r\n";
  }
  oneLongLine += "\r\n";
  const struct {
    const char* name;
    std::string caption, frames;
    std::size_t minProgress, maxProgress;  // progress lines shown
  } cases[] = {
      {"output within one block", oneLongLine, itsFrames, 1, 1},
      {"output over several blocks", manyLines, manyFrames, 1, 399},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder folder;
    WriteDriverFolder(folder);
    folder.Write("entree/demo.txt", c.caption);
    folder.Write("entree/demo.frm", c.frames);
#ifndef _WIN32
    // The disk takes 16 KB: less than either output, more than the console.
    ProgramRun run = RunProgramIn(folder, "demo\r\n\r\n", {}, [] {
      struct rlimit limit = {16384, 16384};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
#else
    ProgramRun run = RunProgramIn(folder, "demo\r\n\r\n");
#endif
    EXPECT_EQ(run.exitCode, 101);
    EXPECT_TRUE(folder.Files("sortie").empty());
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

// The head is copied line by line, each line cut at 150 bytes and ended with
// CR LF; 0x1A ends the template. Its UTF-8 mark begins the output.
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
      {"LF line ends", "a\nb\n\nc\n", "a\r\nb\r\n\r\nc\r\n"},
      {"LF CR", "a\n\rb", "a\r\n\r\nb\r\n"},
      // The template's mark goes to the output, not counted in the 150.
      {"UTF-8 mark", "\xEF\xBB\xBF" + longLine + "\nnext",
       "\xEF\xBB\xBF" + longLine.substr(0, 150) + "\r\nnext\r\n"},
      {"mark alone", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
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
