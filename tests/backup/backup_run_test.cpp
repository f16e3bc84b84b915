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
       {false, "@destbrak/", false}},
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
      {"read error while copying: the bar stays, the run still ends",
       true,
       "@dest",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Merolinta.000"); },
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

// Another run holding the program folder stops this one before anything is touched.
TEST(BackupRun, StopsWhileAnotherRunHoldsTheProgramFolder) {
  RunScene s;
  WriteSampleProgramDir(s.program, 4096);
  const auto before = Snapshot(s.program);
  RunLock other;
  ASSERT_TRUE(other.TryTake(s.program));
  const RunOutcome outcome = RunBackup({s.program, s.At("@dest")}, s.env, s.ui);
  s.Expect(outcome, {}, {std::string("message: ") + kBusy});
  EXPECT_EQ(Snapshot(s.program), before);
  EXPECT_TRUE(Snapshot(s.dest).empty());
}

}  // namespace
}  // namespace mero
