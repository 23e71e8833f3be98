#ifndef VORNA_TESTS_SUPPORT_TOOL_RUN_H_
#define VORNA_TESTS_SUPPORT_TOOL_RUN_H_

#include <string>
#include <vector>

#include "support/work_folder.h"

// Outside tools the end-to-end tests read the program's files with (FFmpeg).
// POSIX only.

// The tool's path on PATH, or empty.
std::string FindOnPath(const std::string& tool);

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the tool with inputFile as its standard input (so that it sees a
// pipe-like stream without a name and must detect the format by content);
// its output is caught in files of the folder.
ToolRun RunTool(const WorkFolder& folder, const std::string& tool,
                const std::vector<std::string>& args,
                const std::string& inputFile);

#endif  // VORNA_TESTS_SUPPORT_TOOL_RUN_H_
