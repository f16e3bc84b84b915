// A rename of the commit fails and so does the rename that would undo it: the run says
// which files it left in which state, and the next start of either program settles the
// folder before anything else, so that a backup never saves a mixture.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "backup/core/backup_run.h"
#include "common/commit/plan_file.h"
#include "common/commit/replace_files.h"
#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/run/generation_folders.h"
#include "common/run/working_files.h"
#include "common/ui/messages.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/generations.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace mero {
namespace {

using test::FakeDrives;
using test::FakeUi;
using test::FaultyFileSystem;
using test::KeepOlder;
using test::Op;
using test::Snapshot;
using test::TempDir;

using Files = std::map<std::string, std::string>;

constexpr std::uint64_t kBytes = 8 * 1024;
const char* const kDoubleFault = "Błąd podczas wymiany plików i błąd przy jej cofaniu.\n";

// Two states of the 63 files, each saved into a transfer folder of its own.
struct Folders {
  Folders() {
    WriteSampleProgramDir(old_dir, kBytes);
    WriteSampleProgramDir(new_dir, kBytes + 999);
    old_files = Snapshot(old_dir);
    new_files = Snapshot(new_dir);
    EXPECT_TRUE(Backup(old_dir, old_copy, plain));
    EXPECT_TRUE(Backup(new_dir, new_copy, plain));
  }
  bool Backup(const std::string& program, const std::string& into, FileSystem& fs, int keep = 0) {
    FakeDrives drives(root.Sub("drives"));
    Env env{fs, drives, machine};
    // The two states stand in two folders; each takes the other's place as a later state.
    BackupRequest request{program, Location{into, 'A'}};
    request.keep = KeepOlder(keep);
    request.other_source = OtherSource::kAllow;
    return RunBackup(request, env, ui).done();
  }
  bool Restore(const std::string& program, const std::string& from, FileSystem& fs) {
    FakeDrives drives(root.Sub("drives"));
    Env env{fs, drives, TestMachine()};
    return RunRestore({program, {from, 'A'}, true}, env, ui).done();
  }
  // Which state `files` are, or what is wrong with them.
  std::string Which(const Files& files) const {
    if (files == old_files) return "old";
    if (files == new_files) return "new";
    return "a mixture of " + std::to_string(files.size()) + " files";
  }

  TempDir root;
  std::string old_dir = root.Sub("old");
  std::string new_dir = root.Sub("new");
  std::string old_copy = root.Sub("old-copy");
  std::string new_copy = root.Sub("new-copy");
  FileSystem& plain = FileSystem::Default();
  Files old_files;
  Files new_files;
  FakeUi ui;
  // A minute passes at each reading, so that every set is named by a time of its own.
  TestMachineClock machine;
};

TEST(DoubleFault, ARestoreLeavesAPlanTheNextStartCompletes) {
  // The restore sets the 63 current files aside (renames 1 to 63), then puts the new
  // ones in place, the last of the set first (64 to 126); the undo follows the failure.
  const struct {
    const char* label;
    int fails;
    int undo_fails;
  } rows[] = {{"second file set aside, then its undo", 2, 3},
              {"first new file in place, then the first undo", 64, 65},
              {"a new file in the middle, then a later undo", 100, 130},
              {"the last new file, then the first undo", 126, 127}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Folders f;
    const std::string program = f.root.Sub("program");
    test::CopyFolder(f.old_dir, program);
    FaultyFileSystem faulty;
    faulty.FailNth(Op::kRename, row.fails, EIO);
    faulty.FailNth(Op::kRename, row.undo_fails, EIO);
    try {
      f.Restore(program, f.new_copy, faulty);
      std::string told;
      for (const auto& box : f.ui.Boxes()) told += "\n" + box;
      ADD_FAILURE() << "the double fault was not raised; renames: " << faulty.Calls(Op::kRename)
                    << "; the restore said:" << told;
    } catch (const ReplaceError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(kDoubleFault, 0), 0u) << error.what();
    }
    EXPECT_NE(f.Which(Snapshot(program)), "old");

    // The next start is a backup: it completes the restore first, and saves that.
    f.ui.calls.clear();
    const std::string again = f.root.Sub("again");
    EXPECT_TRUE(f.Backup(program, again, f.plain));
    EXPECT_EQ(f.ui.Boxes().front(),
              "message: Dokończono przerwane odtwarzanie danych w folderze: " + program);
    EXPECT_EQ(f.Which(Snapshot(program)), "new");
    const std::string check = f.root.Sub("check");
    EXPECT_TRUE(f.Restore(check, again, f.plain));
    EXPECT_EQ(f.Which(Snapshot(check)), "new");
  }
}

