#include "textio/output_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/work_folder.h"

namespace {

using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

constexpr std::string_view kExtensions[] = {".smi", ".ass", ".srt"};

// demo.smi and demo.srt replace old files, demo.ass is new.
Journal ThreeFiles() {
  Journal journal;
  journal.set = "demo";
  journal.entries = {{"demo.smi", "aaaaaa", true},
                     {"demo.ass", "bbbbbb", false},
                     {"demo.srt", "cccccc", true}};
  return journal;
}

// Runs in a working folder of its own with an empty sortie/.
class OutputJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(folder_.path());
    folder_.MakeFolder("sortie");
  }
  void TearDown() override { fs::current_path(saved_); }

  Files Sortie() const { return folder_.Files("sortie"); }

  // The old files, and the new ones under their hidden names.
  void StageCommit(const Journal& journal) {
    for (const JournalEntry& entry : journal.entries) {
      if (entry.hadOld) folder_.Write("sortie/" + entry.name, "old " + entry.name);
      folder_.Write(NewPathOf("sortie", entry), "new " + entry.name);
    }
  }

  static Files OldSet(const Journal& journal) {
    Files files;
    for (const JournalEntry& entry : journal.entries) {
      if (entry.hadOld) files[entry.name] = "old " + entry.name;
    }
    return files;
  }
  static Files NewSet(const Journal& journal) {
    Files files;
    for (const JournalEntry& entry : journal.entries) files[entry.name] = "new " + entry.name;
    return files;
  }

  WorkFolder folder_;
  fs::path saved_;
};

TEST(JournalTextTest, ReadsBackWhatIsWritten) {
  const Journal journal = ThreeFiles();
  const std::string text = JournalText(journal);
  Journal read;
  ASSERT_TRUE(ReadJournalText(text, "demo", kExtensions, read));
  EXPECT_EQ(JournalText(read), text);
  ASSERT_EQ(read.entries.size(), 3u);
  EXPECT_EQ(read.entries[1].name, "demo.ass");
  EXPECT_EQ(read.entries[1].symbols, "bbbbbb");
  EXPECT_FALSE(read.entries[1].hadOld);
  // Without extensions, any extension of the set's name.
  EXPECT_TRUE(ReadJournalText(text, "demo", {}, read));
}

// Every cut and every changed byte is seen: such a journal is never
// followed.
TEST(JournalTextTest, RefusesEveryCutAndEveryChangedByte) {
  const std::string text = JournalText(ThreeFiles());
  Journal read;
  for (std::size_t size = 0; size < text.size(); ++size) {
    EXPECT_FALSE(ReadJournalText(text.substr(0, size), "demo", kExtensions, read)) << size;
  }
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] ^= 0x01;
    EXPECT_FALSE(ReadJournalText(changed, "demo", kExtensions, read)) << at;
  }
  EXPECT_FALSE(ReadJournalText(text + "x", "demo", kExtensions, read));
  EXPECT_FALSE(ReadJournalText(text, "other", kExtensions, read));
}

