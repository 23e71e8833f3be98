#ifndef VORNA_TESTS_E2E_DRIVER_SONG_H_
#define VORNA_TESTS_E2E_DRIVER_SONG_H_

// The one-line song (OneLineSong) as the driver and command line tests run
// it, its working folder, and what a run of it shows on the console and
// writes.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/work_folder.h"

using Lines = std::vector<std::string>;

inline constexpr char kTemplate[] = "<SAMI>\r\n<BODY>\r\n";

inline Lines Banner() {
  return {"",
          "    ####################### ",
          "    #                     # ",
          "    #  Vornakelthimbrule  # ",
          "    #                     # ",
          "    #     -  V. 6.1 -     # ",
          "    #                     # ",
          "    ####################### ",
          "",
          "",
          "",
          "   ** Presented By Quorel ^_^ ",
          "   ======================     ",
          ""};
}

// The dialogue up to the input marker, which stands on the same screen line
// as the echo of the name typed.
inline Lines Dialogue() {
  return {"", "", "Les fichiers sources doivent etre dans le dossier \"entree\"",
          "les fichiers frm et txt doivent avoir le meme nom."};
}
inline Lines Question(const std::string& typed) {
  return {"", "saisir le nom du fichier source (sans extantion) : ", "",
          "   > " + typed};
}
inline Lines TemplateMessages() {
  return {"", "--- ecriture de la base du fichier \"smi\" --- ", "",
          "  ** base du fichier \"smi\" ecrite"};
}

inline Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The console from the start of the dialogue on.
inline Lines AfterBanner(const ProgramRun& run) {
  Lines lines = SplitLines(run.console);
  Lines banner = Banner();
  EXPECT_GE(lines.size(), banner.size());
  if (lines.size() < banner.size()) return {};
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + banner.size()), banner);
  return Lines(lines.begin() + banner.size(), lines.end());
}

// The working folder without a song: entree/, sortie/, the template and the
// colours.
inline void WriteDriverFolder(const WorkFolder& folder) {
  folder.MakeStandardFolders();
  folder.Write("standard.smi", kTemplate);
  folder.Write("color.ini", OneLineSong().colourIni);
}

// The one-line song named name: the rate in its first line, one caption
// line.
inline void WriteDriverSong(const WorkFolder& folder, const std::string& name) {
  folder.Write("entree/" + name + ".txt", OneLineSong().captionText);
  folder.Write("entree/" + name + ".frm", OneLineSong().frameList);
}

// The console of a complete run after the echo of the accepted name.
inline Lines CompleteRunRest() {
  return Join({TemplateMessages(),
               {"", "--- initialisation du tableau de frame ---", "",
                "nombre de frame par seconde de la video :  2.5000000000E+01",
                "  ** Le tableau de frame a ete initialise avec succes",
                "--- chargement des couleur (color.ini) ---", "",
                "  ** chargement des couleur termine",
                "--- generation du fichier \"smi\" ---", "", "& =    3 : +++",
                "  ** Fichier \"smi\" genere", ""}});
}

// What the song writes after the template.
inline constexpr char kSongBlocks[] =
    "<SYNC Start=1000MS><P Class=KRCC><font color=#FFFFFF>Sing a song</font>\r\n"
    "<br>\\n \r\n\r\n"
    "<SYNC Start=2000MS><P Class=KRCC><font color=#0000FF></font>"
    "<font color=#FF0000>Sing </font><font color=#FFFFFF>a song</font>\r\n"
    "<br>\\n \r\n\r\n"
    "<SYNC Start=2440MS><P Class=KRCC><font color=#0000FF>Sing </font>"
    "<font color=#FF0000>a </font><font color=#FFFFFF>song</font>\r\n"
    "<br>\\n \r\n\r\n"
    "<SYNC Start=2800MS><P Class=KRCC><font color=#0000FF>Sing a </font>"
    "<font color=#FFFFFF>song</font>\r\n"
    "<br>\\n \r\n\r\n"
    "<SYNC Start=3600MS><P Class=KRCC><font color=#0000FF>Sing a </font>"
    "<font color=#FF0000>song</font><font color=#FFFFFF></font>\r\n"
    "<br>\\n \r\n\r\n"
    "<SYNC Start=4000MS><P Class=KRCC><font color=#0000FF>Sing a song</font>"
    "<font color=#FFFFFF></font>\r\n"
    "<br>\\n \r\n\r\n"
    "\r\n</body></sami>\r\n";

#endif  // VORNA_TESTS_E2E_DRIVER_SONG_H_
