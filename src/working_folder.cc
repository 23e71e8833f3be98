/*
 * Checks relative paths against the current directory and raises a stop when parts are missing or
 * of the wrong kind. Each mismatch becomes words in one comma-separated list, and whether that
 * list is empty decides which stop is raised.
 */
#include "working_folder.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "stops/handled_stop.h"

namespace {

namespace fs = std::filesystem;

enum class PartKind { kMissing, kFile, kFolder };

// Links followed: a link to the song's folder is that folder.
PartKind KindOf(const char* path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A path whose status can't be read counts as missing, as does a dangling link.
  if (error || !fs::exists(status)) return PartKind::kMissing;
  return fs::is_directory(status) ? PartKind::kFolder : PartKind::kFile;
}

void AddPart(std::string& list, std::string_view part) {
  if (!list.empty()) list += ", ";
  list += part;
}

// The part in words when it is not of the kind wanted.
void CheckPart(std::string& list, const char* path, PartKind wanted) {
  const PartKind kind = KindOf(path);
  if (kind == wanted) return;
  // A file named entree gives "entree/ (c'est un fichier)"; an absent one gives just "entree/".
  std::string part = path;
  if (wanted == PartKind::kFolder) part += '/';
  if (kind == PartKind::kFile) part += " (c'est un fichier)";
  if (kind == PartKind::kFolder) part += " (c'est un dossier)";
  AddPart(list, part);
}

}  // namespace

std::string MissingWorkingFolderParts() {
  std::string missing;
  CheckPart(missing, "entree", PartKind::kFolder);
  CheckPart(missing, "color.ini", PartKind::kFile);
  CheckPart(missing, "standard.smi", PartKind::kFile);
  // An absent sortie alone is no reason to stop, so it is listed only beside another bad part.
  if (!missing.empty()) CheckPart(missing, "sortie", PartKind::kFolder);
  return missing;
}

bool OutputFolderIsAFile() { return KindOf("sortie") == PartKind::kFile; }

std::string WorkingFolderPath() {
  std::error_code error;
  const fs::path path = fs::current_path(error);
  return error ? std::string() : path.string();
}

void StopIfNoWorkingFolder() {
  const std::string missing = MissingWorkingFolderParts();
  if (missing.empty() && !OutputFolderIsAFile()) return;
  StopContext context;
  context.file = WorkingFolderPath();
  context.other = missing;
  // An empty list here means sortie is a file, the one other way past the return above.
  HandledStop(missing.empty() ? StopKind::kOutputFolderIsAFile : StopKind::kNotAWorkingFolder,
              context);
}