// Journals whose checksum is right but whose names are not the set's
// files in the folder.
TEST(JournalTextTest, RefusesNamesOutsideTheSet) {
  struct Case {
    const char* what;
    std::string name;
    std::string symbols;
  } cases[] = {
      {"a folder above", "../demo.smi", "aaaaaa"},
      {"a folder below", "demo.smi/x", "aaaaaa"},
      {"an absolute path", "/etc/demo.smi", "aaaaaa"},
      {"another song", "other.smi", "aaaaaa"},
      {"a longer song name", "demo2.smi", "aaaaaa"},
      {"an extension of no format", "demo.txt", "aaaaaa"},
      {"the name alone", "demo", "aaaaaa"},
      {"a control byte", "demo.smi\r", "aaaaaa"},
      {"symbols that are no letters", "demo.smi", "aa/../"},
      {"a name twice", "demo.ass", "aaaaaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Journal journal = ThreeFiles();
    journal.entries[0].name = c.name;
    journal.entries[0].symbols = c.symbols;
    Journal read;
    EXPECT_FALSE(ReadJournalText(JournalText(journal), "demo", kExtensions, read));
  }
  Journal tooMany = ThreeFiles();
  for (int i = 0; i < kMaxNativeTemporaries; ++i) {
    tooMany.entries.push_back({"demo.x" + std::to_string(i), "dddddd", false});
  }
  Journal read;
  EXPECT_FALSE(ReadJournalText(JournalText(tooMany), "demo", {}, read));
}

// A run stopped after any number of the commit's moves: the repair leaves
// all the old files or all the new ones, and no hidden file. Each move is
// made as the commit makes it: the old file aside, then the new one in its
// place, the last one in one rename.
TEST_F(OutputJournalTest, RepairAfterAStopAtEveryMove) {
  const Journal journal = ThreeFiles();
  struct Move {
    std::string from, to;
  };
  std::vector<Move> moves;
  for (std::size_t i = 0; i < journal.entries.size(); ++i) {
    const JournalEntry& entry = journal.entries[i];
    if (entry.hadOld && i + 1 < journal.entries.size()) {
      moves.push_back({FinalPathOf("sortie", entry), BackupPathOf("sortie", entry)});
    }
    moves.push_back({NewPathOf("sortie", entry), FinalPathOf("sortie", entry)});
  }
  ASSERT_EQ(moves.size(), 4u);
  for (std::size_t done = 0; done <= moves.size(); ++done) {
    SCOPED_TRACE(std::to_string(done) + " moves made");
    StageCommit(journal);
    ASSERT_EQ(WriteJournalIntent("sortie", journal), 0u);
    {
      FolderLock lock("sortie");
      ASSERT_EQ(BeginJournal("sortie", journal, lock.lock()), 0u);
    }
    for (std::size_t m = 0; m < done; ++m) fs::rename(moves[m].from, moves[m].to);
    const bool decided = done == moves.size();
    const std::vector<JournalRecovery> recoveries = RecoverJournals("sortie", kExtensions);
    ASSERT_EQ(recoveries.size(), 1u);
    EXPECT_EQ(recoveries[0].set, "demo");
    EXPECT_EQ(recoveries[0].repair, decided ? JournalRepair::kFinished : JournalRepair::kUndone);
    EXPECT_EQ(Sortie(), decided ? NewSet(journal) : OldSet(journal));
    EXPECT_TRUE(RecoverJournals("sortie", kExtensions).empty());
    for (const auto& entry : fs::directory_iterator("sortie")) fs::remove(entry.path());
  }
}

// The stages before and after the moves: an intent (some new files not
// named yet), an undo cut halfway, a finish cut halfway.
TEST_F(OutputJournalTest, RepairAtEveryOtherStage) {
  const Journal journal = ThreeFiles();
  struct Case {
    const char* what;
    void (*stage)(const Journal&);
    JournalRepair repair;
    bool newFiles;
  } cases[] = {
      {"an intent, one new file not yet named",
       [](const Journal& j) {
         WriteJournalIntent("sortie", j);
         fs::remove(NewPathOf("sortie", j.entries[2]));
       },
       JournalRepair::kUndone, false},
      {"an undo that put one old file back",
       [](const Journal& j) {
         WriteJournalIntent("sortie", j);
         FolderLock lock("sortie");
         BeginJournal("sortie", j, lock.lock());
         fs::rename(FinalPathOf("sortie", j.entries[0]), BackupPathOf("sortie", j.entries[0]));
         fs::rename(NewPathOf("sortie", j.entries[0]), FinalPathOf("sortie", j.entries[0]));
         fs::rename(NewPathOf("sortie", j.entries[1]), FinalPathOf("sortie", j.entries[1]));
         fs::rename("sortie/.demo.journal", "sortie/.demo.journal.undo");
         fs::rename(BackupPathOf("sortie", j.entries[0]), FinalPathOf("sortie", j.entries[0]));
         fs::remove(NewPathOf("sortie", j.entries[0]));
       },
       JournalRepair::kUndone, false},
      {"a finish that removed one backup",
       [](const Journal& j) {
         WriteJournalIntent("sortie", j);
         FolderLock lock("sortie");
         BeginJournal("sortie", j, lock.lock());
         std::size_t failed = 0;
         ApplyJournal("sortie", j, failed);
         fs::remove(BackupPathOf("sortie", j.entries[0]));
       },
       JournalRepair::kFinished, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StageCommit(journal);
    c.stage(journal);
    const std::vector<JournalRecovery> recoveries = RecoverJournals("sortie", kExtensions);
    ASSERT_EQ(recoveries.size(), 1u);
    EXPECT_EQ(recoveries[0].repair, c.repair);
    EXPECT_EQ(Sortie(), c.newFiles ? NewSet(journal) : OldSet(journal));
    for (const auto& entry : fs::directory_iterator("sortie")) fs::remove(entry.path());
  }
}

// A journal that cannot be read is renamed, never followed: what it names
// stays as it is, inside the folder or outside it.
TEST_F(OutputJournalTest, DamagedJournalIsSetAside) {
  folder_.Write("victim", "victim");
  folder_.Write("sortie/demo.smi", "old demo.smi");
  folder_.Write("sortie/.demo.smi.aaaaaa", "new demo.smi");
  Journal outside = ThreeFiles();
  outside.entries[0].name = "../victim";
  const std::string whole = JournalText(ThreeFiles());
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
      {"naming a file outside", JournalText(outside)},
      {"too long", whole + std::string(20000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.Write("sortie/.demo.journal", c.bytes);
    const Files before = Sortie();
    const std::vector<JournalRecovery> recoveries = RecoverJournals("sortie", kExtensions);
    ASSERT_EQ(recoveries.size(), 1u);
    EXPECT_EQ(recoveries[0].repair, JournalRepair::kSetAside);
    EXPECT_EQ(recoveries[0].journalPath, "sortie/.demo.journal");
    EXPECT_EQ(recoveries[0].setAsidePath, "sortie/.demo.journal.illisible");
    Files after = before;
    after.erase(".demo.journal");
    after[".demo.journal.illisible"] = c.bytes;
    EXPECT_EQ(Sortie(), after);
    EXPECT_EQ(folder_.Read("victim"), "victim");
    fs::remove("sortie/.demo.journal.illisible");
  }
#ifndef _WIN32
  // A link is not followed, wherever it points: the link is set aside.
  fs::create_symlink("../victim", "sortie/.demo.journal");
  ASSERT_EQ(RecoverJournals("sortie", kExtensions).size(), 1u);
  EXPECT_TRUE(fs::is_symlink("sortie/.demo.journal.illisible"));
  EXPECT_EQ(folder_.Read("victim"), "victim");
  fs::remove("sortie/.demo.journal.illisible");
#endif
  // A name taken: the next number.
  folder_.Write("sortie/.demo.journal.illisible", "earlier");
  folder_.Write("sortie/.demo.journal", "damaged");
  const std::vector<JournalRecovery> recoveries = RecoverJournals("sortie", kExtensions);
  ASSERT_EQ(recoveries.size(), 1u);
  EXPECT_EQ(recoveries[0].setAsidePath, "sortie/.demo.journal.illisible2");
  EXPECT_EQ(folder_.Read("sortie/.demo.journal.illisible"), "earlier");
}

// A cut intent was never acted on: it goes without a word.
TEST_F(OutputJournalTest, CutIntentIsRemoved) {
  const std::string whole = JournalText(ThreeFiles());
  folder_.Write("sortie/.demo.journal.new", whole.substr(0, 20));
  EXPECT_TRUE(RecoverJournals("sortie", kExtensions).empty());
  EXPECT_EQ(Sortie(), Files{});
  EXPECT_TRUE(RecoverJournals("missing", kExtensions).empty());
}

}  // namespace
