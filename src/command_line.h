#ifndef VORNA_COMMAND_LINE_H_
#define VORNA_COMMAND_LINE_H_

// The command line:
//   vornakelthimbrule [--format LIST] [--clear-after MS] [--rate FPS] [NAME]
//   vornakelthimbrule --help | -h | --version
// Options may stand anywhere before "--", which ends them; the first of
// --help, -h, --version, an unknown option or a bad value decides. A lone
// "-" is a name. --format (-f) takes a comma-separated list of format
// names (kOutputFormats) or "all", --timing a name of kTimingSources,
// --clear-after a whole number of milliseconds from 0 to kMaxClearAfter;
// each as the next argument or after '=' (--format=ass). A later one
// replaces an earlier one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "output_format.h"
#include "textio/limits.h"
#include "timing_source.h"

enum class CommandAction { kRun, kHelp, kVersion, kRefuse };

struct CommandLine {
  CommandAction action = CommandAction::kRun;
  // kRun: the song's base name, when one was given.
  std::optional<std::string> songName;
  // kRun: the answer to the frame rate question, when one was given (a
  // number above 0, with a point or a decimal comma).
  std::optional<std::string> rate;
  // kRun: the files to write.
  OutputChoice outputs;
  // kRun: where the times come from, when --timing says.
  std::optional<TimingSource> timing;
  // kRefuse: one line naming the bad argument, without a line end.
  std::string error;
};

// The exit code after a refusal, as Unix commands have it.
constexpr int kExitBadArguments = 2;

// A day, in milliseconds.
constexpr std::int32_t kMaxClearAfter = 86400000;

// Reads argv[1] to argv[argc - 1]. A name is refused when there is a second
// one, when it is longer than kMaxSongNameLength characters (UTF-8 ones, or
// bytes in a name that is no UTF-8) or kMaxSongNameBytes bytes, when it holds a byte
// the keyboard cannot type (below 0x20, or 0x7F), or when it names a folder
// besides its caption text's (see song_name.h). --rate takes the next
// argument (or the text after "--rate="), refused when it is no frame rate.
CommandLine ParseCommandLine(int argc, const char* const argv[]);

// The text of --help, ending with a line end.
std::string_view UsageText();

// The line of --version, "vornakelthimbrule 6.1", without a line end.
std::string VersionLine();

// The line that follows a refusal, without a line end.
std::string UsageHint();

#endif  // VORNA_COMMAND_LINE_H_