TEST(DoubleFault, ABackupLeavesAPlanTheNextStartCompletes) {
  // The backup sets the earlier index (1) and volume (2) aside, then puts the new volume
  // (3) and the new index (4) in place.
  const struct {
    const char* label;
    int fails;
    int undo_fails;
  } rows[] = {{"the earlier volume set aside", 2, 3},
              {"the new volume in place", 3, 4},
              {"the new index in place, then the second undo", 4, 6}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Folders f;
    const std::string transfer = f.root.Sub("transfer");
    test::CopyFolder(f.old_copy, transfer);
    FaultyFileSystem faulty;
    faulty.FailNth(Op::kRename, row.fails, EIO);
    faulty.FailNth(Op::kRename, row.undo_fails, EIO);
    EXPECT_THROW(f.Backup(f.new_dir, transfer, faulty), ReplaceError);

    // The next start is a restore from that folder: the backup is completed first, and
    // the new set comes back whole.
    f.ui.calls.clear();
    const std::string program = f.root.Sub("program");
    test::CopyFolder(f.old_dir, program);
    EXPECT_TRUE(f.Restore(program, transfer, f.plain));
    EXPECT_EQ(f.ui.Boxes().front(),
              "message: Dokończono przerwany zapis kopii w folderze: " + transfer);
    EXPECT_EQ(f.Which(Snapshot(program)), "new");
    EXPECT_EQ(Snapshot(transfer).size(), 3u) << "working files stayed";
    EXPECT_EQ(Snapshot(f.new_dir), f.new_files) << "the staging pair stayed";
  }
}

