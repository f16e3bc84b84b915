#include "backup/core/backup_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "common/platform/io_error.h"
#include "scripts/sample_set.h"
#include "tests/support/run_scene.h"

namespace mero {
namespace {

using test::FaultyFileSystem;
using test::Op;
using test::RunScene;
using test::Snapshot;

const char* const kBusy = "W tym folderze programu trwa już archiwizacja lub odtwarzanie danych.";

struct Row {
  const char* name;
  bool sample;                                    // the program folder holds the set
  std::optional<std::string> folder;              // "@dest" is the destination, "@bare"
                                                  // the same without its separator
  std::function<void(FaultyFileSystem&)> faults;  // none: the run goes through
  std::vector<std::string> story;                 // "@prog" and "@dest" stand for the folders
  RunOutcome outcome;                             // its folder with "@dest" expanded
  bool raises = false;
};

TEST(BackupRun, ChecksTheFolderThenPacksAndWritesAndSaysHowItEnded) {
  const std::string success = "message: Archiwizacja danych zakończyła się pomyślnie";
  const std::vector<Row> rows = {
      {"folder, success",
       true,
       "@dest",
       nullptr,
       {"run: started", "progress: shown", success, "progress: hidden", "run: ended"},
       {true, "@dest", true}},
      {"folder typed without its separator",
       true,
       "@bare",
       nullptr,
       {"run: started", "progress: shown", success, "progress: hidden", "run: ended"},
       {true, "@dest", true}},
      {"empty folder",
       true,
       "",
       nullptr,
       {"run: started", "message: Folder docelowy musi być podany.", "run: ended"},
       {false, "", false}},
      {"folder missing",
       true,
       "@destbrak",
       nullptr,
       {"run: started", "message: Podana ścieżka nie istnieje.", "run: ended"},
       {false, "@destbrak@sep", false}},
      {"packing refuses: the folder is still remembered",
       false,
       "@dest",
       nullptr,
       {"run: started", "message: Brak pliku: @progMerolinta.exe", "progress: hidden",
        "run: ended"},
       {false, "@dest", true}},
      {"diskettes, drive never ready",
       true,
       std::nullopt,
       nullptr,
       {"run: started", "progress: shown", "prompt: Włóż dyskietkę do stacji dysków A:",
        "ask: Brak gotowości stacji: A - powtórzyć?", "progress: hidden", "run: ended"},
       {false, "", false}},
      {"read error while packing: the bar stays, the run still ends",
       true,
       "@dest",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Ferno.db"); },
       {"run: started", "progress: shown", "run: ended"},
       {},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunScene s;
    if (row.sample) WriteSampleProgramDir(s.program, 4096);
    if (row.faults) row.faults(s.fs);
    s.ui.Answer({false});
    const BackupRequest request{s.program, s.At(row.folder)};
    RunOutcome outcome;
    if (row.raises) {
      EXPECT_THROW(RunBackup(request, s.env, s.ui), IoError);
    } else {
      outcome = RunBackup(request, s.env, s.ui);
    }
    s.Expect(outcome, row.outcome, row.story);
  }
}

// A backup refused, failed or stopped partway leaves the program folder and the earlier
// set as they were: no staging pair, no new file beside the set, none set aside.
TEST(BackupRun, LeavesTheFoldersAsItFoundThemWhenItFails) {
  const struct {
    const char* label;
    std::function<void(FaultyFileSystem&)> faults;
    bool raises;
  } rows[] = {
      {"the new volume cannot be flushed",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kSync, 1, EIO, "Merolinta.001.tmp"); }, true},
      {"the new volume does not read back",
       [](FaultyFileSystem& fs) { fs.CorruptReadBack("Merolinta.001.tmp"); }, false},
      {"the destination fills", [](FaultyFileSystem& fs) { fs.NoSpaceAfter(100, ".tmp"); }, false},
      {"a read of a file of the set fails",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Ferno.db"); }, true},
      {"the new index cannot be put in place",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 4, EIO); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    RunScene s;
    WriteSampleProgramDir(s.program, 4096);
    const BackupRequest request{s.program, s.At("@dest")};
    ASSERT_TRUE(RunBackup(request, s.env, s.ui).done);
    WriteSampleProgramDir(s.program, 6000);
    const auto files = Snapshot(s.program);
    const auto set = Snapshot(s.dest);

    row.faults(s.fs);
    if (row.raises) {
      EXPECT_THROW(RunBackup(request, s.env, s.ui), IoError);
    } else {
      EXPECT_FALSE(RunBackup(request, s.env, s.ui).done);
    }
    EXPECT_EQ(Snapshot(s.program), files);
    EXPECT_EQ(Snapshot(s.dest), set);
    EXPECT_EQ(s.fs.OpenFiles(), 0);
  }
}

// Another run holding the program folder stops this one before anything is touched.
TEST(BackupRun, StopsWhileAnotherRunHoldsTheProgramFolder) {
  RunScene s;
  WriteSampleProgramDir(s.program, 4096);
  const auto before = Snapshot(s.program);
  const test::FolderHeldElsewhere other(s.program);
  ASSERT_TRUE(other.held());
  const RunOutcome outcome = RunBackup({s.program, s.At("@dest")}, s.env, s.ui);
  s.Expect(outcome, {}, {std::string("message: ") + kBusy});
  EXPECT_EQ(Snapshot(s.program), before);
  EXPECT_TRUE(Snapshot(s.dest).empty());
}

}  // namespace
}  // namespace mero
