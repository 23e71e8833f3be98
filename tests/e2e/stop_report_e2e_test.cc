// Every stop of the program says what to fix: the built program on a
// working folder with one fault each, its exit code, the last lines of
// standard output (which keep the bytes they always had) and the lines on
// standard error; then the explanations of the stops no working folder
// gives, in-process.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/driver_song.h"
#include "stop_report.h"
#include "support/work_folder.h"
#include "textio/error_numbers.h"

namespace {

// Runs the built program on a working folder with one fault and compares its exit code, the end of
// its console and the whole of standard error with a table row; two further tests cover a retry in
// the dialogue and call ExplainStop directly. In the table test a good song is written first, the
// row's fault then spoils it, and only then does the program run. LastLines cuts the end of the
// console to as many lines as the row expects, and the location in a runtime error is masked
// before the comparison.
std::string LastLines(const std::string& console, std::size_t count) {
  Lines lines = SplitLines(console);
  // With fewer lines than asked for, the console comes back uncut, so a failed comparison shows
  // all that was printed. The check also keeps the unsigned subtraction below from wrapping.
  if (lines.size() < count) return console;
  std::string last;
  for (std::size_t i = lines.size() - count; i < lines.size(); ++i) {
    last += lines[i] + "\n";
  }
  return last;
}

struct StopCase {
  const char* what;
  // Applied to a folder that already holds a working song, so a row states only what differs from
  // a good run.
  std::function<void(const WorkFolder&)> fault;
  std::string keyboard;
  int exitCode;
  // The number of "\n" in this text also decides how many console lines are compared: "Runtime
  // error 003 at ...\n" takes one line, a text ending in "\n\n" takes the blank last line as well.
  std::string lastConsoleLines;  // each ended by "\n" here
  // Compared from first to last byte, so an extra message on standard error fails the row too.
  std::string errors;            // standard error, whole
  // The default lets rows that answer at the keyboard leave this field out; the "ecole" row gives
  // its name here and leaves the keyboard empty.
  std::vector<std::string> arguments = {};
};

TEST(StopReportTest, EveryStopOfARunSaysWhatToFix) {
  // Its length matters as well as its text: these ten characters are laid over the ten that the
  // program printed.
  const std::string kAt = "XXXX:XXXX.";  // the report's location, not compared
  // Parentheses are needed: with braces the string would hold the two characters 60 and '7'
  // instead of sixty sevens.
  const std::string token60(60, '7');
  const StopCase cases[] = {
      {"no sortie folder",
       [](const WorkFolder& f) { std::filesystem::remove_all(f.At("sortie")); },
       "demo\r\n", 3, "Runtime error 003 at " + kAt + "\n",
       " ** le dossier \"sortie\" n'existe pas dans le dossier de travail\n"
       "    creez-le (le chemin cherche est \"sortie/demo.smi\"), ou lancez le programme "
       "dans le dossier qui le contient\n"},
      {"a letter in the frame list",
       [](const WorkFolder& f) { f.Write("entree/demo.frm", "50 60\r\n\r\n61 70\n9O 100\r\n"); },
       "demo\r\n", 106, "Runtime error 106 at " + kAt + "\n",
       " ** ligne 4 du fichier \"entree/demo.frm\" : \"9O\" n'est pas un nombre entier\n"
       "    ecrivez ce nombre en chiffres seulement (par exemple 168), sans lettre, point "
       "ni virgule\n"},
      {"a long token with a DEL byte, escaped (the reader takes 32 bytes)",
       [&](const WorkFolder& f) {
         // The token is 62 bytes long: "1", the DEL byte and sixty sevens. The message keeps 32 of
         // them, which is why thirty sevens are expected after the escaped DEL.
         f.Write("entree/demo.frm", "50 60\r\n61 70\r\n90 1\x7F" + token60 + "\r\n");
       },
       "demo\r\n", 106, "Runtime error 106 at " + kAt + "\n",
       " ** ligne 3 du fichier \"entree/demo.frm\" : \"1\\x7F" + token60.substr(0, 30) +
           "\" n'est pas un nombre entier\n"
           "    ecrivez ce nombre en chiffres seulement (par exemple 168), sans lettre, "
           "point ni virgule\n"},
      {"bytes outside UTF-8 characters escaped, an accent kept",
       [](const WorkFolder& f) {
         // C3 A9 is a complete UTF-8 character and is printed as it is. 9B is a continuation byte
         // without a lead, and E9 is a lead byte followed by a space, so both are expected as \x
         // escapes.
         f.Write("entree/demo.frm", "50 60\r\n1\xC3\xA9\x9B[2J\xE9 70\r\n");
       },
       "demo\r\n", 106, "Runtime error 106 at " + kAt + "\n",
       " ** ligne 2 du fichier \"entree/demo.frm\" : \"1\xC3\xA9\\x9B[2J\\xE9\" n'est pas un "
       "nombre entier\n"
       "    ecrivez ce nombre en chiffres seulement (par exemple 168), sans lettre, point "
       "ni virgule\n"},
      {"a word for leadIn",
       [](const WorkFolder& f) { f.Write("color.ini", "lead\r\n400\r\nEnd\r\n"); },
       "demo\r\n", 106, "Runtime error 106 at " + kAt + "\n",
       " ** ligne 1 du fichier \"color.ini\" : \"lead\" n'est pas un nombre entier\n"
       "    ecrivez ce nombre en chiffres seulement (par exemple 168), sans lettre, point "
       "ni virgule\n"},
      {"a frame list that is a folder",
       [](const WorkFolder& f) {
         // The file has to go first, since a folder cannot be made under a name that a file still
         // holds.
         std::filesystem::remove(f.At("entree/demo.frm").c_str());
         f.MakeFolder("entree/demo.frm");
       },
       "demo\r\n", 104, "Runtime error 104 at " + kAt + "\n",
       " ** le fichier \"entree/demo.frm\" n'a pas pu etre ouvert pour etre lu (erreur 5 : "
       "acces refuse)\n"
       "    verifiez que c'est un fichier, pas un dossier, et que vous avez le droit de le "
       "lire\n"},
      {"a label track with a word for a time",
       [](const WorkFolder& f) {
         // Without the frame list the timing comes from the label track; left in place, it would
         // be read instead and the bad label never met.
         std::filesystem::remove(f.At("entree/demo.frm"));
         f.Write("entree/demo.labels.txt", "2.0\t2.4\tSing\n2.44\tfin\ta\n");
       },
       "demo\r\n", 106, "Runtime error 106 at " + kAt + "\n",
       " ** ligne 2 du fichier \"entree/demo.labels.txt\" : \"fin\" : il faut un temps en "
       "secondes entre 0 et 2147483.647\n"
       "    corrigez cette ligne, ou exportez de nouveau les labels\n"},
      {"a time beyond 32 bits",
       [](const WorkFolder& f) {
         // At 0.001 frames per second one frame lasts 1000000 ms. Pair 1 ends at 2000000 ms and
         // fits, while frame 3000000 in pair 2 falls at 3000000000000 ms, far above 2147483647, so
         // the message names pair 2.
         f.Write("entree/demo.txt", "0.001\r\n&a\r\n");
         f.Write("entree/demo.frm", "1 2\r\n1 3000000\r\n");
       },
       "demo\r\n", 207, "Runtime error 207 at " + kAt + "\n",
       " ** un temps depasse 2147483647 ms (24 jours) : paire 2 du fichier "
       "\"entree/demo.frm\"\n"
       "    verifiez les numeros de frame de cette paire et la vitesse de la video\n"},
      {"no frame list",
       [](const WorkFolder& f) { std::filesystem::remove(f.At("entree/demo.frm").c_str()); },
       "demo\r\nanything\r\n", 1, "Fichier \".frm\" inexistant\nanything\n",
       " ** le fichier \"entree/demo.frm\" est introuvable\n"
       "    il faut, a cote du fichier \".txt\", la liste des frames (une paire de numeros "
       "par syllabe) ou une piste de labels \".labels.txt\"\n"},
      {"an unknown colour",
       [](const WorkFolder& f) {
         f.Write("entree/demo.txt", "25\r\n\r\n&Sing &a \xC2\xA7zz\xC2\xA7&song\r\n");
       },
       "demo\r\n\r\n", 1, "& =    3 :  ** Erreur : Couleur inconnue : zz\n\n",
       " ** la ligne 3 du fichier \"entree/demo.txt\" utilise la couleur \"zz\", que "
       "color.ini ne definit pas\n"
       "    ajoutez-la a color.ini (son nom, puis ses trois couleurs RRGGBB), ou corrigez "
       "son nom\n"},
      {"no colour c1",
       [](const WorkFolder& f) { f.Write("color.ini", "1000\r\n500\r\nEnd\r\n"); },
       "demo\r\n\r\n", 1, " ** Erreur : Couleur inconnue : c1\n\n",
       " ** color.ini ne definit pas la couleur \"c1\", la couleur de depart\n"
       "    ajoutez-la a color.ini (son nom, puis ses trois couleurs RRGGBB), ou corrigez "
       "son nom\n"},
      {"a caption line without pairs",
       [](const WorkFolder& f) { f.Write("entree/demo.txt", "25\r\n&a &b\r\n&c &d\r\n"); },
       "demo\r\n\r\n", 1,
       "    marques de syllabe : 4, entrees : 3\n"
       "    il faut une entree par marque de syllabe\n\n",
       " ** la ligne 3 du fichier \"entree/demo.txt\" n'a plus de paire : 3 paires pour 4 "
       "marques &\n"
       "    ajoutez les paires qui manquent au fichier \".frm\", ou retirez les marques & "
       "en trop\n"},
      {"a last line without syllable and no pair for it",
       [](const WorkFolder& f) { f.Write("entree/demo.txt", "25\r\n&a &b &c\r\nfin\r\n"); },
       "demo\r\n\r\n", 1,
       "    la derniere ligne n'a pas de syllabe : il faut une entree de plus\n\n",
       " ** la derniere ligne (ligne 3 du fichier \"entree/demo.txt\") n'a pas de syllabe "
       ": il faut une paire de plus\n"
       "    ajoutez au fichier \".frm\" la paire qui dit quand elle apparait, ou marquez-y "
       "une syllabe avec &\n"},
      {"a frame list in UTF-16",
       [](const WorkFolder& f) { f.Write("entree/demo.frm", std::string("\xFF\xFE" "5\0", 4)); },
       "demo\r\n\r\n", 1,
       " ** Erreur : le fichier \"entree/demo.frm\" est en UTF-16\n"
       "    enregistrez-le en UTF-8\n\n",
       " ** le fichier \"entree/demo.frm\" est en UTF-16, que le programme ne lit pas\n"
       "    ouvrez-le dans un editeur de texte et enregistrez-le en UTF-8\n"},
      {"a name on the command line without its caption text",
       [](const WorkFolder&) {}, "", 1, "   > ecole\nFichier inexistant\n",
       " ** le fichier \"entree/ecole.txt\" est introuvable\n"
       "    verifiez le nom : le programme cherche entree/NOM.txt dans le dossier ou il "
       "est lance\n",
       {"ecole"}},
      {"the keyboard input ended at the rate question",
       [](const WorkFolder& f) { f.Write("entree/demo.txt", "&Sing &a &song\r\n"); },
       "demo\r\n", 255, "   > \n^C\n",
       " ** l'entree du clavier s'est terminee avant la reponse attendue\n"
       "    donnez le nom et --rate sur la ligne de commande, ou les reponses dans "
       "l'entree\n"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row, so that a fault such as a removed sortie cannot reach the next
    // row.
    WorkFolder folder;
    WriteDriverFolder(folder);
    WriteDriverSong(folder, "demo");
    // Must stay after the two writers, which would otherwise put back what the fault removed or
    // changed.
    c.fault(folder);
    ProgramRun run = RunProgramIn(folder, c.keyboard, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    std::string last = LastLines(run.console, static_cast<std::size_t>(
                                                  std::count(c.lastConsoleLines.begin(),
                                                             c.lastConsoleLines.end(), '\n')));
    // Here the codes above 1 other than 255 end with a "Runtime error" line that carries a
    // location; 1 and 255 end with plain text, which is compared unmasked.
    if (c.exitCode > 1 && c.exitCode != 255) {
      // The report's location names a line of the program: its shape only.
      ASSERT_GE(last.size(), kAt.size() + 1);
      // The location stands just before the final "\n": in the 32 characters of the 003 line, the
      // replacement starts at 32 - 10 - 1 = 21. The size check above keeps that subtraction from
      // wrapping on a short console.
      last.replace(last.size() - kAt.size() - 1, kAt.size(), kAt);
    }
    EXPECT_EQ(last, c.lastConsoleLines);
    EXPECT_EQ(run.errors, c.errors);
    // A stopped run must leave no output file behind, whatever point it had reached.
    EXPECT_FALSE(folder.Exists("sortie/demo.smi"));
  }
}

// "Fichier inexistant" in the dialogue says on standard error which path
// was looked for, and asks again.
TEST(StopReportTest, MissingCaptionTextNamesThePath) {
  WorkFolder folder;
  WriteDriverFolder(folder);
  WriteDriverSong(folder, "demo");
  // The first name has no caption text, the second is the song just written, and the empty line
  // answers the final wait.
  ProgramRun run = RunProgramIn(folder, "ecole\r\ndemo\r\n\r\n");
  EXPECT_EQ(run.exitCode, 0);
  // The whole of standard error is this one line: a name that can be asked for again gets no
  // advice, and the run still ends with 0. The same name on the command line stops with 1.
  EXPECT_EQ(run.errors, " ** fichier cherche : \"entree/ecole.txt\"\n");
}

// Stops that no working folder of a test gives: a line or two each, in
// words.
TEST(StopReportTest, ExplanationsInWords) {
  struct Case {
    int exitCode;
    // Empty where the stop concerns no file; the explanation then has no part naming one.
    const char* file;
    std::string explanation;
  } cases[] = {
      {200, "",
       " ** division par zero : la vitesse de la video vaut 0\n"
       "    donnez une vitesse au-dessus de 0, par exemple 25 ou 29,97\n"},
      {203, "",
       " ** memoire epuisee\n"
       "    fermez d'autres programmes, ou coupez le morceau en plusieurs\n"},
      {205, "",
       " ** un temps trop grand pour le calcul en nombres reels\n"
       "    verifiez les numeros de frame, la vitesse de la video et leadIn dans "
       "color.ini\n"},
      {101, "sortie/k.smi",
       " ** ecriture impossible (fichier \"sortie/k.smi\") : le disque est plein ou la "
       "taille des fichiers est limitee\n"
       "    liberez de la place puis relancez; la sortie precedente est gardee\n"},
      {5, "sortie/k.smi",
       " ** acces refuse au fichier \"sortie/k.smi\"\n"
       "    verifiez que c'est un fichier, pas un dossier, et que vous avez le droit de "
       "le lire ou de l'ecrire\n"},
      {4, "entree/k.int",
       " ** trop de fichiers ouverts a la fois (fichier \"entree/k.int\")\n"
       "    fermez des programmes ou relevez la limite, puis relancez\n"},
      {152, "sortie/k.smi",
       " ** erreur 152 : lecteur pas pret (fichier \"sortie/k.smi\")\n"
       "    verifiez le disque ou le lecteur, puis relancez\n"},
  };
  for (const Case& c : cases) {
    // The code is enough to find the row, as no code stands twice in this table.
    SCOPED_TRACE(c.exitCode);
    ProgramStop stop;
    // Only the code and the file are set; the other fields keep what ProgramStop gives them, so
    // these texts must not depend on a line or a token.
    stop.exitCode = c.exitCode;
    stop.context.file = c.file;
    char buffer[1024];
    // ExplainStop fills the buffer and returns the length, so the string is built from that count
    // and needs no closing zero byte.
    EXPECT_EQ(std::string(buffer, ExplainStop(stop, buffer)), c.explanation);
  }
}

}  // namespace
