#include "support/work_folder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

WorkFolder::WorkFolder() {
  std::string pattern = (fs::temp_directory_path() / "vorna-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string WorkFolder::At(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void WorkFolder::Write(std::string_view relative, std::string_view bytes) const {
  fs::path target = At(relative);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

void WorkFolder::MakeFolder(std::string_view relative) const {
  fs::create_directories(At(relative));
}

std::string WorkFolder::Read(std::string_view relative) const {
  std::ifstream in(At(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + At(relative));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WorkFolder::Exists(std::string_view relative) const {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(At(relative), ignored));
}

void WorkFolder::MakeStandardFolders() const {
  MakeFolder("entree");
  MakeFolder("sortie");
}

void WriteSongFolder(const WorkFolder& folder, const SongSources& sources,
                     std::string_view templateBytes) {
  folder.MakeStandardFolders();
  folder.Write("standard.smi", templateBytes);
  folder.Write("color.ini", sources.colourIni);
  folder.Write("entree/k.txt", sources.captionText);
  folder.Write("entree/k.frm", sources.frameList);
  if (sources.intro != nullptr) folder.Write("entree/k.int", sources.intro);
}

ProgramRun RunProgramIn(const WorkFolder& folder, std::string_view keyboard) {
  std::string inPath = folder.path() + "/.keyboard";
  std::string outPath = folder.path() + "/.console";
  {
    std::ofstream in(inPath, std::ios::binary | std::ios::trunc);
    in.write(keyboard.data(), static_cast<std::streamsize>(keyboard.size()));
  }
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(folder.path().c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    close(in);
    close(out);
    execl(VORNA_PROGRAM, VORNA_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  ProgramRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status)
                                   : 128 + WTERMSIG(status);
  std::ifstream out(outPath, std::ios::binary);
  run.console.assign(std::istreambuf_iterator<char>(out), {});
  unlink(inPath.c_str());
  unlink(outPath.c_str());
  return run;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find("\r\n", begin);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(begin));
      break;
    }
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}
