/*
 * Finds an outside program on PATH and runs it in a child process, with its input read from a file
 * and its two outputs caught in files that are read back once it has ended.
 */
#include "support/tool_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string FindOnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    std::size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    // An empty PATH entry, as in "/bin::/usr/bin", stands for the current folder.
    std::string folder(entry.empty() ? std::string_view(".") : entry);
    std::string candidate = folder;
    candidate += '/';
    candidate += tool;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return "";
    rest.remove_prefix(colon + 1);
  }
}

ToolRun RunTool(const WorkFolder& folder, const std::string& tool,
                const std::vector<std::string>& args,
                const std::string& inputFile) {
  std::string outPath = folder.At(".tool-out");
  std::string errPath = folder.At(".tool-err");
  // argv points into tool and args without copying them; both outlive the exec in the child.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  // A failed fork returns the default ToolRun, whose exit code is -1.
  if (child < 0) return {};
  if (child == 0) {
    int in = open(inputFile.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit ends the child without running the exit handlers and stream flushes it inherited from
    // the test process. 126 means the files could not be opened, 127 that the exec failed.
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  ToolRun run;
  // A tool ended by signal 11 gives 128 + 11 = 139.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadWhole(outPath);
  run.err = ReadWhole(errPath);
  return run;
}

