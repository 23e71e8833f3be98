#include "support/work_folder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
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

std::vector<std::string> WorkFolder::List() const {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_)) {
    std::string relative = fs::relative(entry.path(), path_).string();
    entries.push_back(entry.is_directory() ? relative + "/" : relative);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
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

SongSources TwoLineSong(int leadIn) {
  return {"25\r\n&Sing &a &song\r\n&Good&bye\r\n",
          "50 60\r\n61 70\r\n90 100\r\n110 120\r\n121 140\r\n",
          std::to_string(leadIn) +
              "\r\n500\r\nc1\r\nFFFFFF\r\nFF0000\r\n0000FF\r\nEnd\r\n"};
}

SongSources OneLineSong() {
  SongSources song = TwoLineSong(1000);
  song.captionText = "25\r\n&Sing &a &song\r\n";
  song.frameList = "50 60\r\n61 70\r\n90 100\r\n";
  return song;
}

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ProgramRun RunProgramIn(const WorkFolder& folder, std::string_view keyboard,
                        const std::vector<std::string>& arguments) {
  std::string inPath = folder.path() + "/.keyboard";
  std::string outPath = folder.path() + "/.console";
  std::string errPath = folder.path() + "/.errors";
  {
    std::ofstream in(inPath, std::ios::binary | std::ios::trunc);
    in.write(keyboard.data(), static_cast<std::streamsize>(keyboard.size()));
  }
  std::vector<char*> argv = {const_cast<char*>(VORNA_PROGRAM)};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.path().c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    close(in);
    close(out);
    close(err);
    execv(VORNA_PROGRAM, argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  ProgramRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status)
                                   : 128 + WTERMSIG(status);
  run.console = ReadWhole(outPath);
  run.errors = ReadWhole(errPath);
  // Passed on as well, so that a sanitizer's report still shows.
  std::cerr << run.errors;
  unlink(inPath.c_str());
  unlink(outPath.c_str());
  unlink(errPath.c_str());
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
