/*
 * Supplies the sweep tests with expected contents, backups and restores made through the default
 * file system, and the judgements on a run under a fault. Sample folders and packings are built
 * once per size and kept in static maps, so later cases compare against the same bytes. The
 * helpers that back up throw when their setup fails, while the restoring ones return what the
 * target folder then holds, which tests compare with the samples.
 */
#include "tests/sweep/scenes.h"

#include <algorithm>

#include "backup/core/backup.h"
#include "common/format/archive_format.h"
#include "common/format/backup_set.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "common/ui/messages.h"
#include "restore/core/read_from_diskettes.h"
#include "restore/core/read_from_folder.h"
#include "restore/core/unpack.h"
#include "scripts/sample_set.h"
#include "tests/support/temp_dir.h"

namespace mero::test {

const Files& SampleFiles(std::uint64_t bytes) {
  // Map nodes do not move, so a reference returned for one size stays valid when another size is
  // added.
  static std::map<std::uint64_t, Files> made;
  if (!made.contains(bytes)) {
    TempDir dir;
    WriteSampleProgramDir(dir.path(), bytes);
    made[bytes] = Snapshot(dir.path());
  }
  return made[bytes];
}

namespace {

// The staging pair and its sums from one packing of the sample of `bytes`.
const Files& SamplePacking(std::uint64_t bytes) {
  // The pair and the sums must come from the same packing, since another one would name its set
  // differently; both accessors below therefore draw on this cache.
  static std::map<std::uint64_t, Files> made;
  if (!made.contains(bytes)) {
    TempDir dir;
    WriteSampleProgramDir(dir.path(), bytes);
    FakeUi ui;
    if (!PackBackupSet(dir.path(), BackupSet(), ui, FileSystem::Default()))
      throw std::runtime_error("packing failed");
    Files pair = Snapshot(dir.path());
    // Packing works inside the program folder, so the snapshot also holds the sample's own files,
    // which are dropped here.
    std::erase_if(pair, [](const auto& file) {
      return file.first != kStagingIndexName && file.first != kStagingDataName &&
             file.first != kStagingSumsName;
    });
    made[bytes] = pair;
  }
  return made[bytes];
}

}  // namespace

const Files& SampleStagingPair(std::uint64_t bytes) {
  static std::map<std::uint64_t, Files> made;
  if (!made.contains(bytes)) {
    Files pair = SamplePacking(bytes);
    // Erases from a copy: the cached packing must keep its sums for SampleStagingSums, whose at()
    // throws without them.
    pair.erase(kStagingSumsName);
    made[bytes] = pair;
  }
  return made[bytes];
}

const std::string& SampleStagingSums(std::uint64_t bytes) {
  return SamplePacking(bytes).at(kStagingSumsName);
}

void BackUpToFolder(const std::string& program, const std::string& folder) {
  FakeUi ui;
  if (!WriteToFolder(program, BackupSet(), folder, ui, FileSystem::Default())) {
    throw std::runtime_error("the backup to a folder failed");
  }
}

void BackUpToMedia(const std::string& program, FakeDrives& drives, std::vector<int> order) {
  FakeUi ui;
  ui.on_prompt = drives.InsertInTurn(std::move(order));
  // Packing comes first because the diskette writer is given only the program folder, where the
  // staging pair is left; a failed packing skips the writing.
  if (!PackBackupSet(program, BackupSet(), ui, FileSystem::Default()) ||
      !WriteToDiskettes(program, 'A', ui, drives, FileSystem::Default())) {
    throw std::runtime_error("the backup to media failed");
  }
  drives.Insert(0);
}

std::optional<Files> RestoredFromFolder(const std::string& folder, const std::string& program) {
  TempDir empty;
  const std::string& into = program.empty() ? empty.path() : program;
  FakeUi ui;
  // An IoError passes through to the caller here, whereas RestoredFromMedia turns it into nullopt.
  if (!RestoreFromFolder(folder, into, ui, FileSystem::Default(), [] { return true; })) {
    return std::nullopt;
  }
  return Snapshot(into);
}

std::optional<Files> RestoredFromMedia(FakeDrives& drives, std::vector<int> order,
                                       const std::string& program) {
  TempDir empty;
  const std::string& into = program.empty() ? empty.path() : program;
  FakeUi ui;
  ui.on_prompt = drives.InsertInTurn(std::move(order));
  bool restored = false;
  try {
    restored = ReadFromDiskettes('A', into, ui, drives, FileSystem::Default()) &&
               UnpackArchive(into, ui, FileSystem::Default());
  } catch (const IoError&) {
  }
  drives.Insert(0);
  if (!restored) return std::nullopt;
  return Snapshot(into);
}

Files WithoutStagingPair(Files files) {
  files.erase(kStagingIndexName);
  files.erase(kStagingDataName);
  files.erase(kStagingSumsName);
  return files;
}

Ran RunCatching(const std::function<bool()>& operation) {
  try {
    // Other exception types are not caught and reach the caller.
    return {operation(), false};
  } catch (const IoError&) {
    return {false, true};
  }
}

std::string CheckReported(const Ran& ran, const FakeUi& ui, const std::string& success,
                          const FaultyFileSystem& files) {
  if (files.OpenFiles() != 0) return "left open: " + files.OpenPaths().front();
  const bool said_success =
      std::find(ui.calls.begin(), ui.calls.end(), "message: " + success) != ui.calls.end();
  if (said_success != ran.result) return "the success message does not match the result";
  if (ran.result || ran.raised) return "";
  // The user who stops at a prompt for a medium knows the run ended there.
  const auto boxes = ui.Boxes();
  // Only the last box counts: a prompt followed by another box does not excuse a silent failure.
  if (!boxes.empty() && boxes.back().rfind("prompt: ", 0) == 0) return "";
  for (const auto& box : boxes) {
    if (box.rfind("message: ", 0) == 0 || box.rfind("error: ", 0) == 0) return "";
  }
  return "failed without telling the user";
}

// With a=1, b=2 before and b=3, c=4 after, the result is " ~b +c -a": the first loop finds changes
// and additions, the second removals.
std::string Differences(const Files& before, const Files& after) {
  std::string names;
  for (const auto& [name, bytes] : after) {
    const auto it = before.find(name);
    if (it == before.end()) {
      names += " +" + name;
    } else if (it->second != bytes) {
      names += " ~" + name;
    }
  }
  for (const auto& [name, bytes] : before) {
    if (!after.contains(name)) names += " -" + name;
  }
  return names;
}

Verdict SameAsBefore(const Files& before, const Files& after, const std::string& what) {
  if (after == before) return {};
  return {what + ":" + Differences(before, after)};
}

bool OnlyADeletionFailed(const Fault* fault) {
  // The operation alone decides, whichever call failed and however; a null fault gives false.
  return fault != nullptr && fault->op == Op::kDelete;
}

}  // namespace mero::test
