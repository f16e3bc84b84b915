/*
 * Replaces sets of files in scratch folders through a file system that can fail or kill the run at
 * a chosen call, and compares the folder with its state before and after. ReplaceFiles writes its
 * plan to a journal and flushes it, then renames the earlier files aside and the new ones into
 * place, and drops the journal at the end. An error during the renames is undone within the same
 * call; after a kill, RecoverReplacement settles a journal left behind. The clean-up functions
 * spare working files while a journal stands, so they can finish their work only after recovery.
 */
#include "common/commit/replace_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/commit/plan_file.h"
#include "common/commit/plan_recovery.h"
#include "common/format/archive_format.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/run/generation_folders.h"
#include "common/run/working_files.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::FakeUi;
using test::FaultyFileSystem;
using test::Killed;
using test::Op;
using test::ReadFile;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

// A folder where two current files are replaced and a third is added, as a restore does;
// an unrelated file stays.
struct Folder {
  // The .~odt files have to be written before Replace, which only moves them into place. c.mb has
  // no earlier file; the set does not say so, and ReplaceFiles has to find it out from the folder.
  Folder() {
    WriteFile(dir + "a.db", "stare a");
    WriteFile(dir + "b.px", "stare b");
    WriteFile(dir + "inny.txt", "nie należy do zestawu");
    WriteFile(dir + "a.db.~odt", "nowe a");
    WriteFile(dir + "b.px.~odt", "nowe b");
    WriteFile(dir + "c.mb.~odt", "nowe c");
  }
  void Replace(ReplaceKind kind = ReplaceKind::kRestore) { ReplaceFiles(dir, kind, set, fs); }
  // Stands for the next run: it goes through the plain file system, so a fault or kill armed in fs
  // cannot strike it.
  Recovery Recover() { return RecoverReplacement(dir, ui, plain); }

  TempDir temp;
  const std::string dir = temp.path();
  const std::vector<Replacement> set = {{"a.db", "a.db.~odt", "a.db.~old"},
                                        {"b.px", "b.px.~odt", "b.px.~old"},
                                        {"c.mb", "c.mb.~odt", "c.mb.~old"}};
  const Files old_files = {
      {"a.db", "stare a"}, {"b.px", "stare b"}, {"inny.txt", "nie należy do zestawu"}};
  const Files new_files = {{"a.db", "nowe a"},
                           {"b.px", "nowe b"},
                           {"c.mb", "nowe c"},
                           {"inny.txt", "nie należy do zestawu"}};
  FileSystem& plain = FileSystem::Default();
  FaultyFileSystem fs;
  FakeUi ui;
};

std::string Journal(const Folder& f) {
  return f.dir + kJournalName;
}

