/*
 * Checks how a window's default title is derived from the path of its program file.
 */
#include "common/window/app_title.h"

#include <gtest/gtest.h>

namespace mero::test {
namespace {

TEST(DefaultAppTitle, FileNameWithoutExtensionFirstLetterUpper) {
  // Both kinds of slash end a folder, only the last extension goes ("kopia.v2.exe" gives
  // "Kopia.v2"), and capitals after the first letter become small.
  const struct {
    const char* file;
    const char* title;
  } rows[] = {{"/opt/merolinta/Zabezpiecz", "Zabezpiecz"},
              {"/mnt/c/Merolinta/ZABEZPIECZ.EXE", "Zabezpiecz"},
              {"C:\\Merolinta\\ODTWORZ.EXE", "Odtworz"},
              {"odtworz", "Odtworz"},
              {"/x/kopia.v2.exe", "Kopia.v2"},
              {"", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(DefaultAppTitle(row.file), row.title);
  }
}

}  // namespace
}  // namespace mero::test
