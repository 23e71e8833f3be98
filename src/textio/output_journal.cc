/*
 * Writes, applies, finishes and undoes the journal of one set of files, and repairs what an
 * earlier run left in a folder. A commit goes through WriteJournalIntent, BeginJournal,
 * ApplyJournal and FinishJournal in that order, with UndoJournal as the way back; the journal's
 * file name tells the stage. Recovery goes from the names in a folder to their sets, then to each
 * stage, where the text is checked before a file it lists is touched. Progress is read from which
 * new files and backups exist, so the order of renames and removals matters throughout.
 */
#include "textio/output_journal.h"

#include <cstdio>

#include "textio/error_numbers.h"

namespace {

constexpr std::string_view kHeader = "vornakelthimbrule journal 1";
constexpr std::string_view kJournalEnding = ".journal";
// The three stages of a journal, as the endings of its name.
constexpr std::string_view kBegun = "";
constexpr std::string_view kIntent = ".new";
constexpr std::string_view kUndoing = ".undo";
// A journal is a few lines; anything longer is no journal of this program.
constexpr std::size_t kMaxJournalBytes = 1 << 14;
constexpr int kMaxSetAsideNumber = 99;

// FNV-1a, 64 bits: enough to tell a damaged or cut journal from a whole one.
std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string ChecksumLine(std::string_view before) {
  char line[32];
  std::snprintf(line, sizeof line, "sum %016llx\n",
                static_cast<unsigned long long>(Checksum(before)));
  return line;
}

bool IsSymbol(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A name that stays inside the folder: no separator, no control byte, and
// on Windows none of the characters that open a stream or a device.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/') return false;
#ifdef _WIN32
    if (c == '\\' || c == ':') return false;
#endif
  }
  return true;
}

bool IsSetFile(std::string_view name, std::string_view set,
               std::span<const std::string_view> extensions) {
  if (name.size() <= set.size() + 1 || name.substr(0, set.size()) != set ||
      name[set.size()] != '.') {
    return false;
  }
  if (extensions.empty()) return true;
  for (std::string_view extension : extensions) {
    if (name.substr(set.size()) == extension) return true;
  }
  return false;
}

// "file XXXXXX 0|1 name" into entry.
bool ReadEntryLine(std::string_view line, JournalEntry& entry) {
  constexpr std::string_view kStart = "file ";
  // Ten more bytes are the shortest rest: six symbols, a space, the flag, a space and one byte of
  // name. The fixed indexes below rely on this test.
  if (line.size() < kStart.size() + 10 || line.substr(0, kStart.size()) != kStart) return false;
  line.remove_prefix(kStart.size());
  for (int i = 0; i < 6; ++i) {
    if (!IsSymbol(line[i])) return false;
  }
  if (line[6] != ' ' || (line[7] != '0' && line[7] != '1') || line[8] != ' ') return false;
  entry.symbols = std::string(line.substr(0, 6));
  entry.hadOld = line[7] == '1';
  entry.name = std::string(line.substr(9));
  return IsPlainName(entry.name);
}

std::string JournalPath(std::string_view folder, std::string_view set,
                        std::string_view stage) {
  std::string path(folder);
  path += "/.";
  path += set;
  path += kJournalEnding;
  path += stage;
  return path;
}

bool Exists(const std::string& path) { return NativeEntryAt(path.c_str()) != NativeEntry::kNone; }

unsigned Rename(const std::string& from, const std::string& to) {
  return RenameNativeEntry(from.c_str(), to.c_str());
}

unsigned Remove(const std::string& path) { return RemoveNativeEntry(path.c_str()); }

// The whole file at path, when it is a plain file of at most
// kMaxJournalBytes.
bool ReadSmallFile(const std::string& path, std::string& bytes) {
  if (NativeEntryAt(path.c_str()) != NativeEntry::kFile) return false;
  NativeFile file;
  if (OpenNativeFile(path.c_str(), NativeOpenMode::kRead, file) != 0) return false;
  // Room for one byte over the limit: a file of 16384 bytes passes, and a longer one is refused as
  // soon as the total goes past that.
  char block[kMaxJournalBytes + 1];
  std::size_t got = 0;
  bool whole = true;
  do {
    if (ReadNativeFile(file, block, sizeof block, got) != 0) whole = false;
    bytes.append(block, got);
    if (bytes.size() > kMaxJournalBytes) whole = false;
  } while (whole && got > 0);
  CloseNativeFile(file);
  return whole;
}

