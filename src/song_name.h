#ifndef VORNA_SONG_NAME_H_
#define VORNA_SONG_NAME_H_

// A song's name as people type it or as the shell gives it. The output
// always lands in sortie/ and never names an input, so a name is a plain
// file name without its extension; a name written as the path of its
// caption text ("entree/ecole.txt", "entree/ecole", "./entree/ecole.txt",
// "ecole.txt") is taken as that plain name ("ecole").

#include <string_view>

// Which file names the system takes: on Windows '\' separates folders too,
// names compare without case, and some names are devices, not files.
enum class NameRules { kPosix, kWindows };

#ifdef _WIN32
constexpr NameRules kPlatformNameRules = NameRules::kWindows;
#else
constexpr NameRules kPlatformNameRules = NameRules::kPosix;
#endif

enum class NameVerdict {
  kName,       // name holds the song's name
  kHasFolder,  // a path separator, or "..", is left after the caption
               // text's folder and extension are taken off
  kDevice,     // Windows: CON, PRN, AUX, NUL, CONIN$, CONOUT$, CLOCK$,
               // COM1-COM9, LPT1-LPT9 and COM or LPT with a superscript 1, 2
               // or 3, in any case, with or without an extension
};

struct SongName {
  NameVerdict verdict = NameVerdict::kName;
  // kName: the plain name, a part of the text given.
  std::string_view name;
};

SongName TakeSongName(std::string_view typed,
                      NameRules rules = kPlatformNameRules);

#endif  // VORNA_SONG_NAME_H_
