#include "command_line.h"

#include <vector>

#include "song_name.h"
#include "timing/rate_text.h"
#include "version.h"

namespace {

bool IsControlByte(unsigned char b) { return b < 0x20 || b == 0x7F; }

// The argument between quotes, its control bytes as \xNN, so that the
// message stays one readable line.
std::string Quoted(std::string_view argument) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "'";
  for (char c : argument) {
    unsigned char b = static_cast<unsigned char>(c);
    if (IsControlByte(b)) {
      quoted += "\\x";
      quoted += kHex[b >> 4];
      quoted += kHex[b & 0xF];
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

CommandLine Refusal(const std::string& message) {
  CommandLine refused;
  refused.action = CommandAction::kRefuse;
  refused.error = std::string(kProgramName) + ": " + message;
  return refused;
}

CommandLine Action(CommandAction action) {
  CommandLine line;
  line.action = action;
  return line;
}

bool Typeable(std::string_view name) {
  for (char c : name) {
    if (IsControlByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

// The refusal of a --rate value, or nothing when it is a frame rate.
std::optional<CommandLine> RefusedRate(std::string_view rate) {
  Real48 value;
  if (rate.size() <= kRateTokenBytes && IsFrameRate(rate, value)) return std::nullopt;
  return Refusal("not a frame rate: " + Quoted(rate) +
                 " (a number above 0, such as 25, 29.97 or 29,97)");
}

// The refusal of a name that names more than a song, or nothing.
std::optional<CommandLine> RefusedName(std::string_view name) {
  switch (TakeSongName(name).verdict) {
    case NameVerdict::kName:
      return std::nullopt;
    case NameVerdict::kHasFolder:
      return Refusal("song name with a folder: " + Quoted(name) +
                     " (give the name of entree/NAME.txt, without folder)");
    case NameVerdict::kDevice:
      return Refusal("song name that names a device: " + Quoted(name));
  }
  return std::nullopt;
}

CommandLine ParseCommandLine(int argc, const char* const argv[]) {
  std::vector<std::string_view> names;
  bool optionsEnded = false;
  bool labelTrack = false;
  std::optional<std::string_view> rate;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      names.push_back(argument);
    } else if (argument == "--rate") {
      if (i + 1 == argc) return Refusal("option '--rate' needs a frame rate");
      rate = argv[++i];
    } else if (argument.starts_with("--rate=")) {
      rate = argument.substr(7);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      return Action(CommandAction::kHelp);
    } else if (argument == "--version") {
      return Action(CommandAction::kVersion);
    } else if (argument == "--labels") {
      labelTrack = true;
    } else {
      return Refusal("unknown option " + Quoted(argument));
    }
  }
  if (names.size() > 1) {
    return Refusal("extra argument " + Quoted(names[1]) + ": one song name at most");
  }
  if (rate) {
    if (std::optional<CommandLine> refused = RefusedRate(*rate)) return *refused;
  }
  CommandLine run;
  run.labelTrack = labelTrack;
  if (rate) run.rate = std::string(*rate);
  if (names.empty()) return run;
  if (names[0].size() > kMaxSongNameLength) {
    return Refusal("song name longer than " + std::to_string(kMaxSongNameLength) +
                   " characters: " + Quoted(names[0]));
  }
  if (!Typeable(names[0])) {
    return Refusal("song name with a control character: " + Quoted(names[0]));
  }
  if (std::optional<CommandLine> refused = RefusedName(names[0])) return *refused;
  run.songName = std::string(names[0]);
  return run;
}

std::string_view UsageText() {
  return R"(Usage: vornakelthimbrule [--labels] [--rate FPS] [NAME]
       vornakelthimbrule --help | --version

Writes the karaoke caption file sortie/NAME.smi (SAMI) from a caption text
whose syllables are marked with '&', its list of frame numbers and a colour
file, all found in the current folder:

  color.ini          timing settings and named colours
  standard.smi       the head of every output file
  entree/NAME.txt    the caption text
  entree/NAME.frm    the frame list, one pair of frame numbers per syllable
  entree/NAME.labels.txt
                     read in place of a missing frame list: an Audacity
                     label track, one label per syllable, times in seconds
  entree/NAME.int    optional: mark-up inserted at intro points
  sortie/            where NAME.smi is written

The program talks in French on the console. Its first question asks for
NAME, the base name of the song's files without extension; a NAME given
here answers it, and the program then never waits for Enter: it suits a
shell or a script. Without NAME the dialogue asks for it again when
entree/NAME.txt does not exist, and waits for Enter at the end. The frame
rate is asked for when the caption text gives none; --rate answers that.

Arguments:
  NAME          the song's base name, at most 126 characters; its caption
                text's path (entree/NAME.txt) will do; put -- before a name
                that starts with '-'
  --rate FPS    the video's frame rate when the caption text gives none
                (25, 29.97 or 29,97)
  --labels      also write sortie/NAME.labels.txt, the song's timing as a
                label track for Audacity (File > Import > Labels)
  -h, --help    show this text and exit
  --version     show the program's version and exit

Exit status:
  0     the output is complete
  1     a handled stop, said on standard error: no caption text for NAME,
        no frame list, an unknown colour, a frame list that does not fit
        the caption text, ...
  2     bad arguments
  255   Ctrl-C, or the keyboard input ended
  other the error report "Runtime error NNN at XXXX:XXXX." on standard
        output, then what to fix on standard error; NNN is the exit code (2
        file not found, 3 folder not found, 5 access refused, 101 disk full,
        106 bad number, ...)

Every file, mark and error number is described in the manual page:
  man vornakelthimbrule
)";
}

std::string VersionLine() {
  return std::string(kProgramName) + " " + std::string(kProgramVersion);
}

std::string UsageHint() {
  return "Try '" + std::string(kProgramName) + " --help' for more information.";
}
