#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/fuzz/restore_check.h"
#include "tests/support/temp_dir.h"

namespace mero::fuzz {
namespace {

namespace fs = std::filesystem;

// The hand-made inputs a restore takes; the other hand-made ones it must refuse. Inputs
// a fuzz run found are held to the promises alone.
const std::set<std::string> kRestoredFromBoth = {
    "valid_three_files", "empty_index",          "all_sizes_zero_no_volume",
    "index_with_a_tail", "stored_in_other_case", "sums_valid_three_files"};
const std::set<std::string> kRestoredFromMediaOnly = {"valid_over_three_volumes",
                                                      "sums_valid_over_three_volumes"};
// A set without sums whose volumes hold more than the index's total ("data_longer_than_total")
// is another set's or one a backup did not finish: refused from both.
// The restore refuses these for what stands in the program folder, which the check
// leaves to it.
const std::set<std::string> kRefusedForTheProgramFolder = {"name_of_a_folder"};

bool Found(const std::string& input) {
  return input.rfind("found_", 0) == 0;
}

// Every input kept in the tree, through both readers, restored and checked: the same
// checks as the fuzz runs, without the fuzzing tool.
TEST(FuzzCorpus, EveryKeptInputRestoresOrIsRefusedCleanly) {
  int inputs = 0;
  for (const auto& entry : fs::directory_iterator(MERO_FUZZ_CORPUS)) {
    const std::string input = entry.path().filename().string();
    const std::string bytes = test::ReadFile(entry.path().string());
    const TransferSet set =
        DecodeTransferSet(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (const auto& [source, name] :
         {std::pair{Source::kFolder, "folder"}, std::pair{Source::kDiskettes, "diskettes"}}) {
      SCOPED_TRACE(input + " from " + name);
      const Checked checked = RestoreChecked(source, set);
      EXPECT_EQ(checked.broken, "");
      if (Found(input)) continue;
      const bool restored =
          kRestoredFromBoth.contains(input) ||
          (source == Source::kDiskettes && kRestoredFromMediaOnly.contains(input));
      EXPECT_EQ(checked.restored, restored);
      EXPECT_EQ(checked.check_passed_set, restored || kRefusedForTheProgramFolder.contains(input));
    }
    ++inputs;
  }
  EXPECT_GT(inputs, 0) << "no corpus in " << MERO_FUZZ_CORPUS;
}

TEST(FuzzCorpus, TheContainerKeepsMissingAndEmptyFilesApart) {
  for (const int sums : {0x00, 0x02, 0xF5}) {
    SCOPED_TRACE(sums);
    const TransferSet set{std::string(28, 'x'),
                          {std::nullopt, std::string(), std::string("ab")},
                          static_cast<std::uint8_t>(sums),
                          "sums"};
    const std::string bytes = EncodeTransferSet(set);
    const TransferSet back =
        DecodeTransferSet(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(back.index, set.index);
    EXPECT_EQ(back.volumes, set.volumes);
    EXPECT_EQ(back.sums, set.sums);
    EXPECT_EQ(back.raw_sums, sums == 0x02 ? set.raw_sums : std::nullopt);
  }
}

}  // namespace
}  // namespace mero::fuzz
