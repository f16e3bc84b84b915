#include <gtest/gtest.h>

#include "backup/core/backup_run.h"
#include "common/format/archive_format.h"
#include "common/platform/io_error.h"
#include "common/ui/messages.h"
#include "restore/core/restore_run.h"
#include "scripts/sample_set.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"
#include "tests/sweep/scenes.h"

namespace mero::test {
namespace {

// Each file call of a whole run failed in turn, one per run, every way it can fail. Here
// the promise is the user's: the program folder and the destination hold what they held
// before, the working files included, and the earlier set restores.

// Room for about half the data on each medium, so a set takes two or three of them.
constexpr std::int64_t kCapacity = 40 * 1024;

struct Scene {
  Scene() { WriteSampleProgramDir(program, kEarlierBytes); }

  TempDir root;
  std::string program = root.Sub("program");
  std::string folder = root.Sub("kopia");
  FakeDrives drives{root.Sub("drives")};
  std::vector<int> media;
  FakeUi ui;
};

// The run under `files`: its outcome, or a raised IoError, as the caller would see it.
template <typename RunFn>
Ran RunWhole(RunFn run) {
  try {
    return {run().done(), false};
  } catch (const IoError&) {
    return {false, true};
  }
}

// The program folder after a run that must not change it, or, for a run that succeeded
// although one removal failed, that left one working file more.
Verdict ProgramFolderKept(const Files& before, const Files& after, const Fault* fault) {
  Files extra = after;
  std::erase_if(extra, [&](const auto& file) { return before.contains(file.first); });
  if (OnlyADeletionFailed(fault) && extra.size() == 1 && after.size() == before.size() + 1) {
    return {};
  }
  return SameAsBefore(before, after, "the program folder changed");
}

TEST(EveryCallFailed, BackupRunToAFolder) {
  const std::string success = backup_msg::Text(backup_msg::kSuccess);
  Report(Sweep([&](FaultyFileSystem& files, const Fault* fault) -> Verdict {
    Scene s;
    BackUpToFolder(s.program, s.folder);
    WriteFile(s.folder + "notatki.txt", "cudze");
    WriteSampleProgramDir(s.program, kCurrentBytes);
    const Files program_before = Snapshot(s.program);
    const Files folder_before = Snapshot(s.folder);
    Env env{files, s.drives, TestMachine()};
    const Ran ran = RunWhole([&] { return RunBackup({s.program, {s.folder, 'A'}}, env, s.ui); });
    if (auto broken = CheckReported(ran, s.ui, success, files); !broken.empty()) return {broken};
    if (auto kept = ProgramFolderKept(program_before, Snapshot(s.program), fault);
        !kept.broken.empty() || !kept.known.empty()) {
      return kept;
    }
    const auto restored = RestoredFromFolder(s.folder);
    if (ran.result) {
      return {restored == SampleFiles(kCurrentBytes) ? "" : "the new set does not restore"};
    }
    if (Snapshot(s.folder) != folder_before) return {"the destination changed"};
    return {restored == SampleFiles(kEarlierBytes) ? "" : "the earlier set does not restore"};
  }));
}

TEST(EveryCallFailed, BackupRunToMedia) {
  const std::string success = backup_msg::Text(backup_msg::kSuccess);
  Report(Sweep([&](FaultyFileSystem& files, const Fault* fault) -> Verdict {
    Scene s;
    for (int i = 0; i < 3; ++i) s.media.push_back(s.drives.AddMedium(kCapacity));
    WriteSampleProgramDir(s.program, kCurrentBytes);
    const Files program_before = Snapshot(s.program);
    Env env{files, s.drives, TestMachine()};
    s.ui.on_prompt = s.drives.InsertInTurn(s.media);
    const Ran ran = RunWhole([&] {
      return RunBackup({s.program, {std::nullopt, 'A'}}, env, s.ui);
    });
    s.drives.Insert(0);
    if (auto broken = CheckReported(ran, s.ui, success, files); !broken.empty()) return {broken};
    if (auto kept = ProgramFolderKept(program_before, Snapshot(s.program), fault);
        !kept.broken.empty() || !kept.known.empty()) {
      return kept;
    }
    const auto restored = RestoredFromMedia(s.drives, s.media);
    if (ran.result) {
      return {restored == SampleFiles(kCurrentBytes) ? "" : "the new set does not restore"};
    }
    return {!restored || restored == SampleFiles(kCurrentBytes)
                ? ""
                : "the media of a failed backup restore a set never backed up"};
  }));
}

// What the program folder holds after a restore run: the set, or, after a failure, what
// it held before, and the source must still restore into it.
Verdict JudgeRestore(const Ran& ran, const Files& before, const Files& after, const Fault* fault,
                     const std::function<std::optional<Files>()>& restore_again) {
  if (ran.result) {
    if (after == SampleFiles(kEarlierBytes)) return {};
    return ProgramFolderKept(SampleFiles(kEarlierBytes), after, fault).broken.empty()
               ? Verdict{}
               : Verdict{"the program folder does not hold the restored set"};
  }
  if (auto kept = SameAsBefore(before, after, "the program folder changed"); !kept.broken.empty()) {
    return kept;
  }
  return {restore_again() == SampleFiles(kEarlierBytes) ? "" : "the set no longer restores"};
}

TEST(EveryCallFailed, RestoreRunFromAFolder) {
  const std::string success = restore_msg::Text(restore_msg::kSuccess);
  Report(Sweep([&](FaultyFileSystem& files, const Fault* fault) -> Verdict {
    Scene s;
    BackUpToFolder(s.program, s.folder);
    WriteSampleProgramDir(s.program, kCurrentBytes);
    const Files program_before = Snapshot(s.program);
    const Files folder_before = Snapshot(s.folder);
    Env env{files, s.drives, TestMachine()};
    const Ran ran = RunWhole([&] {
      return RunRestore({s.program, {s.folder, 'A'}, true}, env, s.ui);
    });
    if (auto broken = CheckReported(ran, s.ui, success, files); !broken.empty()) return {broken};
    if (Snapshot(s.folder) != folder_before) return {"the source changed"};
    return JudgeRestore(ran, program_before, Snapshot(s.program), fault,
                        [&] { return RestoredFromFolder(s.folder, s.program); });
  }));
}

TEST(EveryCallFailed, RestoreRunFromMedia) {
  const std::string success = restore_msg::Text(restore_msg::kSuccess);
  Report(Sweep([&](FaultyFileSystem& files, const Fault* fault) -> Verdict {
    Scene s;
    for (int i = 0; i < 3; ++i) s.media.push_back(s.drives.AddMedium(kCapacity));
    BackUpToMedia(s.program, s.drives, s.media);
    WriteSampleProgramDir(s.program, kCurrentBytes);
    const Files program_before = Snapshot(s.program);
    std::vector<Files> media_before;
    for (const int medium : s.media) media_before.push_back(s.drives.Files(medium));
    Env env{files, s.drives, TestMachine()};
    s.ui.on_prompt = s.drives.InsertInTurn(s.media);
    const Ran ran = RunWhole([&] {
      return RunRestore({s.program, {std::nullopt, 'A'}, true}, env, s.ui);
    });
    s.drives.Insert(0);
    if (auto broken = CheckReported(ran, s.ui, success, files); !broken.empty()) return {broken};
    for (std::size_t i = 0; i < s.media.size(); ++i) {
      if (s.drives.Files(s.media[i]) != media_before[i]) return {"a medium changed"};
    }
    return JudgeRestore(ran, program_before, Snapshot(s.program), fault,
                        [&] { return RestoredFromMedia(s.drives, s.media, s.program); });
  }));
}

}  // namespace
}  // namespace mero::test
