// A whole backup into a folder that keeps one generation, over a folder holding the
// earlier set and an older generation: the run moves the earlier set into a generation
// and drops the older one. Each of its file calls failed in turn, and killed in turn.
#include "common/format/generations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "backup/core/backup_run.h"
#include "common/commit/replace_files.h"
#include "common/platform/io_error.h"
#include "common/run/recovery.h"
#include "common/ui/messages.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"
#include "tests/sweep/scenes.h"

namespace mero::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kOlderBytes = 24 * 1024;

struct Scene {
  Scene() {
    for (const std::uint64_t bytes : {kOlderBytes, kEarlierBytes}) {
      WriteSampleProgramDir(program, bytes);
      FaultyFileSystem plain;
      Env env{plain, drives, machine};
      FakeUi setup;
      if (!RunBackup(Request(), env, setup).done()) throw std::runtime_error("setup failed");
    }
    WriteSampleProgramDir(program, kCurrentBytes);
  }
  BackupRequest Request() const {
    return {program, {folder, 'A'}, OlderSetsPolicy(1), OtherSource::kRefuse};
  }
  std::string Generations() const { return folder + kGenerationsFolder + "/"; }
  std::vector<std::string> Kept() const {
    std::vector<std::string> names;
    if (!fs::is_directory(Generations())) return names;
    for (const auto& entry : fs::directory_iterator(Generations())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.rbegin(), names.rend());
    return names;
  }
  // "" when every generation is whole and named as one and, with `settled`, nothing is
  // being made or dropped; else what is wrong.
  std::string GenerationsWhole(bool settled) const {
    for (const std::string& name : Kept()) {
      if (!IsGenerationName(name)) {
        if (settled || name.front() != '.') return "left in the generations: " + name;
        continue;
      }
      const auto restored = RestoredFromFolder(Generations() + name + "/");
      // The next backup puts the current set aside too.
      if (restored != SampleFiles(kOlderBytes) && restored != SampleFiles(kEarlierBytes) &&
          restored != SampleFiles(kCurrentBytes)) {
        return "the generation " + name + " does not restore whole";
      }
    }
    return "";
  }

  TempDir root;
  std::string program = root.Sub("program");
  std::string folder = root.Sub("kopia");
  FakeDrives drives{root.Sub("drives")};
  TestMachineClock machine;
  FakeUi ui;
};

Ran RunBackupCatching(Scene& s, FileSystem& files) {
  Env env{files, s.drives, s.machine};
  try {
    return {RunBackup(s.Request(), env, s.ui).done(), false};
  } catch (const IoError&) {
    return {false, true};
  }
}

// The next run over the folder, in turn a restore from it or the backup again: either first
// recovers what was left. Then only whole sets may be there, and after a backup nothing
// else.
Verdict AfterTheNextRun(Scene& s, bool restore_next, const std::optional<Files>& latest) {
  FaultyFileSystem plain;
  Env env{plain, s.drives, s.machine};
  FakeUi next;
  if (restore_next) {
    TempDir into;
    if (!RunRestore({into.path(), {s.folder, 'A'}, true}, env, next).done()) {
      return {"the next restore failed"};
    }
    const Files restored = Snapshot(into.path());
    if (latest ? restored != *latest
               : restored != SampleFiles(kEarlierBytes) && restored != SampleFiles(kCurrentBytes)) {
      return {"the latest set is not whole"};
    }
  } else {
    if (!RunBackup(s.Request(), env, next).done()) return {"the next backup failed"};
    if (RestoredFromFolder(s.folder) != SampleFiles(kCurrentBytes)) {
      return {"the next backup does not restore"};
    }
  }
  std::set<std::string> names;
  for (const auto& [name, bytes] : Snapshot(s.folder)) names.insert(name);
  if (names != std::set<std::string>{"Merolinta#.001", "Merolinta-sumy.001", "Merolinta.001"}) {
    return {"working files stayed beside the set"};
  }
  const auto kept = s.Kept();
  const auto generations = std::count_if(
      kept.begin(), kept.end(), [](const std::string& name) { return IsGenerationName(name); });
  if (generations < 1 || generations > 2) return {"the generations are not one or two"};
  // What was being made or dropped is the next backup's to settle: a restore leaves it.
  return {s.GenerationsWhole(!restore_next)};
}

