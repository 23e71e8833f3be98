#ifndef VORNA_TEXTIO_OUTPUT_JOURNAL_H_
#define VORNA_TEXTIO_OUTPUT_JOURNAL_H_

// The journal that makes the replacement of several files of one folder
// one transaction: after any end of the program the files are all the old
// ones or all the new ones, once the next run has repaired the folder.
//
// The files share a set name ("demo" for demo.smi, demo.ass, ...). Their
// new bytes wait in hidden files ".demo.smi.XXXXXX" (native_file.h). Under
// the folder's lock (NativeFolderLock), the commit
//  1. writes the journal's intent ".demo.journal.new", through to the disk:
//     the set, and for each file its name, its new file's six symbols and
//     whether an old file is there;
//  2. gives the new files their hidden names, then renames the intent to
//     ".demo.journal" (the transaction has begun) and writes the folder
//     through to the disk;
//  3. moves each old file but the last aside to its backup
//     ".demo.smi.XXXXXX~" and its new file into its place, in the journal's
//     order; the new file of the last takes its place in one rename, which
//     decides: from then on the new files stand;
//  4. removes the backups, then the journal.
// A failure in step 3 undoes: the journal is renamed ".demo.journal.undo",
// every backup goes back, every new file is removed, then the journal.
//
// A journal found later (a kill, a crash, a power cut) is repaired from
// the files: begun, its last new file gone, it is finished; otherwise, and
// for an intent or an undo, it is undone. Every step of a repair may be
// cut and taken again. A journal that cannot be read whole (damaged,
// truncated, with a name that is not one of its set's files in the folder)
// is never followed: it is renamed ".demo.journal.illisible" (with a
// number when that name is taken).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/native_file.h"

struct JournalEntry {
  std::string name;    // the file's name in the folder
  std::string symbols; // the six of its new file's hidden name
  bool hadOld = false; // a file (or a link) stood at name
};

struct Journal {
  std::string set;
  std::vector<JournalEntry> entries;
};

// The journal's bytes: text lines, the last one a checksum of the others.
std::string JournalText(const Journal& journal);
// Reads the bytes of set's journal: false when they are not whole (any
// damage, a set other than set, a name that is not set + one of
// extensions, or any extension when extensions is empty).
bool ReadJournalText(std::string_view text, std::string_view set,
                     std::span<const std::string_view> extensions, Journal& journal);

// The paths, in folder, of a file's final name, its new file and its
// backup.
std::string FinalPathOf(std::string_view folder, const JournalEntry& entry);
std::string NewPathOf(std::string_view folder, const JournalEntry& entry);
std::string BackupPathOf(std::string_view folder, const JournalEntry& entry);

// The folder's lock (NativeFolderLock) for as long as it lives; error()
// is 0 when it is held.
class FolderLock {
 public:
  explicit FolderLock(std::string_view folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  unsigned error() const { return error_; }
  NativeFolderLock& lock() { return lock_; }

 private:
  NativeFolderLock lock_;
  unsigned error_ = 0;
};

// The commit's steps (above), each returning 0 or the error number. REQUIRES:
// the folder's lock held. ApplyJournal names in failedEntry the entry
// whose move failed.
unsigned WriteJournalIntent(std::string_view folder, const Journal& journal);
unsigned BeginJournal(std::string_view folder, const Journal& journal,
                      NativeFolderLock& lock);
unsigned ApplyJournal(std::string_view folder, const Journal& journal,
                      std::size_t& failedEntry);
unsigned FinishJournal(std::string_view folder, const Journal& journal);
// Undoes a journal at any of its stages and removes it.
unsigned UndoJournal(std::string_view folder, const Journal& journal,
                     NativeFolderLock& lock);

enum class JournalRepair { kFinished, kUndone, kSetAside, kFailed };

struct JournalRecovery {
  std::string set;
  JournalRepair repair = JournalRepair::kUndone;
  std::string setAsidePath;  // kSetAside: where the journal now is
  std::string journalPath;   // the journal found
  unsigned error = 0;        // kFailed: why the journal is still there
};

// Repairs every journal in folder (under its lock); an intent that cannot
// be read, never acted on, is removed without a word. Nothing when the
// folder does not exist.
std::vector<JournalRecovery> RecoverJournals(
    std::string_view folder, std::span<const std::string_view> extensions);
// Repairs set's journal, if any, with the lock already held.
std::vector<JournalRecovery> RecoverJournalsOf(std::string_view folder, std::string_view set,
                                               NativeFolderLock& lock);

#endif  // VORNA_TEXTIO_OUTPUT_JOURNAL_H_
