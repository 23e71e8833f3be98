// The built program on hostile working folders: closed standard streams,
// limits on memory and file size, inputs that change during the run, output
// paths that name an input, and the last complete output, which a run that
// fails never touches. Each case starts from a copy of the sample (CopySample).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Every run is bounded: a program that hangs is ended by the alarm and
// fails the test with 128 + SIGALRM.
void Bounded() { alarm(20); }

class SafeRunTest : public ::testing::Test {
 protected:
  void SetUp() override { CopySample(folder_); }

  ProgramRun Run(std::string_view keyboard,
                 const std::function<void()>& inChild = Bounded) {
    return RunProgramIn(folder_, keyboard, {}, inChild);
  }

  // The output of a complete run of the sample, made once per test.
  std::string GoodOutput() {
    ProgramRun run = Run("demo\r\n\r\n");
    EXPECT_EQ(run.exitCode, 0) << run.console;
    return folder_.Read("sortie/demo.smi");
  }

  WorkFolder folder_;
};

std::string LastLine(const std::string& console) {
  std::vector<std::string> lines = SplitLines(console);
  return lines.empty() ? "" : lines.back();
}

// The text without its last count lines, each ended by LF or CR LF.
std::string WithoutLastLines(const std::string& text, std::size_t count) {
  std::size_t end = text.size();
  for (std::size_t i = 0; i < count; ++i) end = text.rfind('\n', end - 2) + 1;
  return text.substr(0, end);
}

bool IsReport(const std::string& line, const std::string& number) {
  return line.rfind("Runtime error " + number + " at ", 0) == 0 &&
         line.size() == 31 && line.back() == '.';
}

// A closed input is an input that has ended: one empty line, then the end
// as on a break; a closed output or error stream takes what is shown.
TEST_F(SafeRunTest, ClosedStandardStreams) {
  ProgramRun run = Run("", [] {
    Bounded();
    close(STDIN_FILENO);
  });
  EXPECT_EQ(run.exitCode, 255);
  std::vector<std::string> lines = SplitLines(run.console);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()),
            (std::vector<std::string>{
                "   > ", "Fichier inexistant", "",
                "saisir le nom du fichier source (sans extantion) : ", "",
                "   > ^C"}));

  const std::string good = GoodOutput();
  unlink(folder_.At("sortie/demo.smi").c_str());
  for (int closed : {STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed));
    run = Run("demo\r\n\r\n", [closed] {
      Bounded();
      close(closed);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(folder_.Read("sortie/demo.smi"), good);
    EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", good}}));
  }
}

// A failed run leaves the last complete output as it was and no file of
// its own; a complete run replaces a symbolic link at the output path
// instead of writing through it.
TEST_F(SafeRunTest, FailedRunKeepsTheLastGoodOutput) {
  const std::string good = GoodOutput();
  const std::string frames = folder_.Read("entree/demo.frm");
  struct Case {
    const char* what;
    std::string frameList;
    int exitCode;
  } cases[] = {
      {"a typo in a frame number", "95 1O3\r\n" + frames, 106},
      {"two pairs missing", WithoutLastLines(frames, 2), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.Write("entree/demo.frm", c.frameList);
    ProgramRun run = Run("demo\r\n\r\n");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.console;
    EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", good}}));
  }

  // A symbolic link at the output path is replaced, wherever it points: a
  // file, a folder, itself or nothing.
  folder_.Write("entree/demo.frm", frames);
  folder_.Write("elsewhere.smi", "not the output");
  folder_.MakeFolder("folder");
  for (const char* target : {"../elsewhere.smi", "../folder", "demo.smi", "../none"}) {
    SCOPED_TRACE(target);
    unlink(folder_.At("sortie/demo.smi").c_str());
    ASSERT_EQ(symlink(target, folder_.At("sortie/demo.smi").c_str()), 0);
    EXPECT_EQ(Run("demo\r\n\r\n").exitCode, 0);
    struct stat info = {};
    ASSERT_EQ(lstat(folder_.At("sortie/demo.smi").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", good}}));
    EXPECT_EQ(folder_.Read("elsewhere.smi"), "not the output");
    EXPECT_EQ(folder_.Files("folder"), Files{});
  }
}

// Nothing large lives on the stack: a complete run under a 64 KiB stack.
TEST_F(SafeRunTest, SmallStack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own frames need more stack";
#endif
  const std::string good = GoodOutput();
  folder_.Write("sortie/demo.smi", "previous");
  ProgramRun run = Run("demo\r\n\r\n", [] {
    Bounded();
    struct rlimit limit = {64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_STACK, &limit);
  });
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", good}}));
}

// An output path that names one of the run's inputs, whatever the path,
// stops the run before anything is written, naming both.
TEST_F(SafeRunTest, OutputThatIsAnInputIsRefused) {
  // The output's path is a second name of the caption text.
  const std::string song = folder_.Read("entree/demo.txt");
  ASSERT_EQ(link(folder_.At("entree/demo.txt").c_str(),
                 folder_.At("sortie/demo.smi").c_str()), 0);
  ProgramRun run = Run("demo\r\nanything\r\n");
  EXPECT_EQ(run.exitCode, 1);
  std::vector<std::string> lines = SplitLines(run.console);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2],
            " ** Erreur : le fichier de sortie \"sortie/demo.smi\" est aussi le "
            "fichier source \"entree/demo.txt\"");
  EXPECT_EQ(lines.back(), "anything");
  EXPECT_EQ(folder_.Read("entree/demo.txt"), song);
  unlink(folder_.At("sortie/demo.smi").c_str());
  EXPECT_TRUE(folder_.Files("sortie").empty());

  // The other inputs, linked from the output path.
  const std::string good = GoodOutput();
  struct Case {
    const char* input;
    const char* link;  // what sortie/demo.smi points to
  } cases[] = {
      {"entree/demo.frm", "../entree/demo.frm"},
      {"entree/demo.int", "../entree/demo.int"},
      {"color.ini", "../color.ini"},
      {"standard.smi", "../standard.smi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string before = folder_.Read(c.input);
    unlink(folder_.At("sortie/demo.smi").c_str());
    ASSERT_EQ(symlink(c.link, folder_.At("sortie/demo.smi").c_str()), 0);
    run = Run("demo\r\n\r\n");
    EXPECT_EQ(run.exitCode, 1);
    lines = SplitLines(run.console);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2],
              std::string(" ** Erreur : le fichier de sortie \"sortie/demo.smi\" "
                          "est aussi le fichier source \"") +
                  c.input + "\"");
    EXPECT_EQ(folder_.Read(c.input), before);
    EXPECT_EQ(folder_.Files("sortie").size(), 1u);
  }
}

