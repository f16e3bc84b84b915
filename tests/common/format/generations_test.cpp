#include "common/format/generations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mero {
namespace {

TEST(GenerationNames, SayWhenTheSetWasMadeAndTakeANumberWhenTaken) {
  // 2026-12-16 14:30 UTC, an hour ahead; and a moment the offset moves into the next day.
  EXPECT_EQ(GenerationStamp(1797431400, 60), "2026-12-16_1530");
  EXPECT_EQ(GenerationStamp(1797431400 + 9 * 3600 + 29 * 60, 60), "2026-12-17_0059");
  std::set<std::string> taken;
  const auto in_use = [&](const std::string& name) { return taken.contains(name); };
  for (const char* expected : {"2026-12-16_1530", "2026-12-16_1530_2", "2026-12-16_1530_3"}) {
    EXPECT_EQ(FreeGenerationName("2026-12-16_1530", false, in_use), expected);
    taken.insert(expected);
  }
  EXPECT_EQ(FreeGenerationName("2026-12-16_1530", true, in_use), "2026-12-16_1530_bez-opisu");
  taken.insert("2026-12-16_1530_bez-opisu");
  EXPECT_EQ(FreeGenerationName("2026-12-16_1530", true, in_use), "2026-12-16_1530_2_bez-opisu");
}

}  // namespace
}  // namespace mero