TEST(ReplaceFiles, PutsTheWholeSetInPlaceAndLeavesNoWorkingFile) {
  Folder f;
#ifndef _WIN32
  ::chmod((f.dir + "b.px").c_str(), 0640);
#endif
  f.Replace();
  EXPECT_EQ(Snapshot(f.dir), f.new_files);
#ifndef _WIN32
  // The mode was set on the earlier b.px alone, and a different file now stands under that name,
  // so the bits must have been carried over to it.
  struct stat st {};
  ASSERT_EQ(::stat((f.dir + "b.px").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permission bits";
#endif
  EXPECT_EQ(f.Recover(), Recovery::kNone);
  EXPECT_TRUE(f.ui.calls.empty());
}

// One fault, and the undo works: every file as it was, the written files gone, and the
// error names the user's file rather than a working file.
TEST(ReplaceFiles, AFailedStepPutsEveryFileBack) {
  struct Row {
    const char* label;
    Op op;
    int nth;
    std::string named;  // in the folder
  };
  // The renames run in this order: a.db aside, b.px aside, c.mb in place, b.px in place, a.db in
  // place. The new files go in last entry first, and c.mb has nothing to set aside, so rename 3
  // names c.mb and rename 5 a.db. The last row fails after all five renames, and they are still
  // taken back.
  const Row rows[] = {
      {"the journal cannot be created", Op::kCreate, 1, kJournalName},
      {"the journal cannot be flushed", Op::kSync, 1, kJournalName},
      {"the folder cannot be flushed before the first rename", Op::kSyncDir, 1, ""},
      {"the first file cannot be set aside", Op::kRename, 1, "a.db"},
      {"the second file cannot be set aside", Op::kRename, 2, "b.px"},
      {"the added file cannot be put in place", Op::kRename, 3, "c.mb"},
      {"the last new file cannot be put in place", Op::kRename, 5, "a.db"},
      {"the folder cannot be flushed after the renames", Op::kSyncDir, 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Folder f;
    f.fs.FailNth(row.op, row.nth, EIO);
    try {
      f.Replace();
      ADD_FAILURE() << "no error raised";
    } catch (const IoError& error) {
      EXPECT_EQ(error.path(), f.dir + row.named);
      EXPECT_EQ(error.code(), EIO);
    }
    EXPECT_EQ(Snapshot(f.dir), f.old_files);
    EXPECT_EQ(f.Recover(), Recovery::kNone);
  }
}

TEST(ReplaceFiles, AFailedUndoNamesEachFileLeftAndTheNextRunCompletes) {
  Folder f;
  // The second new file cannot be put in place, and the earlier one not put back.
  f.fs.FailNth(Op::kRename, 4, EIO);
  // Rename 4 would put b.px in place; those after it belong to the undo, and the sixth is b.px
  // going back from b.px.~old. That leaves no file under b.px itself and both its versions under
  // working names.
  f.fs.FailNth(Op::kRename, 6, EIO);
  try {
    f.Replace();
    ADD_FAILURE() << "no error raised";
  } catch (const ReplaceError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Błąd podczas wymiany plików i błąd przy jej cofaniu.\n"
              "Pierwszy błąd: Błąd wejścia/wyjścia (błąd urządzenia): " +
                  f.dir +
                  "b.px\n"
                  "Błąd cofania: Błąd wejścia/wyjścia (błąd urządzenia): " +
                  f.dir +
                  "b.px\n"
                  "Stan plików w folderze " +
                  f.dir +
                  ":\n"
                  "  b.px: brak pliku, poprzedni jako b.px.~old, nowy jako b.px.~odt\n"
                  "Plan wymiany został w pliku " +
                  Journal(f) + "; następne uruchomienie programu dokończy ją albo cofnie.");
  }
  EXPECT_TRUE(fs::exists(Journal(f)));
  // Run before the recovery, while the journal still stands. Removing b.px.~old here would destroy
  // the only copy of the earlier file.
  RemoveProgramFolderLeftovers(f.dir, f.plain);
  EXPECT_TRUE(fs::exists(f.dir + "b.px.~old")) << "the clean-up keeps what the plan needs";
  // Recovery goes forward when every new file can still be found, even though the failed run was
  // on its way back; here b.px.~odt is still there to be put in place.
  EXPECT_EQ(f.Recover(), Recovery::kCompleted);
  EXPECT_EQ(f.ui.Boxes(),
            std::vector<std::string>{
                "message: Dokończono przerwane odtwarzanie danych w folderze: " + f.dir});
  EXPECT_EQ(Snapshot(f.dir), f.new_files);
}

// A kill at any file call of the replacement: the next run's recovery and clean-up leave
// all the earlier files or all the new ones, and nothing else.
TEST(ReplaceFiles, AKillAtAnyStepIsCompletedOrRolledBackByTheNextRun) {
  // An undisturbed run gives the number of calls of each operation; the loop below then kills once
  // at each of them, every time in a new folder.
  Folder counted;
  counted.Replace();
  int tried = 0;
  for (const Op op :
       {Op::kCreate, Op::kWrite, Op::kSync, Op::kClose, Op::kSyncDir, Op::kRename, Op::kDelete}) {
    for (int nth = 1; nth <= counted.fs.Calls(op); ++nth) {
      SCOPED_TRACE("call " + std::to_string(nth) + " of operation " +
                   std::to_string(static_cast<int>(op)));
      Folder f;
      f.fs.KillAtNth(op, nth);
      try {
        f.Replace();
      } catch (const Killed&) {
        ++tried;
      }
      const Recovery recovery = f.Recover();
      RemoveProgramFolderLeftovers(f.dir, f.plain);
      const Files after = Snapshot(f.dir);
      EXPECT_TRUE(after == f.old_files || after == f.new_files);
      if (recovery == Recovery::kCompleted) {
        EXPECT_EQ(after, f.new_files);
        EXPECT_EQ(f.ui.Boxes(),
                  std::vector<std::string>{
                      "message: Dokończono przerwane odtwarzanie danych w folderze: " + f.dir});
      } else {
        // Nothing is reported when the kill came before the first rename, which leaves the old
        // files, or so late that the journal was already gone, which leaves the new ones. A
        // roll-back would need a lost new file, so it is not accepted here.
        EXPECT_EQ(recovery, Recovery::kNone);
        EXPECT_TRUE(f.ui.Boxes().empty());
      }
      EXPECT_EQ(f.Recover(), Recovery::kNone);
    }
  }
  EXPECT_GE(tried, 15);
}

// States a kill cannot leave, only a kill and then someone's hand, or a medium that fails.
TEST(RecoverReplacement, SaysWhatItDidOrWhatTheUserMustDo) {
  // spoil changes the folder after the kill, fault arms f.fs for the recovery itself, and files is
  // null where the recovery must refuse.
  struct Row {
    const char* label;
    ReplaceKind kind;
    std::function<void(Folder&)> spoil;  // after a kill at the 4th rename
    std::function<void(Folder&)> fault;
    Recovery expected;
    std::function<std::string(const Folder&)> message;
    std::function<Files(const Folder&)> files;  // after a successful recovery
  };
  const auto nothing = [](Folder&) {};
  const Row rows[] = {
      {"a kill during a backup's renames", ReplaceKind::kBackup, nothing, nothing,
       Recovery::kCompleted,
       [](const Folder& f) { return "Dokończono przerwany zapis kopii w folderze: " + f.dir; },
       [](const Folder& f) { return f.new_files; }},
      {"a new file lost: the earlier ones come back", ReplaceKind::kRestore,
       [](Folder& f) { fs::remove(f.dir + "c.mb"); }, nothing, Recovery::kRolledBack,
       [](const Folder& f) {
         return "Przywrócono dane sprzed przerwanego odtwarzania w folderze: " + f.dir;
       },
       [](const Folder& f) { return f.old_files; }},
      {"the same in a backup's folder", ReplaceKind::kBackup,
       [](Folder& f) { fs::remove(f.dir + "c.mb"); }, nothing, Recovery::kRolledBack,
       [](const Folder& f) {
         // RecoverReplacement is not told the kind, so the different wording for a backup and a
         // restore has to come from the journal.
         return "Przywrócono poprzednią kopię po przerwanym zapisie w folderze: " + f.dir;
       },
       [](const Folder& f) { return f.old_files; }},
      {"both the new and the earlier file lost", ReplaceKind::kRestore,
       [](Folder& f) {
         // With the new b.px gone the set cannot be completed, and with the earlier one gone it
         // cannot be rolled back either, so no file is moved.
         fs::remove(f.dir + "b.px.~odt");
         fs::remove(f.dir + "b.px.~old");
       },
       nothing, Recovery::kRefused,
       [](const Folder& f) {
         return "Nie można ani dokończyć, ani cofnąć przerwanej wymiany plików w folderze " +
                f.dir +
                ":\n"
                "  a.db: brak pliku, poprzedni jako a.db.~old, nowy jako a.db.~odt\n"
                "  b.px: brak pliku\n"
                "  c.mb: nowy plik na miejscu\n"
                "Przenieś pliki ręcznie pod ich nazwy albo odtwórz dane z innej kopii, a potem "
                "usuń plik " +
                Journal(f) + ".";
       },
       nullptr},
      {"the folder refuses the renames", ReplaceKind::kRestore, nothing,
       [](Folder& f) { f.fs.FailNth(Op::kRename, 1, EROFS); }, Recovery::kRefused,
       [](const Folder& f) {
         return "Nie udało się dokończyć ani cofnąć przerwanej wymiany plików w folderze " + f.dir +
                ": Błąd wejścia/wyjścia (nośnik tylko do odczytu): " + f.dir +
                "a.db\n"
                "  a.db: brak pliku, poprzedni jako a.db.~old, nowy jako a.db.~odt\n"
                "  b.px: brak pliku, poprzedni jako b.px.~old, nowy jako b.px.~odt\n"
                "  c.mb: nowy plik na miejscu\n"
                "Usuń przyczynę błędu i uruchom program ponownie albo: Przenieś pliki ręcznie "
                "pod ich nazwy albo odtwórz dane z innej kopii, a potem usuń plik " +
                Journal(f) + ".";
       },
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Folder f;
    // By the fourth rename a.db and b.px have been set aside and c.mb is in place. The kill
    // strikes before the new b.px moves, so two names are empty and both versions of each exist
    // under working names.
    f.fs.KillAtNth(Op::kRename, 4);
    EXPECT_THROW(f.Replace(row.kind), Killed);
    row.spoil(f);
    row.fault(f);
    // Taken after the spoiling and with the journal in it, so a refusal must also leave the plan
    // for another run.
    const Files before = Snapshot(f.dir);
    // Goes through f.fs rather than plain, so that an armed fault strikes the recovery. Its count
    // starts when it is armed: 1 means the first rename of the recovery, not of the killed run.
    EXPECT_EQ(RecoverReplacement(f.dir, f.ui, f.fs), row.expected);
    EXPECT_EQ(f.ui.Boxes(), std::vector<std::string>{"message: " + row.message(f)});
    if (row.files) {
      EXPECT_EQ(Snapshot(f.dir), row.files(f));
    } else {
      EXPECT_EQ(Snapshot(f.dir), before) << "a refusal changes nothing";
    }
  }
}

TEST(RecoverReplacement, DropsAPlanKilledBeforeItsFirstRename) {
  Folder f;
  // The first folder flush comes after the journal is written and before the first rename, so the
  // journal is complete and no file has moved.
  f.fs.KillAtNth(Op::kSyncDir, 1);
  EXPECT_THROW(f.Replace(), Killed);
  const std::string journal = ReadFile(Journal(f));
  // Whole, the plan is dropped too: no file had been moved yet.
  for (const std::size_t kept :
       {std::size_t{0}, journal.size() / 2, journal.size() - 1, journal.size()}) {
    SCOPED_TRACE("journal cut to " + std::to_string(kept) + " bytes");
    WriteFile(Journal(f), journal.substr(0, kept));
    EXPECT_EQ(f.Recover(), Recovery::kNone);
    EXPECT_TRUE(f.ui.calls.empty());
    EXPECT_FALSE(fs::exists(Journal(f)));
    EXPECT_EQ(ReadFile(f.dir + "a.db"), "stare a");
  }
}

TEST(ReplaceFiles, APlanLeftByAnEarlierRunIsNeverOverwritten) {
  Folder f;
  WriteFile(Journal(f), "plan");
  try {
    f.Replace();
    ADD_FAILURE() << "no error raised";
  } catch (const IoError& error) {
    EXPECT_EQ(error.path(), Journal(f));
    EXPECT_EQ(error.code(), EEXIST);
  }
  EXPECT_EQ(ReadFile(Journal(f)), "plan");
  // The earlier files and the other run's plan stay as they were, while the three .~odt files of
  // this attempt are gone.
  Files expected = f.old_files;
  expected[kJournalName] = "plan";
  EXPECT_EQ(Snapshot(f.dir), expected);
}

TEST(RemoveLeftovers, TakesOnlyWorkingFilesNoPlanNeeds) {
  TempDir temp;
  const std::string dir = temp.path();
  // Each file holds its own name, so the snapshot would also show a file moved to another name.
  // Merolinta#.001.old goes because Merolinta#.001 exists, while Merolinta.001.old stays because
  // there is no Merolinta.001.
  for (const char* name : {"Merolinta#.000", "Merolinta.000", "a.db", "a.db.~odt", "a.db.~old",
                           "b.px.~old", "Merolinta#.001", "Merolinta#.001.tmp", "Merolinta.001.tmp",
                           "Merolinta#.001.old", "Merolinta.001.old"}) {
    WriteFile(dir + name, name);
  }
  RemoveProgramFolderLeftovers(dir, FileSystem::Default());
  RemoveTransferFolderLeftovers(dir, FileSystem::Default());
  // b.px.~old stands where no b.px is: it may be the only copy of that file.
  const Files expected = {{"a.db", "a.db"},
                          {"b.px.~old", "b.px.~old"},
                          {"Merolinta#.001", "Merolinta#.001"},
                          {"Merolinta.001.old", "Merolinta.001.old"}};
  EXPECT_EQ(Snapshot(dir), expected);

  // The text is no valid plan; that a journal exists is enough to hold back both clean-ups.
  WriteFile(dir + kJournalName, "plan");
  WriteFile(dir + "a.db.~odt", "nowe");
  WriteFile(dir + "Merolinta#.001.tmp", "nowe");
  RemoveProgramFolderLeftovers(dir, FileSystem::Default());
  RemoveTransferFolderLeftovers(dir, FileSystem::Default());
  EXPECT_TRUE(fs::exists(dir + "a.db.~odt")) << "a plan may still need it";
  EXPECT_TRUE(fs::exists(dir + "Merolinta#.001.tmp"));
}

// A replacement that keeps the earlier files: they go aside into a folder being made,
// which the plan renames once the new files are in place. However it is cut short, the
// names hold all the earlier files or all the new ones, and the earlier ones are either
// back or whole under the kept name, never anywhere else.
struct KeepingFolder {
  KeepingFolder() {
    fs::create_directories(dir + "Poprzednie/.nowa-X");
    for (const std::string& name : names) {
      WriteFile(dir + name, "stare " + name);
      WriteFile(dir + name + kBackupTempSuffix, "nowe " + name);
      old_files[name] = "stare " + name;
      new_files[name] = "nowe " + name;
    }
  }
  void Replace() {
    const KeepAside keep{"Poprzednie", ".nowa-X", "X"};
    std::vector<Replacement> set;
    // The aside name equals the final name: the earlier file goes into .nowa-X, where it cannot
    // clash with the new one.
    for (const std::string& name : names) set.push_back({name, name + kBackupTempSuffix, name});
    ReplaceFiles(dir, ReplaceKind::kBackup, set, fs, &keep);
  }
  // The folders as the next run leaves them: recovered, and cleaned up as a backup's.
  void Settle() {
    // Recovery goes first, because the clean-up leaves working files alone while the journal
    // stands.
    RecoverReplacement(dir, ui, plain);
    RemoveTransferFolderLeftovers(dir, plain);
    SettleGenerationLeftovers(dir, plain);
  }
  std::vector<std::string> Folders() const {
    std::vector<std::string> folders;
    if (!fs::is_directory(dir + "Poprzednie")) return folders;
    for (const auto& entry : fs::directory_iterator(dir + "Poprzednie")) {
      folders.push_back(entry.path().filename().string());
    }
    return folders;
  }
  // "old" with nothing kept, "new" with the earlier files kept whole, or what is wrong.
  std::string Which() const {
    const Files files = Snapshot(dir);
    const std::vector<std::string> folders = Folders();
    if (files == old_files && folders.empty()) return "old";
    // The snapshot of dir holds its files but not the folder Poprzednie, which is looked at apart.
    // A .nowa-X left next to X makes the result neither old nor new.
    if (files == new_files && folders == std::vector<std::string>{"X"} &&
        Snapshot(dir + "Poprzednie/X/") == old_files) {
      return "new";
    }
    std::string wrong = std::to_string(files.size()) + " files;";
    for (const auto& name : folders) wrong += " " + name;
    return wrong;
  }

  TempDir temp;
  const std::string dir = temp.path();
  // The names whose working files the clean-up knows.
  const std::vector<std::string> names = {kIndexCopyName, kFirstVolumeName, SumsName(1)};
  Files old_files;
  Files new_files;
  FileSystem& plain = FileSystem::Default();
  // Inside the struct a plain fs is this member, while fs:: still means the namespace, because the
  // lookup of a name before :: passes over objects.
  FaultyFileSystem fs;
  FakeUi ui;
};

TEST(ReplaceFiles, KeepingTheEarlierFilesIsPartOfTheWholeReplacement) {
  KeepingFolder counted;
  counted.Replace();
  EXPECT_EQ(counted.Which(), "new");
  EXPECT_EQ(counted.fs.Calls(Op::kRename), 7) << "three aside, three in place, the folder";
  int kills = 0;
  int failures = 0;
  for (const Op op : {Op::kCreate, Op::kWrite, Op::kSync, Op::kClose, Op::kSyncDir, Op::kRename,
                      Op::kDelete, Op::kRemoveDir}) {
    for (int nth = 1; nth <= counted.fs.Calls(op); ++nth) {
      SCOPED_TRACE("call " + std::to_string(nth) + " of operation " +
                   std::to_string(static_cast<int>(op)));
      {
        KeepingFolder f;
        f.fs.KillAtNth(op, nth);
        try {
          f.Replace();
        } catch (const Killed&) {
          ++kills;
        }
        f.Settle();
        const std::string which = f.Which();
        EXPECT_TRUE(which == "old" || which == "new") << "killed: " << which;
        EXPECT_FALSE(f.plain.FileExists(f.dir + kJournalName));
      }
      {
        KeepingFolder f;
        f.fs.FailNth(op, nth, EIO);
        bool raised = false;
        try {
          f.Replace();
        } catch (const IoError&) {
          raised = true;
          ++failures;
        }
        // A failure is undone at once; once the kept folder has its name, the
        // replacement is done and only a flush or a removal can fail, which the next
        // run sees to.
        f.Settle();
        // Stricter than after a kill: an error raised must leave the earlier files in place, and
        // no error must mean the new ones, so that the caller can go by what it was told.
        EXPECT_EQ(f.Which(), raised ? "old" : "new") << "failed";
      }
    }
  }
  EXPECT_GE(kills, 15);
  EXPECT_GE(failures, 10);
}

}  // namespace
}  // namespace mero
