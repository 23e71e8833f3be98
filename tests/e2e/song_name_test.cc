// Names as people type them: the caption text's path taken as its name,
// folders refused, and on Windows the device names.

#include "song_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A table of typed texts goes through TakeSongName, each row under the POSIX or the Windows rules,
// and the verdict and name that come back are compared with the row's own. A leading "./", the
// folder entree and the ending .txt are cut off, so "entree/ecole.txt" gives "ecole", while
// another folder or ".." gives kHasFolder. The Windows rows add the backslash as a separator,
// letter case that does not count, and device names. Rows share no state, so their order is free.
TEST(SongNameTest, NamesAndPaths) {
  struct Case {
    const char* typed;
    // Passed in by the row instead of taken from the platform, so both sets of rules are tested
    // wherever the test runs: "a\\b" is a plain name under kPosix and kHasFolder under kWindows.
    NameRules rules;
    NameVerdict verdict;
    // Empty in the rows that refuse the text, but also in the row where nothing was typed, whose
    // verdict is kName. An empty name alone therefore does not mean a refusal; the verdict has to
    // be compared too.
    const char* name;
  } cases[] = {
      {"ecole", NameRules::kPosix, NameVerdict::kName, "ecole"},
      {"entree/ecole.txt", NameRules::kPosix, NameVerdict::kName, "ecole"},
      {"entree/ecole", NameRules::kPosix, NameVerdict::kName, "ecole"},
      {"./entree/ecole.txt", NameRules::kPosix, NameVerdict::kName, "ecole"},
      {"ecole.txt", NameRules::kPosix, NameVerdict::kName, "ecole"},
      {"./ecole", NameRules::kPosix, NameVerdict::kName, "ecole"},
      {"", NameRules::kPosix, NameVerdict::kName, ""},
      {" two words ", NameRules::kPosix, NameVerdict::kName, " two words "},
      {"Ca commence...", NameRules::kPosix, NameVerdict::kName, "Ca commence..."},
      {".txt", NameRules::kPosix, NameVerdict::kName, ".txt"},
      {"ENTREE/ecole.TXT", NameRules::kPosix, NameVerdict::kHasFolder, ""},
      {"../x", NameRules::kPosix, NameVerdict::kHasFolder, ""},
      {"..", NameRules::kPosix, NameVerdict::kHasFolder, ""},
      {"entree/../x", NameRules::kPosix, NameVerdict::kHasFolder, ""},
      {"entree/sub/x.txt", NameRules::kPosix, NameVerdict::kHasFolder, ""},
      {"/home/me/entree/ecole.txt", NameRules::kPosix, NameVerdict::kHasFolder, ""},
      {"sortie/ecole", NameRules::kPosix, NameVerdict::kHasFolder, ""},
      {"a\\b", NameRules::kPosix, NameVerdict::kName, "a\\b"},
      {"AUX", NameRules::kPosix, NameVerdict::kName, "AUX"},
      // Windows: '\' separates folders, names compare without case, devices.
      {"a\\b", NameRules::kWindows, NameVerdict::kHasFolder, ""},
      {".\\ENTREE\\ecole.TXT", NameRules::kWindows, NameVerdict::kName, "ecole"},
      {"..\\x", NameRules::kWindows, NameVerdict::kHasFolder, ""},
      {"CON", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"aux", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"nul.txt", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"Prn.song", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"COM1", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"lpt9.x.y", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"entree/COM3.txt", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"conin$", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"CONOUT$.txt", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"Clock$", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"COM\xC2\xB9", NameRules::kWindows, NameVerdict::kDevice, ""},      // UTF-8
      {"lpt\xC2\xB2.txt", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"Com\xB3", NameRules::kWindows, NameVerdict::kDevice, ""},           // Windows-1252
      {"LPT\xB9", NameRules::kWindows, NameVerdict::kDevice, ""},
      {"COM\xC2\xB4", NameRules::kWindows, NameVerdict::kName, "COM\xC2\xB4"},  // acute accent
      {"COM\xB2\xB3", NameRules::kWindows, NameVerdict::kName, "COM\xB2\xB3"},
      {"conin$", NameRules::kPosix, NameVerdict::kName, "conin$"},
      {"coninx", NameRules::kWindows, NameVerdict::kName, "coninx"},
      {"COM0", NameRules::kWindows, NameVerdict::kName, "COM0"},
      {"COM10", NameRules::kWindows, NameVerdict::kName, "COM10"},
      {"console", NameRules::kWindows, NameVerdict::kName, "console"},
      {"auxiliaire", NameRules::kWindows, NameVerdict::kName, "auxiliaire"},
  };
  for (const Case& c : cases) {
    // The trace shows the text but not the rules, and "conin$" and "a\\b" stand in the table under
    // both; the verdict that was expected tells such rows apart.
    SCOPED_TRACE(c.typed);
    SongName song = TakeSongName(c.typed, c.rules);
    EXPECT_EQ(song.verdict, c.verdict);
    EXPECT_EQ(std::string(song.name), c.name);
  }
}

}  // namespace