// Renames the journal at path out of the way of every later run:
// path + ".illisible", or with a number when that is taken.
JournalRecovery SetAside(const std::string& path, JournalRecovery recovery) {
  // Tries .illisible, then .illisible2 to .illisible99. SetOfJournalName knows none of these
  // endings, which is what keeps later runs away from the file. With all of them taken, the
  // journal stays where it is and the repair is reported as failed.
  for (int number = 1; number <= kMaxSetAsideNumber; ++number) {
    std::string aside = path + ".illisible";
    if (number > 1) aside += std::to_string(number);
    if (Exists(aside)) continue;
    recovery.error = Rename(path, aside);
    recovery.repair = recovery.error == 0 ? JournalRepair::kSetAside : JournalRepair::kFailed;
    recovery.setAsidePath = aside;
    return recovery;
  }
  recovery.repair = JournalRepair::kFailed;
  recovery.error = kErrorAccessDenied;
  return recovery;
}

// Repairs the journal of set at stage, if there is one.
void RecoverStage(std::string_view folder, std::string_view set, std::string_view stage,
                  std::span<const std::string_view> extensions, NativeFolderLock& lock,
                  std::vector<JournalRecovery>& recoveries) {
  const std::string path = JournalPath(folder, set, stage);
  if (!Exists(path)) return;
  JournalRecovery recovery;
  recovery.set = std::string(set);
  recovery.journalPath = path;
  std::string bytes;
  Journal journal;
  if (!ReadSmallFile(path, bytes) || !ReadJournalText(bytes, set, extensions, journal)) {
    // An intent that was cut while written was never acted on.
    if (stage == kIntent && NativeEntryAt(path.c_str()) == NativeEntry::kFile) {
      Remove(path);
      return;
    }
    recoveries.push_back(SetAside(path, recovery));
    return;
  }
  // ReadJournalText accepts no journal without an entry, so back() exists. Only the begun stage
  // can be decided: with demo.smi and demo.ass in that order, a missing new file of demo.ass means
  // that its rename was done, and one still there means that the old files have to come back.
  const bool decided = stage == kBegun && !Exists(NewPathOf(folder, journal.entries.back()));
  recovery.repair = decided ? JournalRepair::kFinished : JournalRepair::kUndone;
  recovery.error = decided ? FinishJournal(folder, journal) : UndoJournal(folder, journal, lock);
  if (recovery.error != 0) recovery.repair = JournalRepair::kFailed;
  recoveries.push_back(recovery);
}

// Every stage of set's journal: an undo first (a run that met one went no
// further), then a begun one, then an intent.
void RecoverSet(std::string_view folder, std::string_view set,
                std::span<const std::string_view> extensions, NativeFolderLock& lock,
                std::vector<JournalRecovery>& recoveries) {
  for (std::string_view stage : {kUndoing, kBegun, kIntent}) {
    RecoverStage(folder, set, stage, extensions, lock, recoveries);
  }
}

// The set whose journal (at any stage) is name, or empty.
std::string_view SetOfJournalName(std::string_view name) {
  // For ".demo.journal.new" the intent stage fits: the ending takes 12 of the 17 bytes, and the 4
  // after the first dot are the set, demo. The result points into name.
  for (std::string_view stage : {kBegun, kIntent, kUndoing}) {
    const std::size_t ending = kJournalEnding.size() + stage.size();
    if (name.size() <= ending + 1 || name[0] != '.') continue;
    if (name.substr(name.size() - stage.size()) != stage) continue;
    if (name.substr(name.size() - ending, kJournalEnding.size()) != kJournalEnding) continue;
    return name.substr(1, name.size() - ending - 1);
  }
  return {};
}

}  // namespace

std::string JournalText(const Journal& journal) {
  std::string text(kHeader);
  text += "\nset ";
  text += journal.set;
  text += '\n';
  for (const JournalEntry& entry : journal.entries) {
    text += "file ";
    text += entry.symbols;
    text += entry.hadOld ? " 1 " : " 0 ";
    text += entry.name;
    text += '\n';
  }
  text += ChecksumLine(text);
  return text;
}

