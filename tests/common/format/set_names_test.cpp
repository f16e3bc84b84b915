/*
 * Checks which folder names count as sets and in what order sets are taken. IsGenerationName gets
 * names in the right form and near misses, then NewerGeneration serves as the order of a sort.
 */
#include "common/format/set_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/format/generations.h"

namespace mero {
namespace {

// The restore reads nothing else: a folder being made or dropped is never a set.
TEST(SetNames, OnlyGenerationsNamesAreSets) {
  for (const char* name : {"2026-12-16_1530", "2026-12-16_1530_2", "2026-12-16_1530_12",
                           "2026-12-16_1530_bez-opisu", "2026-12-16_1530_3_bez-opisu"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsGenerationName(name));
  }
  // Each row misses the form narrowly: a minute short of a digit, an underscore with no number,
  // the suffix before the number, or a path part after a good name. A match on the beginning alone
  // would let several through.
  for (const char* name :
       {"", "2026-12-16", "2026-12-16_153", "2026-12-16 1530", "2026-12-16_1530_",
        "2026-12-16_1530_x", "2026-12-16_1530_bez-opisu_2", "2026-12-16_1530bez-opisu",
        ".nowa-2026-12-16_1530", ".usuwana-2026-12-16_1530", "2026-12-16_1530/..", "../kopia",
        "najnowsza", "x026-12-16_1530"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsGenerationName(name));
  }
}

TEST(SetNames, NewestFirstByTimeThenNumber) {
  // Numbers compare by value, so _10 is newer than _2 although it sorts lower as text. The
  // 30-digit number fits no 64-bit integer and must still order correctly.
  std::vector<std::string> names = {"2026-12-16_1530",
                                    "2026-12-16_1530_10",
                                    "2026-12-15_2359",
                                    "2026-12-16_1530_2",
                                    "2026-12-16_1530_123456789012345678901234567890",
                                    "2027-01-01_0000",
                                    "2026-12-16_1529_bez-opisu"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NewerGeneration(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{
                       "2027-01-01_0000", "2026-12-16_1530_123456789012345678901234567890",
                       "2026-12-16_1530_10", "2026-12-16_1530_2", "2026-12-16_1530",
                       "2026-12-16_1529_bez-opisu", "2026-12-15_2359"}));
}

}  // namespace
}  // namespace mero