TEST(EveryCallFailed, BackupRunMovingAGeneration) {
  const std::string success = backup_msg::Text(backup_msg::kSuccess);
  int n = 0;
  Report(Sweep([&](FaultyFileSystem& files, const Fault*) -> Verdict {
    Scene s;
    const Files before = FolderTree(s.folder);
    const Ran ran = RunBackupCatching(s, files);
    if (auto broken = CheckReported(ran, s.ui, success, files); !broken.empty()) return {broken};
    if (Snapshot(s.program) != SampleFiles(kCurrentBytes)) return {"the program folder changed"};
    if (!ran.result && FolderTree(s.folder) != before) return {"the folder changed"};
    const auto latest = RestoredFromFolder(s.folder);
    if (latest != SampleFiles(ran.result ? kCurrentBytes : kEarlierBytes)) {
      return {ran.result ? "the new set does not restore" : "the earlier set does not restore"};
    }
    // Done, the earlier set is a generation; the older one goes unless its removal failed,
    // which the backup says and the next run finishes.
    if (ran.result) {
      const auto kept = s.Kept();
      if (std::count_if(kept.begin(), kept.end(), [&](const std::string& name) {
            return IsGenerationName(name) &&
                   RestoredFromFolder(s.Generations() + name + "/") == SampleFiles(kEarlierBytes);
          }) != 1) {
        return {"the earlier set is not kept"};
      }
    }
    if (auto whole = s.GenerationsWhole(false); !whole.empty()) return {whole};
    return AfterTheNextRun(s, ++n % 2 == 1, latest);
  }));
}

TEST(EveryCallKilled, BackupRunMovingAGeneration) {
  Scene counted;
  {
    FaultyFileSystem files;
    ASSERT_TRUE(RunBackupCatching(counted, files).result);
    ASSERT_EQ(counted.Kept().size(), 1u);
    counted.ui.calls.clear();
    int kills = 0;
    int n = 0;
    const int stride = SweepStride();
    for (const Op op : {Op::kCreate, Op::kWrite, Op::kSync, Op::kClose, Op::kRename, Op::kSyncDir,
                        Op::kDelete, Op::kCreateDir, Op::kRemoveDir}) {
      const int calls = files.Calls(op);
      for (int nth = 1; nth <= calls; ++nth) {
        if (!Sampled(nth, calls, stride)) continue;
        SCOPED_TRACE(Describe({op, nth, FaultKind::kError}));
        Scene s;
        FaultyFileSystem killing;
        killing.KillAtNth(op, nth);
        try {
          RunBackupCatching(s, killing);
        } catch (const Killed&) {
          ++kills;
        }
        EXPECT_EQ(s.GenerationsWhole(false), "");
        EXPECT_EQ(AfterTheNextRun(s, ++n % 2 == 1, std::nullopt).broken, "");
      }
    }
    EXPECT_GT(kills, 20);
  }
}

// The medium goes away at each call in turn: that call and every one after it fail, so
// that whatever the backup does about the first failure fails too. The next run, with the
// medium back, finds the folder usable and every set there whole.
TEST(EveryCallFailedFromThereOn, BackupRunMovingAGeneration) {
  Scene counted;
  FaultyFileSystem files;
  ASSERT_TRUE(RunBackupCatching(counted, files).result);
  int n = 0;
  const int stride = SweepStride();
  for (const Op op : {Op::kOpen, Op::kCreate, Op::kWrite, Op::kSync, Op::kClose, Op::kRename,
                      Op::kSyncDir, Op::kDelete, Op::kCreateDir, Op::kRemoveDir}) {
    const int calls = files.Calls(op);
    for (int nth = 1; nth <= calls; ++nth) {
      if (!Sampled(nth, calls, stride)) continue;
      SCOPED_TRACE(Describe({op, nth, FaultKind::kError}));
      Scene s;
      FaultyFileSystem failing;
      failing.FailFrom(op, nth, EIO);
      try {
        RunBackupCatching(s, failing);
      } catch (const ReplaceError&) {
        // The undo failed too: the next run finishes or undoes the replacement.
      }
      EXPECT_EQ(failing.OpenFiles(), 0);
      EXPECT_EQ(s.GenerationsWhole(false), "");
      EXPECT_EQ(AfterTheNextRun(s, ++n % 2 == 1, std::nullopt).broken, "");
    }
  }
}

}  // namespace
}  // namespace mero::test
