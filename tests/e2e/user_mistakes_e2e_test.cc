// The mistakes people make with the program, a newcomer's and an
// attacker's, each in a working folder of its own: the exit code, the
// console from the banner on, the lines on standard error, and every file of
// the folder left exactly as it was (a previous output in sortie/ included).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// Every file below the folder with its bytes; folders as "<folder>".
std::map<std::string, std::string> Snapshot(const WorkFolder& folder) {
  // List() ends a folder's entry in "/", so an empty folder counts too, and a file that turned
  // into a folder shows up under another key. Comparing two of these maps finds a file that was
  // added, removed or changed.
  std::map<std::string, std::string> files;
  for (const std::string& entry : folder.List()) {
    files[entry] = entry.back() == '/' ? "<folder>" : folder.Read(entry);
  }
  return files;
}

// A song whose last syllable ends at the given label times.
void WriteLabelSong(const WorkFolder& f, const std::string& track) {
  // The loop of the test has already written demo.frm, and with it in place the program would not
  // turn to the label track. The console line about the missing ".frm" in the label cases depends
  // on this removal.
  fs::remove(f.At("entree/demo.frm"));
  f.Write("entree/demo.labels.txt", track);
}

// One row of the tables below. The fault runs on a folder and song that are already complete, so
// it only has to spoil the part it is about.
struct Mistake {
  const char* what;
  std::function<void(const WorkFolder&)> fault;
  std::vector<std::string> arguments;
  std::string keyboard;
  // 1 is a stop with a message of the program's own. Above 1 it is the number of a runtime error,
  // here 106 or 207, and the loop then wants a report with that same number on the last console
  // line.
  int exitCode;
  Lines console;       // after the banner; an error report as "Runtime error NNN"
  std::string errors;  // standard error, whole; {folder} is the working folder
};

// Each case appends the missing parts in the order entree/, color.ini, standard.smi, sortie/,
// whatever order its fault removes them in.
constexpr char kNotAWorkingFolder[] =
    " ** Erreur : ce dossier n'est pas un dossier de travail : il y manque ";
constexpr char kRunInTheSongsFolder[] =
    "    lancez-le dans le dossier du morceau, qui contient color.ini, standard.smi, "
    "entree/ et sortie/ (comme examples/)\n";

// The path is not known until the loop has made the folder, so {folder} stays in the text and is
// filled in just before the comparison.
std::string NotTheSongsFolder() {
  return std::string(" ** le programme est lance dans \"{folder}\", qui n'est pas le dossier "
                     "d'un morceau\n") +
         kRunInTheSongsFolder;
}

// The echo of the given name, then the phases up to the frame table.
Lines UpToTheFrameTable() {
  // Only for runs that get past the check of the song's own texts: a demo.txt, demo.frm or label
  // track in UTF-16 or with a NUL byte stops before the frame table heading, and those cases spell
  // out the shorter list.
  return Join({Dialogue(), Question("demo"), TemplateMessages(),
               {"", "--- initialisation du tableau de frame ---", ""}});
}

