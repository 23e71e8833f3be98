#include "textio/file_commit.h"

#include <cstring>
#include <string>
#include <vector>

#include "textio/console.h"
#include "textio/ending_signals.h"
#include "textio/io_state.h"
#include "textio/output_journal.h"
#include "textio/text_file_internal.h"
#include "textio/text_write.h"

using namespace text_file_internal;

void OpenReplacement(TextFile& file, TemporaryKind kind) {
  OpenWith(file, TextFileMode::kWriting, [kind](const char* path, NativeFile& native) {
    return CreateNativeTemporary(path, native, kind);
  });
}

namespace {

bool IsReplacement(const TextFile& file) {
  const FileState& state = StateOf(file);
  return state.kind == TextFileKind::kDisk && state.mode == TextFileMode::kWriting &&
         state.native.temporary;
}

void MarkClosed(TextFile& file) {
  FileState& state = StateOf(file);
  state.mode = TextFileMode::kClosed;
  state.position = state.fill = 0;
}

// Every replacement of files not yet in place is removed.
void DropReplacements(std::span<TextFile* const> files) {
  for (TextFile* file : files) {
    if (IsReplacement(*file)) Release(*file);
  }
}

// Puts completionLine and a line end in ConsoleOut's buffer, without
// showing them.
void QueueConsoleLine(std::string_view line) {
  FileState& out = StateOf(ConsoleOut);
  if (line.size() + 2 > out.capacity - out.fill) {
    line = line.substr(0, out.capacity - out.fill - 2);
  }
  std::memcpy(out.buffer + out.fill, line.data(), line.size());
  out.fill += line.size();
  out.buffer[out.fill++] = kCr;
  out.buffer[out.fill++] = kLf;
}

}  // namespace

namespace {

// The folder part of path ("." when it has none) and the name after it.
std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The journal of the replacements: each file's name, the symbols of its
// hidden new file, whether an old file is there. False when a hidden name
// could not be made.
bool ComposeJournal(std::span<TextFile* const> replacements, std::string_view set,
                    Journal& journal) {
  journal.set = std::string(set);
  for (TextFile* file : replacements) {
    const PathText finalPath(*file);
    const char* hidden = ReserveNativeTemporaryName(StateOf(*file).native, finalPath.text);
    if (hidden == nullptr) return false;
    const std::string_view hiddenName(hidden);
    JournalEntry entry;
    entry.name = std::string(NameOf(file->path().view()));
    entry.symbols = std::string(hiddenName.substr(hiddenName.size() - 6));
    entry.hadOld = NativeEntryAt(finalPath.text) != NativeEntry::kNone;
    journal.entries.push_back(entry);
  }
  return true;
}

// A repair of the set's own journal that fails: its error number.
unsigned RepairLeftJournal(std::string_view folder, std::string_view set,
                           NativeFolderLock& lock) {
  for (const JournalRecovery& recovery : RecoverJournalsOf(folder, set, lock)) {
    if (recovery.repair == JournalRepair::kFailed) return recovery.error;
  }
  return 0;
}

// Every file's new bytes are on the disk before the journal names them.
unsigned SyncReplacements(std::span<TextFile* const> replacements, std::size_t& failed) {
  for (failed = 0; failed < replacements.size(); ++failed) {
    if (unsigned error = SyncNativeFile(StateOf(*replacements[failed]).native); error != 0) return error;
  }
  return 0;
}

unsigned ReleaseReplacements(std::span<TextFile* const> replacements, std::size_t& failed) {
  for (failed = 0; failed < replacements.size(); ++failed) {
    TextFile& file = *replacements[failed];
    if (unsigned error = ReleaseNativeTemporary(StateOf(file).native, PathText(file).text); error != 0) {
      MarkClosed(file);
      return error;
    }
  }
  return 0;
}

}  // namespace

void CommitFiles(std::span<TextFile* const> files, std::string_view completionLine,
                 std::string_view set) {
  std::vector<TextFile*> replacements;
  for (TextFile* file : files) {
    if (!IsReplacement(*file)) {
      CloseFile(*file);
      continue;
    }
    if (StateOf(*file).fill > 0) PassBuffer(*file);
    replacements.push_back(file);
  }
  if (pendingIoError != 0) {
    DropReplacements(files);
    return;
  }
  std::size_t failed = 0;
  if (unsigned error = SyncReplacements(replacements, failed); error != 0) {
    StoreError(*replacements[failed], error);
    DropReplacements(files);
    return;
  }
  bool queued = false;
  if (!replacements.empty()) {
    TextFile& first = *replacements.front();
    const std::string_view folder = FolderOf(first.path().view());
    // What the console holds goes out first: nothing waits on the console
    // while the signals are held, and a break acted on there comes before
    // the journal.
    FinishWrite(ConsoleOut);
    FolderLock lock(folder);
    // From the journal's intent to its end, an ending signal waits for the
    // transaction to be decided and the journal gone.
    EndingHold hold;
    Journal journal;
    unsigned error = lock.error();
    if (error == 0) error = RepairLeftJournal(folder, set, lock.lock());
    if (error == 0 && !ComposeJournal(replacements, set, journal)) error = kErrorPathNotFound;
    if (error == 0) error = WriteJournalIntent(folder, journal);
    if (error != 0) {
      StoreError(first, error);
      DropReplacements(files);
      return;
    }
    if (error = ReleaseReplacements(replacements, failed); error != 0) {
      StoreError(*replacements[failed], error);
      DropReplacements(files);
      UndoJournal(folder, journal, lock.lock());
      return;
    }
    // From here the journal owns the hidden files: a crash leaves them to
    // the next run's repair.
    for (TextFile* file : replacements) {
      HandOverNativeTemporary(StateOf(*file).native);
      MarkClosed(*file);
    }
    error = BeginJournal(folder, journal, lock.lock());
    failed = 0;
    if (error == 0) error = ApplyJournal(folder, journal, failed);
    if (error != 0) {
      StoreError(*replacements[failed], error);
      UndoJournal(folder, journal, lock.lock());
      return;
    }
    if (!completionLine.empty()) {
      QueueConsoleLine(completionLine);
      queued = true;
    }
    // The new files stand; what is left of the journal if this fails is
    // repaired by the next run.
    FinishJournal(folder, journal);
  } else if (!completionLine.empty()) {
    QueueConsoleLine(completionLine);
    queued = true;
  }
  if (queued) FinishWriteGeneral(ConsoleOut);
}

bool IsFileAtPath(const TextFile& file, std::string_view path) {
  const FileState& state = StateOf(file);
  if (state.kind != TextFileKind::kDisk || state.mode == TextFileMode::kClosed) {
    return false;
  }
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  return NativeFileIdentity(PathText(path).text, device, inode) &&
         device == state.native.device && inode == state.native.inode;
}

bool PathsNameOneFile(std::string_view a, std::string_view b) {
  std::uint64_t deviceA = 0, inodeA = 0, deviceB = 0, inodeB = 0;
  return NativeFileIdentity(PathText(a).text, deviceA, inodeA) &&
         NativeFileIdentity(PathText(b).text, deviceB, inodeB) &&
         deviceA == deviceB && inodeA == inodeB;
}

bool IsSameFile(const TextFile& a, const TextFile& b) {
  return StateOf(a).kind == TextFileKind::kDisk && StateOf(b).kind == TextFileKind::kDisk &&
         a.mode() != TextFileMode::kClosed && b.mode() != TextFileMode::kClosed &&
         a.native().device == b.native().device && a.native().inode == b.native().inode;
}

