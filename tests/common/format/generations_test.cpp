#include "common/format/generations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mero {
namespace {

TEST(Generations, NamedByTheLocalTimeOfMaking) {
  SetInfo info;
  info.made = 1797431400;  // 2026-12-16 14:30 UTC
  info.utc_offset_minutes = 60;
  EXPECT_EQ(GenerationName(info), "2026-12-16_1530");
  // A set made just before midnight UTC, a day later where it was made.
  info.made = 1797465540;  // 2026-12-16 23:59 UTC
  info.utc_offset_minutes = 120;
  EXPECT_EQ(GenerationName(info), "2026-12-17_0159");
  EXPECT_TRUE(IsGenerationName(GenerationName(info)));
}

TEST(Generations, OnlyTheirOwnNamesAreGenerations) {
  for (const char* name : {"2026-12-16_1530", "2026-12-16_1530_2", "2026-12-16_1530_12",
                           "2026-12-16_1530_bez-opisu", "2026-12-16_1530_3_bez-opisu"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsGenerationName(name));
  }
  for (const char* name :
       {"", "2026-12-16", "2026-12-16_153", "2026-12-16 1530", "2026-12-16_1530_",
        "2026-12-16_1530_x", "2026-12-16_1530_bez-opisu_2", "2026-12-16_1530bez-opisu",
        ".nowa-2026-12-16_1530", ".usuwana-2026-12-16_1530", "2026-12-16_1530/..", "../kopia",
        "2026-12-16_1530_99999999999999999999", "najnowsza", "x026-12-16_1530"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsGenerationName(name));
  }
}

TEST(Generations, NewestFirstByTimeThenNumber) {
  std::vector<std::string> names = {"2026-12-16_1530", "2026-12-16_1530_10",
                                    "2026-12-15_2359", "2026-12-16_1530_2",
                                    "2027-01-01_0000", "2026-12-16_1529_bez-opisu"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NewerGeneration(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"2027-01-01_0000", "2026-12-16_1530_10",
                                             "2026-12-16_1530_2", "2026-12-16_1530",
                                             "2026-12-16_1529_bez-opisu", "2026-12-15_2359"}));
}

}  // namespace
}  // namespace mero
