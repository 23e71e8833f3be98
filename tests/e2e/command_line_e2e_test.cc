// The program's command line through the built program: for each kind of
// argument list, the exit code, the whole of standard output and standard
// error, and the files of the working folder afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "e2e/driver_song.h"
#include "support/work_folder.h"

namespace {

// The console bytes of the given screen lines, each ended with CR LF.
std::string Screen(const Lines& lines) {
  std::string bytes;
  // The line end goes after each line, the last one too, so an empty string in the list stands for
  // a blank screen line and an empty list gives no bytes at all.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// A complete run of the song after the given dialogue lines.
std::string CompleteRun(const Lines& dialogue) {
  // The caller's lines sit between the fixed opening and the fixed end of a run, so a case spells
  // out only the questions and answers that differ.
  return Screen(Join({Banner(), Dialogue(), dialogue, CompleteRunRest()}));
}

// The same run with a name from the command line: no final wait, so no echo
// of its Enter.
std::string CompleteRunWithoutWait(const Lines& dialogue) {
  // That echo is the last CR LF of the complete run, so cutting two bytes removes it and nothing
  // else. This holds only while the echo stays the last thing CompleteRun() appends.
  std::string bytes = CompleteRun(dialogue);
  return bytes.substr(0, bytes.size() - 2);
}

// The run with the notice that --rate 30 is not used, after the rate echo.
std::string RateUnused(std::string run) {
  // The notice goes in right behind the first echo of the rate 25, line end included, so the run
  // passed in must contain that echo. The string is taken by value, and the caller's copy stays as
  // it was.
  const std::string echo = " 2.5000000000E+01\r\n";
  return run.insert(run.find(echo) + echo.size(),
                    " ** Attention : --rate 30 n'est pas utilise : le fichier \".txt\" donne "
                    "la vitesse sur sa premiere ligne\r\n");
}

// What standard error holds when the command line is refused: the reason behind the program's
// name, then the pointer to --help. Both lines end with a bare LF, unlike the CR LF of the
// console.
std::string Refused(const std::string& line) {
  return "vornakelthimbrule: " + line +
         "\nTry 'vornakelthimbrule --help' for more information.\n";
}

// Each row of the table is one run in a working folder of its own. Exit code, both output streams
// and the list of files are compared whole, so a stray line or a leftover file fails the case too.
TEST(CommandLineTest, EachKindOfArguments) {
  // The two sides of the length limit: 126 characters are accepted, 127 are refused.
  const std::string name126(126, 'n');
  const std::string name127(127, 'n');
  // A name is counted in characters: 64 accented ones are 128 bytes.
  std::string accents64;
  // Each turn adds one character of two bytes, so 64 turns give 128 bytes: past 126 if bytes were
  // counted, well within it in characters.
  for (int k = 0; k < 64; ++k) accents64 += "\xC3\xA9";
  std::string accents115 = accents64;
  // 115 characters pass the limit of 126, but their 230 bytes are one more than the 229 that the
  // file names allow.
  for (int k = 64; k < 115; ++k) accents115 += "\xC3\xA9";
  std::string accents127 = accents115;
  // 127 characters are 254 bytes, over both limits. The case expects the message about characters,
  // so that limit has to be tested before the one on bytes.
  for (int k = 115; k < 127; ++k) accents127 += "\xC3\xA9";
  // The --help cases compare the program's output with this same function, so they show that the
  // text is printed whole; its content is checked in the UsageText test.
  const std::string usage(UsageText());
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    // Bytes fed to standard input. Many cases that must end before the dialogue still get "demo"
    // and its Enters here: a program that wrongly went on to ask would find a valid name, and its
    // console and files would give it away.
    std::string keyboard;
    int exitCode;
    std::string console;  // standard output, whole
    std::string errors;   // standard error, whole
    // Some rows point into the name strings above through c_str(), so those strings must outlive
    // the table and stay unchanged once it is built.
    const char* written;  // the song whose output the run writes, or null
  } cases[] = {
      {"no arguments", {}, "demo\r\n\r\n", 0, CompleteRun(Question("demo")), "", "demo"},
      {"a name", {"demo"}, "\r\n", 0, CompleteRunWithoutWait(Question("demo")), "", "demo"},
      {"a name and no keyboard", {"demo"}, "", 0, CompleteRunWithoutWait(Question("demo")),
       "", "demo"},
      {"a missing name is not asked again",
       {"nothing"},
       "demo\r\n\r\n",
       1,
       Screen(Join({Banner(), Dialogue(), Question("nothing"), {"Fichier inexistant"}})),
       " ** le fichier \"entree/nothing.txt\" est introuvable\n"
       "    verifiez le nom : le programme cherche entree/NOM.txt dans le dossier ou il est "
       "lance\n",
       nullptr},
      {"a missing name typed",
       {},
       "nothing\r\ndemo\r\n\r\n",
       0,
       CompleteRun(Join({Question("nothing"), {"Fichier inexistant"}, Question("demo")})),
       " ** fichier cherche : \"entree/nothing.txt\"\n",
       "demo"},
      {"a name of 126 characters",
       {name126},
       "",
       0,
       CompleteRunWithoutWait(Question(name126)),
       "",
       name126.c_str()},
      {"-- before a name that starts with '-'", {"--", "-demo"}, "\r\n", 0,
       CompleteRunWithoutWait(Question("-demo")), "", "-demo"},
      {"--help", {"--help"}, "demo\r\n\r\n", 0, usage, "", nullptr},
      {"-h", {"-h"}, "demo\r\n\r\n", 0, usage, "", nullptr},
      {"--version", {"--version"}, "demo\r\n\r\n", 0, "vornakelthimbrule 6.1\n", "",
       nullptr},
      {"an option after names decides", {"demo", "other", "--version"}, "", 0,
       "vornakelthimbrule 6.1\n", "", nullptr},
      {"an unknown option", {"--frobnicate"}, "demo\r\n\r\n", 2, "",
       Refused("unknown option '--frobnicate'"), nullptr},
      {"an unknown option after a name", {"demo", "-x"}, "\r\n", 2, "",
       Refused("unknown option '-x'"), nullptr},
      {"two names", {"demo", "other"}, "\r\n", 2, "",
       Refused("extra argument 'other': one song name at most"), nullptr},
      {"a name of 126 characters given as its caption text's path",
       {"entree/" + name126 + ".txt"},
       "",
       0,
       CompleteRunWithoutWait(Question(name126)),
       "",
       name126.c_str()},
      {"a name of 127 characters", {name127}, "demo\r\n\r\n", 2, "",
       Refused("song name longer than 126 characters: '" + name127 + "'"), nullptr},
#ifndef _WIN32
      // In UTF-8; on Windows a name's byte is a character of the code page.
      {"a name of 64 accented characters (128 bytes)",
       {accents64},
       "",
       0,
       CompleteRunWithoutWait(Question(accents64)),
       "",
       accents64.c_str()},
      {"a name of 127 accented characters", {accents127}, "", 2, "",
       Refused("song name longer than 126 characters: '" + accents127 + "'"), nullptr},
      {"a name of 115 accented characters, too many bytes for its files", {accents115}, "",
       2, "",
       Refused("song name too long for its file names: 230 bytes, at most 229: '" +
               accents115 + "'"),
       nullptr},
#endif
      {"a name the keyboard cannot type", {"de\tmo\n"}, "\r\n", 2, "",
       Refused("song name with a control character: 'de\\x09mo\\x0A'"), nullptr},
      {"the caption text's path as the name", {"./entree/demo.txt"}, "", 0,
       CompleteRunWithoutWait(Question("./entree/demo.txt")), "", "demo"},
      {"a name with another folder", {"../demo"}, "", 2, "",
       Refused("song name with a folder: '../demo' (give the name of entree/NAME.txt, "
               "without folder)"),
       nullptr},
      {"--rate answers no question when the caption text gives its rate",
       {"--rate", "30", "demo"}, "", 0, RateUnused(CompleteRunWithoutWait(Question("demo"))),
       "", "demo"},
      {"--rate without its value", {"demo", "--rate"}, "", 2, "",
       Refused("option '--rate' needs a value"), nullptr},
      {"--rate that is no rate", {"--rate=-25", "demo"}, "", 2, "",
       Refused("not a frame rate: '-25' (a number above 0, such as 25, 29.97 or 29,97)"),
       nullptr},
      {"--timing that names no timing", {"--timing", "ass", "demo"}, "", 2, "",
       Refused("--timing takes frm or labels: 'ass'"), nullptr},
      {"--timing without its value", {"demo", "--timing"}, "", 2, "",
       Refused("option '--timing' needs a value"), nullptr},
      {"--rate 0", {"--rate", "0"}, "", 2, "",
       Refused("not a frame rate: '0' (a number above 0, such as 25, 29.97 or 29,97)"),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    WriteDriverFolder(folder);
    // Every song is present in every case, so the output file that appears shows which name the
    // program really used.
    WriteDriverSong(folder, "demo");
    WriteDriverSong(folder, "-demo");
    WriteDriverSong(folder, name126);
#ifndef _WIN32
    WriteDriverSong(folder, accents64);
#endif
    // Taken once the inputs are in place and before the run, so that any later difference comes
    // from the program.
    std::vector<std::string> files = folder.List();
    ProgramRun run = RunProgramIn(folder, c.keyboard, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.console, c.console);
    EXPECT_EQ(run.errors, c.errors);
    if (c.written != nullptr) {
      const std::string output = "sortie/" + std::string(c.written) + ".smi";
      files.push_back(output);
      // The lists are compared element by element, so the added output has to move to its sorted
      // place.
      std::sort(files.begin(), files.end());
      EXPECT_EQ(folder.Read(output), std::string(kTemplate) + kSongBlocks);
    }
    // For a case with no written song the list is still the one from before the run: a refusal,
    // --help or a missing song must leave no file behind.
    EXPECT_EQ(folder.List(), files);
  }
}

// The usage text reads on an 80-column terminal and names every exit code.
TEST(CommandLineTest, UsageText) {
  const std::string_view usage = UsageText();
  std::size_t begin = 0;
  while (begin < usage.size()) {
    std::size_t end = usage.find('\n', begin);
    // The assertion must end the test here: with no line end found, end + 1 would wrap round to 0
    // and the loop would start over for ever.
    ASSERT_NE(end, std::string_view::npos) << "the text ends with a line end";
    // The length leaves out the LF, and 79 keeps the last of the 80 columns free.
    EXPECT_LE(end - begin, 79u) << usage.substr(begin, end - begin);
    begin = end + 1;
  }
  // The line end before and the blank after each number tie it to the start of its own line, so
  // "2" is not found in the line of "255".
  for (std::string_view code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  255 "}) {
    EXPECT_NE(usage.find(code), std::string_view::npos) << code;
  }
  EXPECT_EQ(usage.substr(0, usage.find('\n')),
            "Usage: vornakelthimbrule [--format LIST] [--timing frm|labels]");
}

}  // namespace
