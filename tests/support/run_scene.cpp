/*
 * Turns a test row's folder texts into a run's location and checks its outcome, story and open
 * files, expanding placeholders on the expected side only.
 */
#include "tests/support/run_scene.h"

#include <gtest/gtest.h>

namespace mero {

void PrintTo(RunEnd end, std::ostream* out) {
  // Indexed by the enumerator's value, so the order must follow RunEnd: value 1 prints "declined".
  static const char* const kNames[] = {"done", "declined", "refused", "failed", "stopped"};
  *out << kNames[static_cast<int>(end)];
}

}  // namespace mero

namespace mero::test {

Location RunScene::At(const std::optional<std::string>& folder) const {
  if (!folder) return {std::nullopt, 'A'};
  return {Expand(*folder, program, dest), 'A'};
}

void RunScene::Expect(const RunOutcome& got, const RunOutcome& want,
                      const std::vector<std::string>& story) const {
  // EXPECT rather than ASSERT, so one mismatch still lets the later checks report.
  EXPECT_EQ(got.end, want.end);
  EXPECT_EQ(got.no_room, want.no_room);
  EXPECT_EQ(got.folder, Expand(want.folder, program, dest));
  EXPECT_EQ(got.folder_usable, want.folder_usable);
  std::vector<std::string> expected;
  for (const auto& line : story) expected.push_back(Expand(line, program, dest));
  EXPECT_EQ(ui.Story(), expected);
  EXPECT_EQ(fs.OpenFiles(), 0);
}

}  // namespace mero::test