// An intro file that links to the output: refused while the output exists
// (it would copy the output into itself); while it does not, the link
// leads nowhere and the run completes without the intro.
TEST_F(SafeRunTest, IntroThatLinksToTheOutput) {
  unlink(folder_.At("entree/demo.int").c_str());
  ASSERT_EQ(symlink("../sortie/demo.smi", folder_.At("entree/demo.int").c_str()), 0);
  ProgramRun run = Run("demo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.console.find("Fichier \".int\" inexistant"), std::string::npos);
  const std::string first = folder_.Read("sortie/demo.smi");
  EXPECT_LT(first.size(), 10000u);

  run = Run("demo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.console.find(" ** Erreur : le fichier de sortie \"sortie/demo.smi\" "
                             "est aussi le fichier source \"entree/demo.int\"\r\n"),
            std::string::npos)
      << run.console;
  EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", first}}));
}

// A file-size limit is a full disk: error 101, the last output kept.
TEST_F(SafeRunTest, FileSizeLimitIsError101) {
  const std::string good = GoodOutput();
  ProgramRun run = Run("demo\r\n\r\n", [] {
    Bounded();
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.exitCode, 101) << run.console;
  // The report follows the progress line of the block that did not fit.
  const std::string last = LastLine(run.console);
  EXPECT_EQ(last.rfind("& =", 0), 0u) << run.console;
  EXPECT_TRUE(IsReport(last.substr(last.find("Runtime")), "101")) << run.console;
  EXPECT_EQ(folder_.Files("sortie"), (Files{{"demo.smi", good}}));
}

// A frame list that is a pipe is read once, and its notices still name
// their lines (they are noted as the pairs are read).
TEST_F(SafeRunTest, FrameListThatIsAPipeGetsItsNotices) {
  const std::string pairs = folder_.Read("entree/demo.frm") + "900 910\r\n920 930\r\n";
  unlink(folder_.At("entree/demo.frm").c_str());
  ASSERT_EQ(mkfifo(folder_.At("entree/demo.frm").c_str(), 0644), 0);
  std::thread writer([&] {
    int fd = open(folder_.At("entree/demo.frm").c_str(), O_WRONLY);
    if (fd < 0) return;
    if (write(fd, pairs.data(), pairs.size()) < 0) {
    }
    close(fd);
  });
  ProgramRun run = Run("demo\r\n\r\n");
  writer.join();
  EXPECT_EQ(run.exitCode, 0) << run.console;
  EXPECT_NE(run.console.find(" ** Attention : 2 paires de frame en trop dans le fichier"
                             " \".frm\", a partir de la ligne 44 : il manque peut-etre des &"),
            std::string::npos)
      << run.console;
}

// A caption text that grows while the program reads it (a pipe written in
// pieces) is read once, whole: the frame table is checked against that text
// and the generator takes no entry the table lacks.
TEST_F(SafeRunTest, CaptionTextThatGrowsWhileRead) {
  const std::string song = folder_.Read("entree/demo.txt");
  unlink(folder_.At("entree/demo.txt").c_str());
  ASSERT_EQ(mkfifo(folder_.At("entree/demo.txt").c_str(), 0644), 0);
  struct Case {
    const char* what;
    std::string more;  // written after the song, in pieces
    int exitCode;
  } cases[] = {
      {"lines with marks beyond the frame list",
       [] {
         std::string lines;
         for (int i = 0; i < 200; ++i) lines += "&la &li &lo\r\n";
         return lines;
       }(),
       1},
      {"nothing more", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::thread writer([&] {
      int fd = open(folder_.At("entree/demo.txt").c_str(), O_WRONLY);
      if (fd < 0) return;
      std::string all = song + c.more;
      for (std::size_t at = 0; at < all.size(); at += 100) {
        std::size_t n = std::min<std::size_t>(100, all.size() - at);
        if (write(fd, all.data() + at, n) != static_cast<ssize_t>(n)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      close(fd);
    });
    ProgramRun run = Run("demo\r\n\r\n");
    writer.join();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.console;
    if (c.exitCode == 1) {
      EXPECT_NE(run.console.find("il faut une entree par marque de syllabe"),
                std::string::npos)
          << run.console;
    }
  }
}

}  // namespace