// The checks go from the outside in: line ends, line count, header and set, checksum, then the
// entries. On false, journal may hold the entries read so far and must not be used.
bool ReadJournalText(std::string_view text, std::string_view set,
                     std::span<const std::string_view> extensions, Journal& journal) {
  journal = Journal{};
  if (!IsPlainName(set)) return false;
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return false;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // The header, the set and the sum take three lines, so four mean at least one entry, which
  // RecoverStage needs.
  if (lines.size() < 4 || lines.size() > 3 + kMaxNativeTemporaries) return false;
  if (lines[0] != kHeader || lines[1] != "set " + std::string(set)) return false;
  const std::size_t sumStart = static_cast<std::size_t>(lines.back().data() - text.data());
  if (std::string(lines.back()) + '\n' != ChecksumLine(text.substr(0, sumStart))) return false;
  journal.set = std::string(set);
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    JournalEntry entry;
    if (!ReadEntryLine(lines[i], entry) || !IsSetFile(entry.name, set, extensions)) return false;
    for (const JournalEntry& before : journal.entries) {
      // Two entries of one name would move the same file twice, and the second could take the
      // first one's new file for the old one.
      if (before.name == entry.name) return false;
    }
    journal.entries.push_back(entry);
  }
  return true;
}

std::string FinalPathOf(std::string_view folder, const JournalEntry& entry) {
  return std::string(folder) + "/" + entry.name;
}

// For demo.smi with the symbols a1B2c3 the new file is ".demo.smi.a1B2c3" and the backup
// ".demo.smi.a1B2c3~". Both follow from the journal alone, so a later run finds them again.
std::string NewPathOf(std::string_view folder, const JournalEntry& entry) {
  return std::string(folder) + "/." + entry.name + "." + entry.symbols;
}

std::string BackupPathOf(std::string_view folder, const JournalEntry& entry) {
  return NewPathOf(folder, entry) + "~";
}

unsigned WriteJournalIntent(std::string_view folder, const Journal& journal) {
  const std::string path = JournalPath(folder, journal.set, kIntent);
  const std::string text = JournalText(journal);
  NativeFile file;
  unsigned error = OpenNativeFile(path.c_str(), NativeOpenMode::kCreate, file);
  if (error != 0) return error;
  error = WriteNativeFile(file, text.data(), text.size());
  // The bytes have to be on the disk before BeginJournal renames the file; otherwise a power cut
  // could leave a begun journal without its text.
  if (error == 0) error = SyncNativeFile(file);
  if (unsigned closeError = CloseNativeFile(file); error == 0) error = closeError;
  if (error != 0) Remove(path);
  return error;
}

// The rename may be done when the folder's sync fails, so an error does not mean that the
// transaction has not begun; UndoJournal looks for either name.
unsigned BeginJournal(std::string_view folder, const Journal& journal,
                      NativeFolderLock& lock) {
  unsigned error = Rename(JournalPath(folder, journal.set, kIntent),
                          JournalPath(folder, journal.set, kBegun));
  return error != 0 ? error : SyncNativeFolder(lock);
}

// Stops at the first error and leaves the files as they then are: putting them back is
// UndoJournal's work. On success failedEntry holds the last index, so it means something only with
// an error.
unsigned ApplyJournal(std::string_view folder, const Journal& journal,
                      std::size_t& failedEntry) {
  for (std::size_t i = 0; i < journal.entries.size(); ++i) {
    failedEntry = i;
    const JournalEntry& entry = journal.entries[i];
    const std::string finalPath = FinalPathOf(folder, entry);
    const bool last = i + 1 == journal.entries.size();
    if (entry.hadOld && !last) {
      if (NativeEntryAt(finalPath.c_str()) == NativeEntry::kFolder) return kErrorAccessDenied;
      // Between this rename and the next one nothing stands at the final name; the backup is what
      // UndoJournal puts back after a cut there.
      if (unsigned error = Rename(finalPath, BackupPathOf(folder, entry)); error != 0) {
        return error;
      }
    }
    if (unsigned error = Rename(NewPathOf(folder, entry), finalPath); error != 0) return error;
  }
  return 0;
}

