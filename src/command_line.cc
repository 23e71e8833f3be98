/*
 * Turns the program's arguments into one CommandLine: a run with its settings, a request for help
 * or version, or a refusal with its message. ParseCommandLine sorts the arguments into names and
 * options and hands most option values to a reader, which stores the result and returns nothing,
 * or returns a refusal that ends the parse. The frame rate and the song name are judged after the
 * loop, once all arguments have been seen. The help text takes its format list from
 * kOutputFormats, the same table that --format is checked against.
 */
#include "command_line.h"

#include <utility>
#include <vector>

#include "song_name.h"
#include "studio/studio_page.h"
#include "textio/text_bytes.h"
#include "timing/rate_text.h"
#include "version.h"

namespace {

// The argument between quotes, its control bytes as \xNN, so that the
// message stays one readable line.
std::string Quoted(std::string_view argument) {
  std::string quoted = "'";
  AppendEscapingControls(quoted, argument);
  return quoted + "'";
}

// Makes the result that every failed check returns. The message gets the program's name in front
// and no line end; the other fields keep their defaults and mean nothing for a refusal.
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

// The files of a --format list, or a refusal naming what is wrong. "all"
// is every file a run can write, the label track included, but ass-k.
// "smi, ass, ... or all", from the formats' table.
std::string FormatNames() {
  std::string names;
  for (const OutputFormatName& row : kOutputFormats) {
    names += row.name;
    names += ", ";
  }
  // The loop puts ", " after the last name too, and this cuts it off: "smi, ass, " becomes "smi,
  // ass". The table must have at least one row, or the subtraction would wrap around.
  names.resize(names.size() - 2);
  return names + " or all";
}

// Marks the chosen rows first and fills choice.formats only when the whole list is good, so a
// refusal leaves choice as it was. Returns nothing on success.
std::optional<CommandLine> ReadFormatList(std::string_view list, OutputChoice& choice) {
  const std::string names = FormatNames();
  if (list.empty()) {
    return Refusal("empty format list: give one of " + names);
  }
  bool chosen[kOutputFormatCount] = {};
  std::size_t at = 0;
  // The test is <= so that a comma at the end still yields its empty last name: "ass," has size 4,
  // at becomes 4, and the empty name is refused. For "ass", at becomes 4 with size 3 and the loop
  // ends.
  while (at <= list.size()) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string_view::npos) comma = list.size();
    std::string_view name = list.substr(at, comma - at);
    const bool all = name == "all";
    bool known = all;
    for (std::size_t f = 0; f < kOutputFormatCount; ++f) {
      // "all" marks the rows flagged inAll; a row without the flag can be named beside it in the
      // same list.
      if ((all && kOutputFormats[f].inAll) || kOutputFormats[f].name == name) {
        chosen[f] = true;
        known = true;
      }
    }
    if (name.empty()) return Refusal("empty name in the format list " + Quoted(list));
    // Asked before the unknown-name test, so that a program built without the page gives the
    // reason.
    if (name == EntryOf(OutputFormat::kHtml).name && !StudioPageBuilt()) {
      return Refusal("format 'html': this program was built without the studio page "
                     "(no clang for WebAssembly)");
    }
    if (!known) {
      return Refusal("unknown format " + Quoted(name) + ": " + names);
    }
    at = comma + 1;
  }
  // Clearing makes a later --format replace an earlier one. Refilling from the marks drops
  // duplicates and puts the files in table order, whatever order the user typed.
  choice.formats.clear();
  for (std::size_t f = 0; f < kOutputFormatCount; ++f) {
    if (chosen[f]) choice.formats.push_back(kOutputFormats[f].format);
  }
  return std::nullopt;
}

// Accepts digits only, so a sign, a blank or a decimal point is refused. milliseconds is set only
// on success, which keeps "not given" apart from a given 0.
std::optional<CommandLine> ReadMilliseconds(std::string_view option, std::string_view text,
                                            std::optional<std::int32_t>& milliseconds) {
  std::int64_t value = 0;
  // Ten digits reach at most 9999999999, which fits 64 bits, so the sum below cannot overflow.
  // Leading zeros count towards the ten.
  bool whole = !text.empty() && text.size() <= 10;
  for (char c : text) {
    if (c < '0' || c > '9') whole = false;
    if (whole) value = value * 10 + (c - '0');
  }
  // The limit is checked on the 64-bit value, before the cast to 32 bits could change it.
  if (!whole || value > kMaxOptionMilliseconds) {
    return Refusal(std::string(option) + " takes a whole number of milliseconds from 0 to " +
                   std::to_string(kMaxOptionMilliseconds) + ": " + Quoted(text));
  }
  milliseconds = static_cast<std::int32_t>(value);
  return std::nullopt;
}

