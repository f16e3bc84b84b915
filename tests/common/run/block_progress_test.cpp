/*
 * Feeds BlockProgress chunks of bytes and compares the positions that reach the fake window, along
 * with the total it keeps. Advance reports whole blocks of 2048 bytes, and Finish adds whatever
 * remains.
 */
#include "common/run/block_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fake_ui.h"

namespace mero {
namespace {

TEST(BlockProgress, ShowsEveryWholeBlockAndThePartialOneOnFinish) {
  // Two chunks of 3000 show 2048, then 4096, and Finish shows 6000. From a start of 1000 the first
  // block ends at 3048, not at 2048. A position beyond 32 bits is shown as 2147483647.
  const struct {
    const char* label;
    std::int64_t start;
    std::vector<std::int64_t> chunks;  // Finish after the chunk where negative
    std::vector<std::int32_t> shown;
  } rows[] = {
      {.label = "less than a block", .start = 0, .chunks = {100, -1}, .shown = {100}},
      {.label = "blocks across chunks",
       .start = 0,
       .chunks = {3000, 3000, -1},
       .shown = {2048, 4096, 6000}},
      {.label = "a whole block leaves nothing to finish",
       .start = 0,
       .chunks = {2048, -1},
       .shown = {2048}},
      {.label = "nothing passed", .start = 0, .chunks = {0, -1}, .shown = {}},
      {.label = "blocks count from where the copy starts",
       .start = 1000,
       .chunks = {2048, 10, -1},
       .shown = {3048, 3058}},
      {.label = "past what the bar takes",
       .start = std::int64_t{1} << 40,
       .chunks = {2048},
       .shown = {2147483647}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    test::FakeUi ui;
    BlockProgress progress(ui, row.start);
    std::int64_t passed = row.start;
    for (const std::int64_t chunk : row.chunks) {
      if (chunk < 0) {
        progress.Finish();
      } else {
        progress.Advance(chunk);
        passed += chunk;
      }
    }
    // The position itself is not capped, unlike what is shown.
    EXPECT_EQ(progress.position(), passed);
    EXPECT_EQ(ui.positions, row.shown);
  }
}

}  // namespace
}  // namespace mero