unsigned FinishJournal(std::string_view folder, const Journal& journal) {
  // The last file has no backup: its new file replaced it in one step.
  for (std::size_t i = 0; i + 1 < journal.entries.size(); ++i) {
    const JournalEntry& entry = journal.entries[i];
    if (!entry.hadOld) continue;
    if (unsigned error = Remove(BackupPathOf(folder, entry)); error != 0) return error;
  }
  // Removed last: while a backup is left, the journal must be there to name it, and a run that was
  // cut is then finished by the next.
  return Remove(JournalPath(folder, journal.set, kBegun));
}

unsigned UndoJournal(std::string_view folder, const Journal& journal,
                     NativeFolderLock& lock) {
  // From here on every run undoes it, whatever the files show. An undo
  // already under way is the journal itself: nothing else is renamed.
  const std::string undoPath = JournalPath(folder, journal.set, kUndoing);
  const std::string begunPath = JournalPath(folder, journal.set, kBegun);
  const std::string intentPath = JournalPath(folder, journal.set, kIntent);
  // Under its begun name, a journal whose last new file is gone would be taken by RecoverStage as
  // decided, and finished. The new name and its sync therefore come before the first change to the
  // files below.
  if (!Exists(undoPath) && (Exists(begunPath) || Exists(intentPath))) {
    unsigned error = Rename(Exists(begunPath) ? begunPath : intentPath, undoPath);
    if (error == 0) error = SyncNativeFolder(lock);
    if (error != 0) return error;
  }
  // An entry without its new file was put in place (or never named, when
  // nothing stands there either).
  for (const JournalEntry& entry : journal.entries) {
    const std::string finalPath = FinalPathOf(folder, entry);
    unsigned error = 0;
    if (entry.hadOld) {
      const std::string backup = BackupPathOf(folder, entry);
      if (Exists(backup)) error = Rename(backup, finalPath);
    } else if (!Exists(NewPathOf(folder, entry))) {
      error = Remove(finalPath);
    }
    if (error != 0) return error;
  }
  // The loop above takes a missing new file as the sign that it was moved into place, so the new
  // files are removed only here, once every final name is settled.
  for (const JournalEntry& entry : journal.entries) {
    if (unsigned error = Remove(NewPathOf(folder, entry)); error != 0) return error;
  }
  // An error above returns with the undo journal still there, so the next run takes the same steps
  // again.
  return Remove(undoPath);
}

FolderLock::FolderLock(std::string_view folder) {
  error_ = LockNativeFolder(std::string(folder).c_str(), lock_);
}

FolderLock::~FolderLock() { UnlockNativeFolder(lock_); }

std::vector<JournalRecovery> RecoverJournals(
    std::string_view folder, std::span<const std::string_view> extensions) {
  std::vector<JournalRecovery> recoveries;
  const std::string folderPath(folder);
  std::vector<std::string> names;
  if (!ListNativeFolder(folderPath.c_str(), names)) return recoveries;
  std::vector<std::string> sets;
  // Several stages of one set give the same set name, and RecoverSet goes through all of them, so
  // each set is kept once.
  for (const std::string& name : names) {
    const std::string_view set = SetOfJournalName(name);
    if (set.empty()) continue;
    bool known = false;
    for (const std::string& seen : sets) known = known || seen == set;
    if (!known) sets.emplace_back(set);
  }
  if (sets.empty()) return recoveries;
  // The listing was made without the lock, so another run may have repaired the folder since;
  // RecoverStage looks for each journal again under it. A folder without journals is not locked at
  // all.
  FolderLock lock(folder);
  if (lock.error() != 0) return recoveries;
  for (const std::string& set : sets) {
    RecoverSet(folder, set, extensions, lock.lock(), recoveries);
  }
  return recoveries;
}

std::vector<JournalRecovery> RecoverJournalsOf(std::string_view folder, std::string_view set,
                                               NativeFolderLock& lock) {
  std::vector<JournalRecovery> recoveries;
  // The empty list lets any extension through. The caller holds the lock already, so none is taken
  // here.
  RecoverSet(folder, set, {}, lock, recoveries);
  return recoveries;
}
