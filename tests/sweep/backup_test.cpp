#include "backup/core/backup.h"

#include <gtest/gtest.h>

#include "common/format/archive_format.h"
#include "common/format/backup_set.h"
#include "common/format/set_sums.h"
#include "common/ui/messages.h"
#include "scripts/sample_set.h"
#include "tests/support/temp_dir.h"
#include "tests/sweep/scenes.h"

namespace mero::test {
namespace {

// Each file call of an operation failed in turn, one per run, every way it can fail.

TEST(EveryCallFailed, Packing) {
  const Files& current = SampleFiles(kCurrentBytes);
  Files packed = current;
  packed.merge(Files(SampleStagingPair(kCurrentBytes)));
  packed[kStagingSumsName] = SampleStagingSums(kCurrentBytes);
  // Each packing names its set anew; the rest of its sums is the same every time.
  const auto same_sums = [](const std::string& a, const std::string& b) {
    auto x = DecodeSums(a);
    auto y = DecodeSums(b);
    if (!x || !y) return false;
    x->set = y->set;
    return *x == *y;
  };
  Report(Sweep([&](FaultyFileSystem& files, const Fault*) -> Verdict {
    TempDir root;
    const std::string program = root.Sub("program");
    WriteSampleProgramDir(program, kCurrentBytes);
    FakeUi ui;
    const Ran ran = RunCatching([&] { return PackBackupSet(program, BackupSet(), ui, files); });
    if (files.OpenFiles() != 0) return {"left open: " + files.OpenPaths().front()};
    Files after = Snapshot(program);
    if (ran.result) {
      if (!after.contains(kStagingSumsName) ||
          !same_sums(after[kStagingSumsName], packed.at(kStagingSumsName))) {
        return {"the packing did not leave the sums of its set"};
      }
      after[kStagingSumsName] = packed.at(kStagingSumsName);
      return {after == packed ? "" : "the staging pair is not the packed set"};
    }
    if (!ran.raised && ui.Boxes().empty()) return {"failed without telling the user"};
    return SameAsBefore(current, after, "the program folder changed");
  }));
}

// The program folder with its files, and in the destination folder the set of an
// earlier backup beside a file of someone else. The set is packed straight into the
// destination: the program folder never changes.
TEST(EveryCallFailed, WritingToAFolder) {
  const std::string success = backup_msg::Text(backup_msg::kSuccess);
  const Files& earlier = SampleFiles(kEarlierBytes);
  const Files& pair = SampleStagingPair(kCurrentBytes);
  SetSums sums = *DecodeSums(SampleStagingSums(kCurrentBytes));
  sums.medium = 1;
  Report(Sweep([&](FaultyFileSystem& files, const Fault* fault) -> Verdict {
    TempDir root;
    const std::string program = root.Sub("program");
    const std::string folder = root.Sub("kopia");
    WriteSampleProgramDir(program, kEarlierBytes);
    BackUpToFolder(program, folder);
    WriteFile(folder + "notatki.txt", "cudze");
    WriteSampleProgramDir(program, kCurrentBytes);
    const Files program_before = Snapshot(program);
    const Files folder_before = Snapshot(folder);
    FakeUi ui;
    const Ran ran =
        RunCatching([&] { return WriteToFolder(program, BackupSet(), folder, ui, files); });
    if (auto broken = CheckReported(ran, ui, success, files); !broken.empty()) return {broken};
    if (auto kept = SameAsBefore(program_before, Snapshot(program), "the program folder changed");
        !kept.broken.empty()) {
      return kept;
    }
    Files folder_after = Snapshot(folder);
    if (ran.result) {
      // Each packing names its set anew; the rest of its sums is the same every time.
      if (auto written_sums = DecodeSums(folder_after[SumsName(1)])) {
        written_sums->set = sums.set;
        if (*written_sums == sums) folder_after[SumsName(1)] = EncodeSums(sums);
      }
      const Files written = {{kIndexCopyName, pair.at(kStagingIndexName)},
                             {kFirstVolumeName, pair.at(kStagingDataName)},
                             {SumsName(1), EncodeSums(sums)},
                             {"notatki.txt", "cudze"}};
      if (folder_after != written && !OnlyADeletionFailed(fault)) {
        return {"the folder does not hold the new set alone"};
      }
      if (RestoredFromFolder(folder) != SampleFiles(kCurrentBytes)) {
        return {"the new set does not restore"};
      }
      return {};
    }
    if (folder_after != folder_before) return {"the destination changed"};
    return {RestoredFromFolder(folder) == earlier ? "" : "the earlier set does not restore"};
  }));
}

// The set of an earlier backup over three media, cut so that the first one still has
// room for a new index beside it.
void LayEarlierSet(FakeDrives& drives, const std::vector<int>& media) {
  const Files& pair = SampleStagingPair(kEarlierBytes);
  const std::string& data = pair.at(kStagingDataName);
  WriteFile(drives.MediumPath(media[0]) + kIndexCopyName, pair.at(kStagingIndexName));
  const std::size_t cuts[] = {0, 20 * 1024, 50 * 1024, data.size()};
  for (std::size_t i = 0; i < 3; ++i) {
    WriteFile(drives.MediumPath(media[i]) + VolumeName(static_cast<int>(i) + 1),
              data.substr(cuts[i], cuts[i + 1] - cuts[i]));
  }
}

// The media the backup is given hold the earlier set; what is left on them after a failure
// must restore as that set, as the new one or not at all, never as a mixture.
TEST(EveryCallFailed, WritingToMedia) {
  const std::string success = backup_msg::Text(backup_msg::kSuccess);
  const Files& pair = SampleStagingPair(kCurrentBytes);
  // Room for about half the data each, so the set takes three media and the prompts between.
  constexpr std::int64_t kCapacity = 40 * 1024;
  Report(Sweep([&](FaultyFileSystem& files, const Fault* fault) -> Verdict {
    TempDir root;
    const std::string program = root.Sub("program");
    FakeDrives drives(root.Sub("drives"));
    const std::vector<int> media = {drives.AddMedium(kCapacity), drives.AddMedium(kCapacity),
                                    drives.AddMedium(kCapacity)};
    LayEarlierSet(drives, media);
    WriteSampleProgramDir(program, kCurrentBytes);
    for (const auto& [name, bytes] : pair) WriteFile(program + name, bytes);
    WriteFile(program + kStagingSumsName, SampleStagingSums(kCurrentBytes));
    const Files program_before = Snapshot(program);
    FakeUi ui;
    ui.on_prompt = drives.InsertInTurn(media);
    const Ran ran = RunCatching([&] { return WriteToDiskettes(program, 'A', ui, drives, files); });
    drives.Insert(0);
    if (auto broken = CheckReported(ran, ui, success, files); !broken.empty()) return {broken};
    const Files program_after = Snapshot(program);
    const auto restored = RestoredFromMedia(drives, media);
    if (ran.result) {
      if (restored != SampleFiles(kCurrentBytes)) return {"the new set does not restore"};
      if (program_after != WithoutStagingPair(program_before) && !OnlyADeletionFailed(fault)) {
        return {"the staging pair stayed"};
      }
      return {};
    }
    if (restored && restored != SampleFiles(kCurrentBytes) &&
        restored != SampleFiles(kEarlierBytes)) {
      return {"the media restore a mixture of two sets"};
    }
    // The staging pair stays whole until its index is on the first medium; from then on
    // none of it may stay.
    if (program_after == WithoutStagingPair(program_before)) return {};
    return SameAsBefore(program_before, program_after, "the program folder changed");
  }));
}

}  // namespace
}  // namespace mero::test
