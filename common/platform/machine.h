#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace mero {

// What a run asks of the machine beyond its files and drives: the time on both clocks,
// waits, the machine's name, where a folder really is, and numbers for working names.
// Tests hand in a fixed one.
class Machine {
 public:
  virtual ~Machine() = default;

  // Seconds since 1970-01-01 00:00 UTC.
  virtual std::int64_t Now() = 0;
  // How far the local time is ahead of UTC at `when`, in minutes.
  virtual int UtcOffsetMinutes(std::int64_t when) = 0;
  // The machine's name on the network, "" when it has none.
  virtual std::string Name() = 0;
  // `folder` (ending in a separator) as an absolute path with its links resolved, ending
  // in a separator; `folder` itself where that cannot be found out.
  virtual std::string ResolvedFolder(const std::string& folder) = 0;
  // A moment on a clock that only moves forward, from an arbitrary start: for waits and
  // for how long work took. The machine's own clock unless a test's machine says else.
  virtual std::chrono::nanoseconds Monotonic();
  // Waits `duration` on that clock.
  virtual void Sleep(std::chrono::nanoseconds duration);
  // A number that sets a working name or a run apart from every other, in practice.
  virtual std::uint64_t Unique();

  // The machine the program runs on.
  static Machine& Default();
};

}  // namespace mero
