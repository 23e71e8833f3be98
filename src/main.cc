#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "command_line.h"
#include "program.h"
#include "textio/console.h"

namespace {

// Help, version and refusals go to the standard streams as they are; a
// stream that cannot take them is no error of the program.
void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

int main(int argc, char* argv[]) {
  OpenClosedStandardStreams();
  // Answered before the console is bound: no screen clear, no dialogue and
  // no file touched.
  const CommandLine command = ParseCommandLine(argc, argv);
  switch (command.action) {
    case CommandAction::kHelp:
      Print(stdout, UsageText());
      return 0;
    case CommandAction::kVersion:
      Print(stdout, VersionLine() + "\n");
      return 0;
    case CommandAction::kRefuse:
      Print(stderr, command.error + "\n" + UsageHint() + "\n");
      return kExitBadArguments;
    case CommandAction::kRun:
      break;
  }
  ConsoleSession console(STDIN_FILENO, STDOUT_FILENO);
  RunOptions options;
  if (command.songName) options.songName = *command.songName;
  if (command.rate) options.rate = *command.rate;
  options.outputs = command.outputs;
  options.timing = command.timing;
  return RunProgram(options);
}