// A name in characters: UTF-8 ones, or bytes in a single-byte code page
// (a name that is no UTF-8).
std::size_t NameLength(std::string_view name) {
  // An e with an acute accent counts as one character either way: as the UTF-8 bytes C3 A9, or as
  // the single byte E9, which is no valid UTF-8 by itself.
  return FirstInvalidUtf8(name) == std::string_view::npos ? CountUtf8Chars(name)
                                                          : name.size();
}

// The largest video side --resolution takes, in pixels.
constexpr std::int64_t kMaxVideoSide = 16384;

std::optional<CommandLine> ReadResolution(std::string_view text,
                                          std::optional<std::pair<int, int>>& resolution) {
  // Splits at the first x. A second one stays in the height and fails the digit test: "1280x720x2"
  // gives "1280" and "720x2" and is refused.
  const std::size_t x = text.find_first_of("xX");
  std::int64_t sides[2] = {0, 0};
  bool good = x != std::string_view::npos;
  if (good) {
    const std::string_view parts[2] = {text.substr(0, x), text.substr(x + 1)};
    for (int p = 0; p < 2; ++p) {
      // Five digits are enough for 16384 and keep the sum small. Once good is false it stays
      // false, so one bad side refuses the whole value.
      good = good && !parts[p].empty() && parts[p].size() <= 5;
      for (char c : parts[p]) {
        if (c < '0' || c > '9') good = false;
        if (good) sides[p] = sides[p] * 10 + (c - '0');
      }
      // Refuses 0 as well, since a side needs at least one pixel.
      good = good && sides[p] >= 1 && sides[p] <= kMaxVideoSide;
    }
  }
  if (!good) {
    return Refusal("--resolution takes the video's width and height in pixels, from 1 to " +
                   std::to_string(kMaxVideoSide) + ", such as 1280x720: " + Quoted(text));
  }
  resolution = std::pair{static_cast<int>(sides[0]), static_cast<int>(sides[1])};
  return std::nullopt;
}

