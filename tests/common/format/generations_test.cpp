#include "common/format/generations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mero {
namespace {

TEST(GenerationNames, SayWhenTheSetWasMadeAndTakeANumberWhenTaken) {
  // 2026-12-16 14:30 UTC, an hour ahead; and a moment the offset moves into the next day.
  EXPECT_EQ(GenerationStamp(1797431400, 60), "2026-12-16_1530");
  EXPECT_EQ(GenerationStamp(1797431400 + 9 * 3600 + 29 * 60, 60), "2026-12-17_0059");
  std::vector<std::string> names = {".nowa-2026-12-16_1529", "inny"};
  for (const char* expected : {"2026-12-16_1530", "2026-12-16_1530_2", "2026-12-16_1530_3"}) {
    EXPECT_EQ(FreeGenerationName("2026-12-16_1530", false, names), expected);
    names.push_back(expected);
  }
  EXPECT_EQ(FreeGenerationName("2026-12-16_1530", true, names), "2026-12-16_1530_4_bez-opisu");
  // The oldest of the minute dropped, or being dropped: its number is not taken again, so
  // the next set still sorts as the newest and is not the next to go.
  names.erase(names.begin() + 2);
  EXPECT_EQ(FreeGenerationName("2026-12-16_1530", false, names), "2026-12-16_1530_4");
  names = {".usuwana-2026-12-16_1530_7", ".nowa-2026-12-16_1530_8_bez-opisu"};
  EXPECT_EQ(FreeGenerationName("2026-12-16_1530", false, names), "2026-12-16_1530_9");
  EXPECT_EQ(FreeGenerationName("2026-12-16_1531", true, names), "2026-12-16_1531_bez-opisu");
}

}  // namespace
}  // namespace mero