// A rename of the commit fails, its undo puts every file back, and then the plan cannot
// be removed: the next start must say that the earlier run was undone, not finished, and
// the folder holds the files from before.
TEST(DoubleFault, AnUndoneReplacementWhosePlanStayedIsToldAsUndone) {
  const std::string undone_restore =
      "message: Poprzednie odtwarzanie danych nie powiodło się i zostało cofnięte; dane w "
      "folderze są sprzed niego: ";
  const std::string undone_backup =
      "message: Poprzedni zapis kopii nie powiódł się i został cofnięty; w folderze jest "
      "wcześniejsza kopia: ";
  const struct {
    const char* label;
    bool restore;      // the failing run restores into the program folder, else backs up
    bool mark_fails;   // the plan cannot be written either
    bool told_undone;  // the next start says the earlier run was undone
  } rows[] = {
      {.label = "restore", .restore = true, .mark_fails = false, .told_undone = true},
      {.label = "backup", .restore = false, .mark_fails = false, .told_undone = true},
      // Then the plan looks as if it never began: the next start undoes it without a word.
      {.label = "restore, plan not marked",
       .restore = true,
       .mark_fails = true,
       .told_undone = false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Folders f;
    const std::string program = f.root.Sub("program");
    const std::string transfer = f.root.Sub("transfer");
    test::CopyFolder(f.old_dir, program);
    test::CopyFolder(f.old_copy, transfer);
    FaultyFileSystem faulty;
    faulty.FailNth(Op::kRename, 2, EIO);
    faulty.FailNth(Op::kDelete, 1, EIO, kJournalName);
    if (row.mark_fails) faulty.FailNth(Op::kOpen, 1, EIO, kJournalName);
    try {
      if (row.restore) {
        EXPECT_FALSE(f.Restore(program, f.new_copy, faulty));
      } else {
        EXPECT_FALSE(f.Backup(f.new_dir, transfer, faulty));
      }
    } catch (const IoError&) {
    }
    const std::string dir = row.restore ? program : transfer;
    EXPECT_TRUE(f.plain.FileExists(dir + kJournalName)) << "the plan was removed after all";

    // The next start is a restore of that folder (or from it).
    f.ui.calls.clear();
    const std::string into = f.root.Sub("into");
    EXPECT_TRUE(row.restore ? f.Restore(program, f.old_copy, f.plain)
                            : f.Restore(into, transfer, f.plain));
    const auto boxes = f.ui.Boxes();
    ASSERT_FALSE(boxes.empty());
    if (row.told_undone) {
      EXPECT_EQ(boxes.front(), (row.restore ? undone_restore : undone_backup) + dir);
    } else {
      for (const auto& box : boxes) {
        EXPECT_EQ(box.find("Dokończono"), std::string::npos) << box;
        EXPECT_EQ(box.find("cofnię"), std::string::npos) << box;
      }
    }
    EXPECT_EQ(f.Which(Snapshot(row.restore ? program : into)), "old");
    EXPECT_FALSE(f.plain.FileExists(dir + kJournalName));
  }
}

// The plan is written but its flush fails, and then it cannot be removed either: nothing
// was moved yet. The failing backup leaves the plan marked as undone, or, where it cannot
// be marked, the new files beside their names; the next backup then says what happened,
// and neither it nor any later run is blocked by the plan. A plan an earlier build left
// after the same faults, unmarked and with the new files and the generation being made
// removed, is settled by what the folder holds.
TEST(DoubleFault, APlanThatCouldNotBeFlushedNorRemovedBlocksNoLaterRun) {
  const std::string undone =
      "message: Poprzedni zapis kopii nie powiódł się i został cofnięty; w folderze jest "
      "wcześniejsza kopia: ";
  const struct {
    const char* label;
    int keep;
    bool mark_fails;     // the plan cannot be marked as undone either
    bool earlier_build;  // the failing run removed the new files and kept the plan as it was
    const char* told;    // the next backup's first message, before the folder; "" for none
  } rows[] = {
      {.label = "generations: the plan marked",
       .keep = 2,
       .mark_fails = false,
       .earlier_build = false,
       .told = undone.c_str()},
      {.label = "no generations: the plan marked",
       .keep = 0,
       .mark_fails = false,
       .earlier_build = false,
       .told = undone.c_str()},
      // The plan then looks as if it never began, which is what happened.
      {.label = "generations: the plan not marked",
       .keep = 2,
       .mark_fails = true,
       .earlier_build = false,
       .told = ""},
      {.label = "no generations: the plan not marked",
       .keep = 0,
       .mark_fails = true,
       .earlier_build = false,
       .told = ""},
      {.label = "generations: an earlier build's plan",
       .keep = 2,
       .mark_fails = true,
       .earlier_build = true,
       .told = ""},
      // Without a folder being made, such a plan reads as one whose every new file came;
      // only the words are wrong, the folder keeps the files it holds.
      {.label = "no generations: an earlier build's plan",
       .keep = 0,
       .mark_fails = true,
       .earlier_build = true,
       .told = "message: Dokończono przerwany zapis kopii w folderze: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Folders f;
    const std::string transfer = f.root.Sub("transfer");
    const std::string generations = transfer + kGenerationsFolder + kSeparator;
    // One program folder in turns old and new: the latest set, and two older ones kept
    // where the row keeps any.
    const std::string program = f.root.Sub("program");
    for (const std::string* state : {&f.old_dir, &f.new_dir, &f.old_dir}) {
      test::CopyFolder(*state, program);
      ASSERT_TRUE(f.Backup(program, transfer, f.plain, row.keep));
    }
    const Files before = Snapshot(transfer);
    test::CopyFolder(f.new_dir, program);

    FaultyFileSystem faulty;
    faulty.FailNth(Op::kSync, 1, EIO, kJournalName);
    faulty.FailNth(Op::kDelete, 1, EIO, kJournalName);
    if (row.mark_fails) faulty.FailNth(Op::kOpen, 1, EIO, kJournalName);
    f.ui.calls.clear();
    EXPECT_THROW(f.Backup(program, transfer, faulty, row.keep), IoError);
    EXPECT_EQ(faulty.OpenFiles(), 0);
    ASSERT_TRUE(f.plain.FileExists(transfer + kJournalName)) << "the plan went after all";
    if (row.earlier_build) {
      for (const char* name : {kIndexCopyName, kFirstVolumeName}) {
        f.plain.Delete(transfer + name + std::string(kBackupTempSuffix));
      }
      f.plain.Delete(transfer + SumsName(1) + kBackupTempSuffix);
      for (const auto& folder : f.plain.ListFolders(generations)) {
        if (folder.rfind(kNewGenerationPrefix, 0) == 0) f.plain.RemoveDir(generations + folder);
      }
    }
    // Nothing was moved: the folder holds the sets it held, besides the plan and whatever
    // waits to be removed with it.
    for (const auto& [name, bytes] : before) {
      EXPECT_EQ(Snapshot(transfer)[name], bytes) << name;
    }

    // The next backup succeeds, and says what became of the failed one.
    f.ui.calls.clear();
    EXPECT_TRUE(f.Backup(program, transfer, f.plain, row.keep));
    const auto boxes = f.ui.Boxes();
    ASSERT_FALSE(boxes.empty());
    if (*row.told != '\0') {
      EXPECT_EQ(boxes.front(), row.told + transfer);
    }
    for (const auto& box : boxes) {
      if (*row.told == '\0') {
        EXPECT_EQ(box.find("Dokończono"), std::string::npos) << box;
      }
      EXPECT_EQ(box.find("Nie udało się dokończyć"), std::string::npos) << box;
      EXPECT_EQ(box.find("nowy plik na miejscu"), std::string::npos) << box;
    }
    EXPECT_FALSE(f.plain.FileExists(transfer + kJournalName));

    // Every set of the folder restores: the new latest one and each generation kept.
    const std::string latest = f.root.Sub("latest");
    ASSERT_TRUE(f.Restore(latest, transfer, f.plain));
    EXPECT_EQ(f.Which(Snapshot(latest)), "new");
    const auto kept = GenerationNames(transfer, f.plain);
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(row.keep));
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const std::string into = f.root.Sub("generation" + std::to_string(i));
      ASSERT_TRUE(f.Restore(into, generations + kept[i] + kSeparator, f.plain)) << kept[i];
      EXPECT_EQ(f.Which(Snapshot(into)), i == 0 ? "old" : "new") << kept[i];
    }
  }
}

}  // namespace
}  // namespace mero
