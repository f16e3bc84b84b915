#include <gtest/gtest.h>

#include "common/format/archive_format.h"
#include "common/ui/messages.h"
#include "restore/core/read_from_diskettes.h"
#include "restore/core/read_from_folder.h"
#include "restore/core/unpack.h"
#include "scripts/sample_set.h"
#include "tests/support/temp_dir.h"
#include "tests/sweep/scenes.h"

namespace mero::test {
namespace {

// Each file call of an operation failed in turn, one per run, every way it can fail. The
// program folder holds the current files; the source holds the set of an earlier backup.

// After a read: the source as it was and still restoring; the program folder as it was,
// or, on success, with the staging pair of the source's set beside the current files.
Verdict JudgeRead(const Ran& ran, const Files& program_before, const Files& program_after,
                  const std::optional<Files>& restored_after) {
  if (restored_after != SampleFiles(kEarlierBytes)) return {"the source set does not restore"};
  if (ran.result) {
    Files expected = program_before;
    for (const auto& [name, bytes] : SampleStagingPair(kEarlierBytes)) expected[name] = bytes;
    return {program_after == expected ? "" : "the staging pair is not the source's set"};
  }
  return SameAsBefore(program_before, program_after, "the program folder changed");
}

// `files` is `expected` and one file more: a working file whose removal failed.
bool OneFileMore(Files files, const Files& expected) {
  const std::size_t all = files.size();
  std::erase_if(files, [&](const auto& file) { return !expected.contains(file.first); });
  return files == expected && all == files.size() + 1;
}

// A read succeeds without a message of its own, so a failure must show one or raise.
std::string CheckReadReported(const Ran& ran, const FakeUi& ui, const FaultyFileSystem& files) {
  if (files.OpenFiles() != 0) return "left open: " + files.OpenPaths().front();
  if (ran.result || ran.raised || !ui.Boxes().empty()) return "";
  return "failed without telling the user";
}

TEST(EveryCallFailed, ReadingFromAFolder) {
  Report(Sweep([&](FaultyFileSystem& files, const Fault*) -> Verdict {
    TempDir root;
    const std::string program = root.Sub("program");
    const std::string folder = root.Sub("kopia");
    WriteSampleProgramDir(program, kEarlierBytes);
    BackUpToFolder(program, folder);
    WriteSampleProgramDir(program, kCurrentBytes);
    const Files program_before = Snapshot(program);
    const Files folder_before = Snapshot(folder);
    FakeUi ui;
    const Ran ran = RunCatching([&] { return ReadFromFolder(folder, program, ui, files); });
    if (auto broken = CheckReadReported(ran, ui, files); !broken.empty()) return {broken};
    if (Snapshot(folder) != folder_before) return {"the source changed"};
    return JudgeRead(ran, program_before, Snapshot(program), RestoredFromFolder(folder));
  }));
}

TEST(EveryCallFailed, ReadingFromMedia) {
  constexpr std::int64_t kCapacity = 24 * 1024;  // the set takes two media
  Report(Sweep([&](FaultyFileSystem& files, const Fault*) -> Verdict {
    TempDir root;
    const std::string program = root.Sub("program");
    FakeDrives drives(root.Sub("drives"));
    const std::vector<int> media = {drives.AddMedium(kCapacity), drives.AddMedium(kCapacity),
                                    drives.AddMedium(kCapacity)};
    WriteSampleProgramDir(program, kEarlierBytes);
    BackUpToMedia(program, drives, media);
    WriteSampleProgramDir(program, kCurrentBytes);
    const Files program_before = Snapshot(program);
    std::vector<Files> media_before;
    for (const int medium : media) media_before.push_back(drives.Files(medium));
    FakeUi ui;
    ui.on_prompt = drives.InsertInTurn(media);
    const Ran ran = RunCatching([&] { return ReadFromDiskettes('A', program, ui, drives, files); });
    drives.Insert(0);
    if (auto broken = CheckReadReported(ran, ui, files); !broken.empty()) return {broken};
    for (std::size_t i = 0; i < media.size(); ++i) {
      if (drives.Files(media[i]) != media_before[i]) return {"a medium changed"};
    }
    return JudgeRead(ran, program_before, Snapshot(program), RestoredFromMedia(drives, media));
  }));
}

// The staging pair of the earlier set beside the current files, as a read leaves it.
TEST(EveryCallFailed, Unpacking) {
  const std::string success = restore_msg::Text(restore_msg::kSuccess);
  Report(Sweep([&](FaultyFileSystem& files, const Fault* fault) -> Verdict {
    TempDir root;
    const std::string program = root.Sub("program");
    const std::string folder = root.Sub("kopia");
    WriteSampleProgramDir(program, kEarlierBytes);
    BackUpToFolder(program, folder);
    WriteSampleProgramDir(program, kCurrentBytes);
    for (const auto& [name, bytes] : SampleStagingPair(kEarlierBytes)) {
      WriteFile(program + name, bytes);
    }
    const Files before = Snapshot(program);
    FakeUi ui;
    const Ran ran = RunCatching([&] { return UnpackArchive(program, ui, files); });
    if (auto broken = CheckReported(ran, ui, success, files); !broken.empty()) return {broken};
    const Files after = Snapshot(program);
    if (ran.result) {
      if (after == SampleFiles(kEarlierBytes)) return {};
      if (OnlyADeletionFailed(fault) && OneFileMore(after, SampleFiles(kEarlierBytes))) return {};
      return {"the program folder does not hold the restored set"};
    }
    Verdict verdict = SameAsBefore(before, after, "the program folder changed");
    if (!verdict.broken.empty()) return verdict;
    // The folder left must take the set again. A restore from a folder makes no staging
    // pair, so it leaves the one planted here as it found it.
    const auto again = RestoredFromFolder(folder, program);
    return {again && WithoutStagingPair(*again) == SampleFiles(kEarlierBytes)
                ? ""
                : "the earlier set no longer restores"};
  }));
}

}  // namespace
}  // namespace mero::test
