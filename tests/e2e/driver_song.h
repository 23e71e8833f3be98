#ifndef VORNA_TESTS_E2E_DRIVER_SONG_H_
#define VORNA_TESTS_E2E_DRIVER_SONG_H_

// The one-line song (OneLineSong) as the driver and command line tests run
// it, its working folder, and what a run of it shows on the console and
// writes.

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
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

// A random song for the round trips, written into folder as song "k":
// lines of random syllables at rate, frame pairs that overlap, repeat and
// go backwards, spare pairs, a random leadIn and pause threshold. Returns
// its caption text and frame list, for the trace of a failure.
inline std::string WriteRandomSong(const WorkFolder& folder, std::mt19937& random,
                                   const std::string& rate) {
  std::string caption = rate + "\r\n";
  int marks = 0;
  const int lines = 1 + static_cast<int>(random() % 5);
  for (int l = 0; l < lines; ++l) {
    const int syllables = 1 + static_cast<int>(random() % 6);
    for (int s = 0; s < syllables; ++s) caption += "&la" + std::to_string(s) + " ";
    caption += l + 1 < lines && random() % 3 == 0 ? "|" : "\r\n";
    marks += syllables;
  }
  std::string frames;
  int frame = static_cast<int>(random() % 40);
  const int pairs = marks + static_cast<int>(random() % 3);
  for (int p = 0; p < pairs; ++p) {
    const int start = frame + static_cast<int>(random() % 5) - 2;
    frame = start + static_cast<int>(random() % 30);
    frames += std::to_string(start) + " " + std::to_string(frame) + "\r\n";
  }
  const std::string leadIn = std::to_string(random() % 2000);
  WriteSongFolder(folder,
                  {caption, frames,
                   leadIn + "\r\n" + std::to_string(random() % 700) +
                       "\r\nc1\r\nFFFFFF\r\nFF0000\r\n0000FF\r\nEnd\r\n"},
                  kTemplate);
  return caption + frames;
}

#endif  // VORNA_TESTS_E2E_DRIVER_SONG_H_