// The bytes of a text in UTF-16 without its mark, little- or big-endian.
std::string Utf16(const std::string& text, bool little) {
  std::string out;
  for (char c : text) {
    // The braces build the string from a list of characters, which keeps the zero byte. "2"
    // becomes 32 00 little-endian and 00 32 big-endian. This is right for ASCII only, since each
    // byte is widened by itself.
    out += little ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return out;
}

TEST(UserMistakesTest, EachMistakeIsNamedWhereItIsMade) {
  const Lines noQuestion = {};
  const std::string kRate = "nombre de frame par seconde de la video :  2.5000000000E+01";
  // The expected console shows how far each run gets. 99999999999 is over 2147483647 and stops
  // with 106 while the frame table is read; $100000000 is one more than $FFFFFFFF and stops with
  // 106 too, but in color.ini, after the table has loaded.
  const Mistake cases[] = {
      {"an empty folder",
       [](const WorkFolder& f) {
         for (const char* part : {"entree", "sortie", "color.ini", "standard.smi"}) {
           fs::remove_all(f.At(part));
         }
       },
       {"demo"}, "", 1,
       {std::string(kNotAWorkingFolder) + "entree/, color.ini, standard.smi, sortie/"},
       NotTheSongsFolder()},
      {"started in entree/: the song's files, no working folder",
       [](const WorkFolder& f) {
         for (const char* part : {"entree", "sortie", "color.ini", "standard.smi"}) {
           fs::remove_all(f.At(part));
         }
         // The song written by the loop went away with entree/ above, so it is written again and
         // then moved up beside the program's working directory entries.
         WriteDriverSong(f, "demo");
         fs::rename(f.At("entree"), f.At("song"));
         fs::rename(f.At("song/demo.txt"), f.At("demo.txt"));
         fs::rename(f.At("song/demo.frm"), f.At("demo.frm"));
         // fs::remove deletes a folder only when it is empty and throws otherwise, so both song
         // files must have been moved out first.
         fs::remove(f.At("song"));
       },
       {}, "demo\r\n\r\n", 1,
       // No question: the wait for Enter takes the name typed.
       {std::string(kNotAWorkingFolder) + "entree/, color.ini, standard.smi, sortie/",
        "demo"},
       NotTheSongsFolder()},
      {"no color.ini", [](const WorkFolder& f) { fs::remove(f.At("color.ini")); }, {"demo"},
       "", 1, {std::string(kNotAWorkingFolder) + "color.ini"}, NotTheSongsFolder()},
      {"no standard.smi and no entree/",
       [](const WorkFolder& f) {
         fs::remove(f.At("standard.smi"));
         fs::remove_all(f.At("entree"));
       },
       {"demo"}, "", 1, {std::string(kNotAWorkingFolder) + "entree/, standard.smi"},
       NotTheSongsFolder()},
      {"entree is a file, color.ini a folder",
       [](const WorkFolder& f) {
         // The names exist but are of the wrong kind, so the message lists them with what they
         // are. The old entry has to go first, as a file and a folder cannot share a name.
         fs::remove_all(f.At("entree"));
         f.Write("entree", "");
         fs::remove(f.At("color.ini"));
         f.MakeFolder("color.ini");
       },
       {"demo"}, "", 1,
       {std::string(kNotAWorkingFolder) +
        "entree/ (c'est un fichier), color.ini (c'est un dossier)"},
       NotTheSongsFolder()},
      {"sortie is a file",
       [](const WorkFolder& f) {
         // Unlike a missing sortie/, this has a message of its own and is not in the list of
         // missing parts. The previous output goes with the folder, so the snapshot holds the file
         // "sortie" instead.
         fs::remove_all(f.At("sortie"));
         f.Write("sortie", "notes\n");
       },
       {"demo"}, "", 1, {" ** Erreur : \"sortie\" est un fichier, pas un dossier"},
       " ** dans le dossier \"{folder}\", \"sortie\" est un fichier : les fichiers produits "
       "vont dans le dossier sortie/\n"
       "    renommez ou supprimez ce fichier, puis creez le dossier sortie\n"},
      {"a frame number too large: digits, not a typo",
       [](const WorkFolder& f) { f.Write("entree/demo.frm", "50 60\r\n99999999999 70\r\n"); },
       {"demo"}, "", 106, Join({UpToTheFrameTable(), {kRate, "Runtime error 106"}}),
       " ** ligne 2 du fichier \"entree/demo.frm\" : \"99999999999\" est trop grand : le "
       "plus grand nombre permis est 2147483647\n"
       "    corrigez ce nombre : un nombre entier va de -2147483648 a 2147483647\n"},
      {"a frame number too small",
       [](const WorkFolder& f) { f.Write("entree/demo.frm", "-2147483649 60\r\n"); },
       {"demo"}, "", 106, Join({UpToTheFrameTable(), {kRate, "Runtime error 106"}}),
       " ** ligne 1 du fichier \"entree/demo.frm\" : \"-2147483649\" est trop petit : le "
       "plus petit nombre permis est -2147483648\n"
       "    corrigez ce nombre : un nombre entier va de -2147483648 a 2147483647\n"},
      {"a hexadecimal leadIn too large",
       [](const WorkFolder& f) { f.Write("color.ini", "$100000000\r\n400\r\nEnd\r\n"); },
       {"demo"}, "", 106,
       Join({UpToTheFrameTable(),
             {kRate, "  ** Le tableau de frame a ete initialise avec succes",
              "--- chargement des couleur (color.ini) ---", "Runtime error 106"}}),
       " ** ligne 1 du fichier \"color.ini\" : \"$100000000\" est trop grand : le plus "
       "grand nombre permis est $FFFFFFFF\n"
       "    corrigez ce nombre : un nombre entier va de -2147483648 a 2147483647\n"},
      {"a label at the last time there is: its end cannot follow",
       [](const WorkFolder& f) {
         // Labels are in seconds: 2147483.647 is 2147483647 ms, the largest 32-bit value. The time
         // itself fits, but an end just after it does not, so the run stops before the table is
         // reported as loaded.
         WriteLabelSong(f, "2\t2.4\tSing\n2.44\t2.8\ta\n2147483.647\t2147483.647\tsong\n");
       },
       {"demo"}, "", 207,
       Join({UpToTheFrameTable(),
             {"pas de fichier \".frm\" : les temps sont lus dans \"entree/demo.labels.txt\"",
              "Runtime error 207"}}),
       " ** un temps depasse 2147483647 ms (24 jours) : label de la ligne 3 du fichier "
       "\"entree/demo.labels.txt\"\n"
       "    ce temps, ou la fin juste apres lui, depasse le dernier temps possible "
       "(2147483.647 s) : verifiez ce label\n"},
      {"--clear-after past the last time there is",
       [](const WorkFolder& f) {
         // The last label fits: 2147400.5 s is 2147400500 ms. Adding the 86400000 ms of
         // --clear-after gives 2233800500, over 2147483647, so the error comes only during
         // generation, on a console line that already holds progress marks.
         WriteLabelSong(f, "2\t2.4\tSing\n2.44\t2.8\ta\n2147400\t2147400.5\tsong\n");
       },
       {"--clear-after", "86400000", "demo"}, "", 207,
       Join({UpToTheFrameTable(),
             {"pas de fichier \".frm\" : les temps sont lus dans \"entree/demo.labels.txt\"",
              "  ** Le tableau de frame a ete initialise avec succes",
              "--- chargement des couleur (color.ini) ---", "",
              "  ** chargement des couleur termine",
              "--- generation du fichier \"smi\" ---", "", "& =    3 : +++Runtime error 207"}}),
       " ** un temps depasse 2147483647 ms (24 jours) : --clear-after apres la fin de la "
       "derniere syllabe\n"
       "    donnez a --clear-after une valeur plus petite, ou verifiez les temps de la fin "
       "du morceau\n"},
  };
  // A caption text whose NUL byte comes after its first block is read.
  std::string longCaption = "25\r\n";
  while (longCaption.size() < 70000) longCaption += "&Sing &a &song\r\n";
  // The NUL goes on the line after those counted so far. The first line and 4375 caption lines of
  // 16 bytes make 70004 bytes and 4376 line ends, so the expected line is 4377.
  const std::int64_t nulLine = std::count(longCaption.begin(), longCaption.end(), '\n') + 1;
  // The explicit length carries the text past the NUL; built from the bare literal, the string
  // would end at "&Sing".
  longCaption += std::string("&Sing\0 &a &song\r\n", 18);
  const Lines utf16Stop = {" ** Erreur : le fichier \"entree/demo.txt\" est en UTF-16",
                           "    enregistrez-le en UTF-8"};
  const std::string utf16Errors =
      " ** le fichier \"entree/demo.txt\" est en UTF-16, que le programme ne lit pas\n"
      "    ouvrez-le dans un editeur de texte et enregistrez-le en UTF-8\n";
  // Two answers to zero bytes: a text with one in every character is reported as UTF-16, while a
  // lone one is reported as a NUL byte with its line number.
  const Mistake withNul[] = {
      {"a caption text in UTF-16 without its mark",
       [](const WorkFolder& f) {
         f.Write("entree/demo.txt", Utf16(OneLineSong().captionText, true));
       },
       {"demo"}, "", 1, Join({Dialogue(), Question("demo"), TemplateMessages(), utf16Stop}),
       utf16Errors},
      {"a label track in UTF-16BE without its mark",
       [](const WorkFolder& f) {
         WriteLabelSong(f, Utf16("2\t2.4\tSing\n2.44\t2.8\ta\n3.6\t4\tsong\n", false));
       },
       {"demo"}, "", 1,
       Join({Dialogue(), Question("demo"), TemplateMessages(),
             {" ** Erreur : le fichier \"entree/demo.labels.txt\" est en UTF-16",
              "    enregistrez-le en UTF-8"}}),
       " ** le fichier \"entree/demo.labels.txt\" est en UTF-16, que le programme ne lit "
       "pas\n"
       "    ouvrez-le dans un editeur de texte et enregistrez-le en UTF-8\n"},
      {"color.ini in UTF-16 without its mark",
       [](const WorkFolder& f) { f.Write("color.ini", Utf16(OneLineSong().colourIni, true)); },
       {"demo"}, "", 1,
       Join({UpToTheFrameTable(),
             {kRate, "  ** Le tableau de frame a ete initialise avec succes",
              "--- chargement des couleur (color.ini) ---",
              " ** Erreur : le fichier \"color.ini\" est en UTF-16",
              "    enregistrez-le en UTF-8"}}),
       " ** le fichier \"color.ini\" est en UTF-16, que le programme ne lit pas\n"
       "    ouvrez-le dans un editeur de texte et enregistrez-le en UTF-8\n"},
      {"a NUL byte in the frame list",
       [](const WorkFolder& f) {
         f.Write("entree/demo.frm", std::string("50 60\r\n61 70\n90\0 100\r\n", 21));
       },
       {"demo"}, "", 1,
       Join({Dialogue(), Question("demo"), TemplateMessages(),
             {" ** Erreur : le fichier \"entree/demo.frm\" contient un octet nul (ligne 3)"}}),
       " ** ligne 3 du fichier \"entree/demo.frm\" : un octet nul, qu'aucun texte ne "
       "contient\n"
       "    le fichier est abime ou n'est pas un texte : ouvrez-le dans un editeur de texte "
       "et enregistrez-le en UTF-8\n"},
      {"a NUL byte far into the caption text",
       [&](const WorkFolder& f) { f.Write("entree/demo.txt", longCaption); }, {"demo"}, "", 1,
       Join({Dialogue(), Question("demo"), TemplateMessages(),
             {" ** Erreur : le fichier \"entree/demo.txt\" contient un octet nul (ligne " +
              std::to_string(nulLine) + ")"}}),
       " ** ligne " + std::to_string(nulLine) +
           " du fichier \"entree/demo.txt\" : un octet nul, qu'aucun texte ne contient\n"
           "    le fichier est abime ou n'est pas un texte : ouvrez-le dans un editeur de "
           "texte et enregistrez-le en UTF-8\n"},
  };
  // Pointers let one loop run both tables without copying the cases; the arrays outlive the loop.
  std::vector<const Mistake*> all;
  for (const Mistake& c : cases) all.push_back(&c);
  for (const Mistake& c : withNul) all.push_back(&c);
  for (const Mistake* mistake : all) {
    const Mistake& c = *mistake;
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    WriteDriverFolder(folder);
    WriteDriverSong(folder, "demo");
    // An earlier result for the run to leave alone: a program that cleared or opened its output
    // before finding the mistake would change the snapshot.
    folder.Write("sortie/demo.smi", kPreviousOutput);
    c.fault(folder);
    // Taken after the fault and before the run, so the spoiled files are part of what must stay
    // the same.
    const auto before = Snapshot(folder);
    // The messages name the working folder by its path, which a replay in
    // another folder cannot give: a set-up of the child keeps the run out of
    // the Windows replay.
    const ProgramRun run = RunProgramIn(folder, c.keyboard, c.arguments, [] {});
    EXPECT_EQ(run.exitCode, c.exitCode);
    Lines console = AfterBanner(run);
    // Runs with exit code 1 end in a plain message that is compared whole; only runtime errors
    // carry a report to check and shorten.
    if (!console.empty() && c.exitCode > 1) {
      // The report's place in the program is not compared.
      std::string& last = console.back();
      // Searched for rather than expected at the start, as the report can follow progress marks on
      // the same line.
      const std::size_t at = last.find("Runtime error ");
      EXPECT_TRUE(at != std::string::npos &&
                  IsErrorReport(last.substr(at), c.exitCode));
      // Keeps "Runtime error " (14 characters) and its three-digit number, 17 in all. The
      // reference changes the console line in place, so the comparison below sees the shortened
      // one.
      if (at != std::string::npos) last.resize(at + 17);
    }
    EXPECT_EQ(console, c.console);
    std::string errors = c.errors;
    const std::size_t at = errors.find("{folder}");
    // 8 is the length of "{folder}". Only the first one is replaced, so an expected text may hold
    // it once. The canonical path has its symbolic links resolved, which matters where the
    // temporary folder is reached through one.
    if (at != std::string::npos) errors.replace(at, 8, fs::canonical(folder.path()).string());
    EXPECT_EQ(run.errors, errors);
    EXPECT_EQ(Snapshot(folder), before);
  }
}

}  // namespace