bool Typeable(std::string_view name) {
  for (char c : name) {
    if (IsControlByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// An empty text is accepted and stored as an empty title, which differs from no --title at all.
std::optional<CommandLine> ReadTitle(std::string_view text, std::optional<std::string>& title) {
  if (!Typeable(text)) return Refusal("--title with a control character: " + Quoted(text));
  const std::size_t length =
      FirstInvalidUtf8(text) == std::string_view::npos ? CountUtf8Chars(text) : text.size();
  if (length > kMaxTitleLength) {
    return Refusal("--title longer than " + std::to_string(kMaxTitleLength) +
                   " characters: " + std::to_string(length));
  }
  title = std::string(text);
  return std::nullopt;
}

// The refusal of a --rate value, or nothing when it is a frame rate.
std::optional<CommandLine> RefusedRate(std::string_view rate) {
  Real48 value;
  // The length is tested first, so IsFrameRate is not called with a text longer than
  // kRateTokenBytes. The parsed value is dropped: the caller keeps the rate as text.
  if (rate.size() <= kRateTokenBytes && IsFrameRate(rate, value)) return std::nullopt;
  return Refusal("not a frame rate: " + Quoted(rate) +
                 " (a number above 0, such as 25, 29.97 or 29,97)");
}

// The timing source named by a --timing value, or its refusal.
std::optional<CommandLine> ReadTiming(std::string_view value,
                                      std::optional<TimingSource>& timing) {
  // Names must match exactly, upper and lower case included.
  for (const TimingSourceName& entry : kTimingSources) {
    if (value == entry.name) {
      timing = entry.source;
      return std::nullopt;
    }
  }
  return Refusal("unknown timing " + Quoted(value) + " (frm, labels or ass)");
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const argv[]) {
  // Names are only collected in the loop and judged after it, so --help or --version still wins
  // when it follows a surplus or bad name.
  std::vector<std::string_view> names;
  OutputChoice outputs;
  bool optionsEnded = false;
  // Kept as text until the loop ends, so only the last --rate is judged.
  std::optional<std::string_view> rate;
  std::optional<TimingSource> timing;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // An empty argument and a lone "-" are too short to be options and count as names. After "--"
    // everything is a name, even "--help" or a second "--".
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      names.push_back(argument);
      continue;
    }
    // An option with a value: --name=VALUE, or --name VALUE.
    std::string_view option = argument.substr(0, argument.find('='));
    if (option == "--format" || option == "-f" || option == "--clear-after" ||
        option == "--rate" || option == "--timing" || option == "--resolution" ||
        option == "--lead-in" || option == "--pause-threshold" || option == "--title") {
      std::string_view value;
      // A shorter option means that an '=' was found: "--format=ass" gives the option "--format"
      // and the value from position 9, "ass". With nothing after the '=' the value is empty, and
      // the next argument is not taken.
      if (option.size() < argument.size()) {
        value = argument.substr(option.size() + 1);
      } else if (i + 1 < argc) {
        // Takes the next argument whatever it looks like, so "--title --help" sets the title to
        // "--help". Moving i on keeps the value from being read again as a name or an option.
        value = argv[++i];
      } else {
        return Refusal("option " + Quoted(option) + " needs a value");
      }
      if (option == "--rate") {
        rate = value;
        continue;
      }
      std::optional<CommandLine> refused;
      if (option == "--clear-after") {
        refused = ReadMilliseconds(option, value, outputs.clearAfter);
      } else if (option == "--lead-in") {
        refused = ReadMilliseconds(option, value, outputs.leadIn);
      } else if (option == "--pause-threshold") {
        refused = ReadMilliseconds(option, value, outputs.pauseThreshold);
      } else if (option == "--title") {
        refused = ReadTitle(value, outputs.title);
      } else if (option == "--timing") {
        refused = ReadTiming(value, timing);
      } else if (option == "--resolution") {
        refused = ReadResolution(value, outputs.resolution);
      } else {
        // Only --format and -f are left here. An option added to the list above needs its own
        // branch, or its value would be read as a format list.
        refused = ReadFormatList(value, outputs);
      }
      if (refused) return *refused;
    } else if (argument == "--") {
      // From here on the tests use the whole argument, not the part before '=', so "--help=x" is
      // an unknown option.
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      return Action(CommandAction::kHelp);
    } else if (argument == "--version") {
      return Action(CommandAction::kVersion);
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
  if (rate) run.rate = std::string(*rate);
  run.outputs = outputs;
  run.timing = timing;
  // songName stays unset, which leaves the name to be asked for in the dialogue.
  if (names.empty()) return run;
  std::string_view name = names[0];
  // Comes before the other name checks, so a control byte is reported as such whatever else is
  // wrong with the name.
  if (!Typeable(name)) {
    return Refusal("song name with a control character: " + Quoted(name));
  }
  const SongName song = TakeSongName(name);
  if (song.verdict == NameVerdict::kHasFolder) {
    return Refusal("song name with a folder: " + Quoted(name) +
                   " (give the name of entree/NAME.txt, without folder)");
  }
  if (song.verdict == NameVerdict::kDevice) {
    return Refusal("song name that names a device: " + Quoted(name));
  }
  // The limit is the name's: a long one given as its caption text's path
  // (entree/NAME.txt) is passed on as NAME.
  if (NameLength(name) > kMaxSongNameLength || name.size() > kMaxSongNameBytes) {
    name = song.name;
  }
  if (NameLength(name) > kMaxSongNameLength) {
    return Refusal("song name longer than " + std::to_string(kMaxSongNameLength) +
                   " characters: " + Quoted(names[0]));
  }
  // The character limit does not bound the bytes: 126 characters of four bytes each pass the test
  // above with 504 bytes.
  if (name.size() > kMaxSongNameBytes) {
    return Refusal("song name too long for its file names: " + std::to_string(name.size()) +
                   " bytes, at most " + std::to_string(kMaxSongNameBytes) + ": " +
                   Quoted(names[0]));
  }
  run.songName = std::string(name);
  return run;
}

namespace {

// --help's list of formats, from their table: a name of up to three
// characters has its text beside it, a longer one on the line below.
std::string FormatList() {
  // The difference between the two indents is the width of the name column, 5, and must leave two
  // blanks after a name that shares its line with its text.
  constexpr std::string_view kNameIndent = "                  ";
  constexpr std::string_view kTextIndent = "                       ";
  std::string list;
  for (const OutputFormatName& row : kOutputFormats) {
    list += kNameIndent;
    list += row.name;
    // "smi" needs 3 + 2 = 5 columns, fits, and is padded with 2 blanks. "ass-k" needs 7 and sends
    // its text to the next line. The test also keeps the subtraction in the padding from going
    // below zero.
    if (row.name.size() + 2 <= kTextIndent.size() - kNameIndent.size()) {
      list.append(kTextIndent.size() - kNameIndent.size() - row.name.size(), ' ');
    } else {
      list += "\n";
      list += kTextIndent;
    }
    for (char c : row.help) {
      list += c;
      // A help text may have several lines; each further one is indented to the text column.
      if (c == '\n') list += kTextIndent;
    }
    list += "\n";
  }
  return list;
}

std::string MakeUsageText() {
  // The number 126 is typed out in the text below, so a changed limit stops the build until the
  // help is changed too.
  static_assert(kMaxSongNameLength == 126, "the help names the longest song name");
  // Raw strings keep their line breaks and blanks as typed. FormatList ends with a line end, so
  // the part after it must start with its own indent.
  return R"(Usage: vornakelthimbrule [--format LIST] [--clear-after MS] [--rate FPS]
                         [--lead-in MS] [--pause-threshold MS] [--title TEXT]
                         [--timing frm|labels|ass] [--resolution WxH] [NAME]
       vornakelthimbrule --help | --version

Writes the karaoke caption file sortie/NAME.smi (SAMI), and on request the
same karaoke as ASS, SubRip or WebVTT, from a caption text
whose syllables are marked with '&', its list of frame numbers and a colour
file, all found in the current folder:

  color.ini          timing settings and named colours
  standard.smi       the head of every output file
  entree/NAME.txt    the caption text
  entree/NAME.frm    the frame list, one pair of frame numbers per syllable
  entree/NAME.labels.txt
                     read in place of a missing frame list: an Audacity
                     label track, one label per syllable, times in seconds
  entree/NAME.ass    read when neither exists: Aegisub's karaoke timing,
                     one \k tag per syllable
  entree/NAME.int    optional: mark-up inserted at intro points
  sortie/            where NAME.smi (and .ass, .srt, .vtt, .k.ass,
                     .labels.txt, .html) is written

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
  --timing frm|labels|ass
                read the times from entree/NAME.frm, .labels.txt or .ass
                only; without it, the first of them that exists (with
                --format html the console says when another exists too)
  -f, --format LIST
                the files to write, a comma-separated list of
)" + FormatList() + R"(                or all of them but ass-k and html; the caption files show
                the same screens at the same times, and all are put in
                place together once every one is complete: a hidden journal
                in sortie/ (.NAME.journal) names them until they all are,
                and a run cut short then (a kill, a crash, a power cut) is
                repaired by the next run, which puts back all the old files
                or all the new ones and says which
  --clear-after MS
                clear the display MS milliseconds (0 to 86400000) after the
                last syllable ends, in every file; without it the last
                screen stays until the video ends (for a song with an outro)
  --lead-in MS  show each line MS milliseconds (0 to 86400000) before its
                first syllable, for this run in place of color.ini's first
                number; a line is previewed while the one before it is sung
                only when the silence between them is at most MS
  --pause-threshold MS
                show a line sung up to a syllable at the syllable's end when
                more than MS milliseconds (0 to 86400000) of silence follow,
                in place of color.ini's second number
  --title TEXT  the song's title in the SAMI head and the ASS script, in
                place of the <TITLE> of standard.smi
  --resolution WxH
                the video's size in pixels (1280x720), that the ASS files
                (ass, ass-k) are laid out for; without it they say 640x480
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

}  // namespace

std::string_view UsageText() {
  // Built once, at the first call, and kept until the program ends, so the returned view does not
  // dangle.
  static const std::string text = MakeUsageText();
  return text;
}

std::string VersionLine() {
  return std::string(kProgramName) + " " + std::string(kProgramVersion);
}

std::string UsageHint() {
  return "Try '" + std::string(kProgramName) + " --help' for more information.";
}
