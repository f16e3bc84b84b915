#include "backup/core/backup_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "common/platform/io_error.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::Expand;
using test::FakeDrives;
using test::FakeUi;
using test::FaultyFileSystem;
using test::Op;
using test::Snapshot;
using test::TempDir;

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
    TempDir root;
    const std::string program = root.Sub("program");
    const std::string dest = root.Sub("kopia");
    if (row.sample) WriteSampleProgramDir(program, 4096);
    FakeDrives drives(root.Sub("drives"));
    FaultyFileSystem fs;
    if (row.faults) row.faults(fs);
    Env env{fs, drives};
    FakeUi ui;
    ui.Answer({false});

    std::optional<std::string> folder;
    if (row.folder) folder = Expand(*row.folder, program, dest);
    const BackupRequest request{program, {folder, 'A'}};
    if (row.raises) {
      EXPECT_THROW(RunBackup(request, env, ui), IoError);
    } else {
      const RunOutcome outcome = RunBackup(request, env, ui);
      EXPECT_EQ(outcome.done, row.outcome.done);
      EXPECT_EQ(outcome.folder, Expand(row.outcome.folder, program, dest));
      EXPECT_EQ(outcome.folder_usable, row.outcome.folder_usable);
    }
    std::vector<std::string> expected;
    for (const auto& line : row.story) expected.push_back(Expand(line, program, dest));
    EXPECT_EQ(ui.Story(), expected);
    EXPECT_EQ(fs.OpenFiles(), 0);
  }
}

// Another run holding the program folder stops this one before anything is touched.
TEST(BackupRun, StopsWhileAnotherRunHoldsTheProgramFolder) {
  TempDir root;
  const std::string program = root.Sub("program");
  const std::string dest = root.Sub("kopia");
  WriteSampleProgramDir(program, 4096);
  const auto before = Snapshot(program);
  const int held = ::open(program.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  FakeDrives drives(root.Sub("drives"));
  FaultyFileSystem fs;
  Env env{fs, drives};
  FakeUi ui;
  const RunOutcome outcome = RunBackup({program, {dest, 'A'}}, env, ui);
  ::close(held);
  EXPECT_FALSE(outcome.done);
  EXPECT_FALSE(outcome.folder_usable);
  EXPECT_EQ(ui.Story(), std::vector<std::string>{std::string("message: ") + kBusy});
  EXPECT_EQ(Snapshot(program), before);
  EXPECT_TRUE(Snapshot(dest).empty());
}

}  // namespace
}  // namespace mero
