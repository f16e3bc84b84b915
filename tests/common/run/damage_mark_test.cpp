#include "common/run/damage_mark.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace mero {
namespace {

// A mark reads back as it was written; one cut short by a kill, or anything else at its
// name, is no mark.
TEST(DamageMark, ReadsBackWholeAndNothingElseCounts) {
  const DamageMark mark{"2027-01-03 03:30:12", "87d3dc8d8f92a850189645aead660f66",
                        "inna zawartość pliku Merolinta.001"};
  const std::string text = DamageMarkText(mark);
  EXPECT_EQ(ParseDamageMark(text), mark);
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    EXPECT_FALSE(ParseDamageMark(text.substr(0, cut))) << cut;
  }
  EXPECT_FALSE(ParseDamageMark("Merolinta\n"));
  EXPECT_FALSE(ParseDamageMark(text + "Uszkodzenie: drugie\n"));

  test::TempDir tmp;
  EXPECT_FALSE(ReadDamageMark(FileSystem::Default(), tmp.path()));
  EXPECT_EQ(WriteDamageMark(FileSystem::Default(), tmp.path(), mark), "");
  EXPECT_EQ(ReadDamageMark(FileSystem::Default(), tmp.path()), mark);
  RemoveDamageMark(FileSystem::Default(), tmp.path());
  EXPECT_FALSE(ReadDamageMark(FileSystem::Default(), tmp.path()));
}

}  // namespace
}  // namespace mero
