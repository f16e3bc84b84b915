#include "common/format/generations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace mero {
namespace {

TEST(Generations, NamesSayWhenTheSetWasMadeAndOnlyTheyCount) {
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

  const struct {
    const char* name;
    bool generation;
  } rows[] = {
      {"2026-12-16_1530", true},
      {"2026-12-16_1530_2", true},
      {"2026-12-16_1530_12", true},
      {"2026-12-16_1530_bez-opisu", true},
      {"2026-12-16_1530_2_bez-opisu", true},
      {".nowa-2026-12-16_1530", false},
      {".usuwana-2026-12-16_1530", false},
      {"2026-12-16_153", false},
      {"2026-12-16 1530", false},
      {"2026-12-16_1530_", false},
      {"2026-12-16_1530_x", false},
      {"2026-12-16_1530_bez-opisu_2", false},
      {"kopia", false},
      {"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(IsGenerationName(row.name), row.generation) << row.name;
}

TEST(Generations, SortByTheTimeThenByTheNumberAddedToATakenName) {
  std::vector<std::string> names = {"2026-12-16_1530_10", "2026-12-17_0900", "2026-12-16_1530",
                                    "2026-12-16_1530_2", "2026-12-15_2359_bez-opisu"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return GenerationBefore(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"2026-12-15_2359_bez-opisu", "2026-12-16_1530",
                                             "2026-12-16_1530_2", "2026-12-16_1530_10",
                                             "2026-12-17_0900"}));
}

}  // namespace
}  // namespace mero
