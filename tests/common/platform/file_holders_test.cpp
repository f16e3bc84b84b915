#include "common/platform/file_holders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace mero {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// A set is read only once its last change is older than the quiet, or than two seconds
// where the file system keeps whole seconds; the wait asked for brings the clock past it.
TEST(UntilQuiet, WaitsOutTheQuietAfterTheLastChange) {
  const nanoseconds now = seconds(1'800'000'000) + milliseconds(500);
  const nanoseconds tick = milliseconds(4);
  const struct {
    const char* label;
    nanoseconds changed;
    std::optional<nanoseconds> wait;
  } cases[] = {
      {"long ago", now - seconds(5) + nanoseconds(7), std::nullopt},
      {"just quiet", now - kQuietBeforeReading, std::nullopt},
      {"a moment ago", now - milliseconds(30), kQuietBeforeReading - milliseconds(30) + tick},
      // A time taken finely may run ahead of the coarse clock read before it.
      {"ahead of the clock", now + milliseconds(2), kQuietBeforeReading + milliseconds(2) + tick},
      {"whole seconds, a second ago", now - milliseconds(500) - seconds(1),
       milliseconds(500) + tick},
      {"whole seconds, long ago", now - milliseconds(500) - seconds(2), std::nullopt},
  };
  // With no quiet asked for, a change must still be a tick old to be told from a later one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(UntilQuiet(c.changed, now, tick, kQuietBeforeReading), c.wait);
  }
  EXPECT_EQ(UntilQuiet(now - milliseconds(1), now, tick, nanoseconds(0)), milliseconds(3) + tick);
  EXPECT_EQ(UntilQuiet(now - tick, now, tick, nanoseconds(0)), std::nullopt);
}

}  // namespace
}  // namespace mero
