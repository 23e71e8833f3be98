// The studio page through the built program: written like every other
// output, alone for a song without timing, never by "all"; and the console
// line that tells which timing a run with the page read when both exist.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/driver_song.h"
#include "support/work_folder.h"

namespace {

ProgramRun RunSong(const WorkFolder& folder, std::vector<std::string> arguments) {
  arguments.push_back("k");
  return RunProgramIn(folder, "\r\n", arguments);
}

std::vector<std::string> Outputs(const WorkFolder& folder) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : folder.Files("sortie")) names.push_back(name);
  return names;
}

bool IsWholePage(const std::string& page) {
  return page.starts_with("<!DOCTYPE html>") && page.find("@@") == std::string::npos &&
         page.ends_with("</html>\n");
}

const std::string kTrack = "1\t2\tSing\n3\t4\ta\n5\t6\tsong\n7\t8\tGood\n9\t10\tbye\n";
const std::string kBothNotice =
    "  ** Temps lus dans \"entree/k.frm\" ; \"entree/k.labels.txt\" existe aussi "
    "(--timing labels pour le lire)\r\n";

TEST(StudioE2eTest, ThePageBesideTheOtherFiles) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  const ProgramRun plain = RunSong(folder, {});
  const std::string sami = folder.Read("sortie/k.smi");
  const ProgramRun withPage = RunSong(folder, {"--format", "smi,html"});
  ASSERT_EQ(withPage.exitCode, 0) << withPage.console;
  EXPECT_EQ(folder.Read("sortie/k.smi"), sami);
  EXPECT_TRUE(IsWholePage(folder.Read("sortie/k.html")));
  EXPECT_EQ(withPage.console, plain.console.substr(0, plain.console.size() - 2) +
                                  "\r\n  ** Fichier \"html\" genere\r\n");

  // "all" is the caption files and the track, as before the page.
  std::filesystem::remove(folder.At("sortie/k.html"));
  ASSERT_EQ(RunSong(folder, {"--format", "all"}).exitCode, 0);
  EXPECT_EQ(Outputs(folder),
            (std::vector<std::string>{"k.ass", "k.labels.txt", "k.smi", "k.srt", "k.vtt"}));
}

TEST(StudioE2eTest, ASongWithoutTimingGetsThePageAlone) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  std::filesystem::remove(folder.At("entree/k.frm"));
  for (const char* formats : {"html", "smi,ass,html"}) {
    SCOPED_TRACE(formats);
    std::filesystem::remove_all(folder.At("sortie"));
    std::filesystem::create_directory(folder.At("sortie"));
    const ProgramRun run = RunSong(folder, {"--format", formats});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_NE(run.console.find("  ** Pas encore de temps pour \"k\" : la page \"html\" est "
                               "ecrite seule, sans minutage, pour minuter la chanson\r\n"
                               "  ** Fichier \"html\" genere\r\n"),
              std::string::npos)
        << run.console;
    EXPECT_EQ(Outputs(folder), std::vector<std::string>{"k.html"});
    EXPECT_TRUE(IsWholePage(folder.Read("sortie/k.html")));
  }
  // Without the page the missing timing stops the run, as it always has.
  const ProgramRun run = RunSong(folder, {"--format", "smi"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.console.find("Fichier \".frm\" inexistant"), std::string::npos);
}

// The notice shows only when the page is written and --timing does not say.
TEST(StudioE2eTest, BothTimingsAreToldOnlyWithThePage) {
  WorkFolder folder;
  WriteSongFolder(folder, TwoLineSong(1000), kTemplate);
  folder.Write("entree/k.labels.txt", kTrack);
  const struct {
    std::vector<std::string> arguments;
    bool notice;
  } cases[] = {
      {{"--format", "html"}, true},
      {{"--format", "smi,html", "--timing", "frm"}, false},
      {{"--format", "smi"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.size());
    const ProgramRun run = RunSong(folder, c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(run.console.find(kBothNotice) != std::string::npos, c.notice) << run.console;
  }
}

}  // namespace
