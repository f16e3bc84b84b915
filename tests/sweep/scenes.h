#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/file_system.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/fault_sweep.h"

namespace mero::test {

using Files = std::map<std::string, std::string>;

// Sizes of the two sample program folders: the current one and the one an earlier backup saw.
inline constexpr std::uint64_t kCurrentBytes = 64 * 1024;
inline constexpr std::uint64_t kEarlierBytes = 40 * 1024;

// The sample program folder of `bytes`, as Snapshot gives it.
const Files& SampleFiles(std::uint64_t bytes);
// The staging pair the packing makes of the sample of `bytes`, and the sums that packing
// left beside it (each packing names its set anew).
const Files& SampleStagingPair(std::uint64_t bytes);
const std::string& SampleStagingSums(std::uint64_t bytes);

// A clean backup of `program` (which must hold the backup set) into `folder`.
void BackUpToFolder(const std::string& program, const std::string& folder);
// A clean backup of `program` onto the media of `drives`, inserted in `order`.
void BackUpToMedia(const std::string& program, FakeDrives& drives, std::vector<int> order);

// What a clean restore from `folder` into `program` (by default an empty folder) gives, or
// nullopt when it is refused.
std::optional<Files> RestoredFromFolder(const std::string& folder, const std::string& program = "");
std::optional<Files> RestoredFromMedia(FakeDrives& drives, std::vector<int> order,
                                       const std::string& program = "");

// `files` without the staging pair and its sums.
Files WithoutStagingPair(Files files);

// How an operation run under a fault ended.
struct Ran {
  bool result = false;
  bool raised = false;  // an IoError left it, to be shown by the caller
};
Ran RunCatching(const std::function<bool()>& operation);

// The checks every run shares: nothing left open, the success message exactly when the
// result is true, a failure told to the user. "" when they hold.
std::string CheckReported(const Ran& ran, const FakeUi& ui, const std::string& success,
                          const FaultyFileSystem& files);

// The names of the files added (+), changed (~) and gone (-) from `before` to `after`.
std::string Differences(const Files& before, const Files& after);

// "" when `after` is `before`, else `what` with the files that differ.
Verdict SameAsBefore(const Files& before, const Files& after, const std::string& what);

// Whether a fault only stops the removal of a file, which the operations ignore by design:
// the run may then succeed and leave that file.
bool OnlyADeletionFailed(const Fault* fault);

}  // namespace mero::test
