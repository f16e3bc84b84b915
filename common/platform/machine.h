#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace mero {

// A folder as the system knows it, whatever path names it: the volume it is on and the
// folder itself on that volume.
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t folder = 0;

  bool operator==(const FolderIdentity&) const = default;
};

// What a run asks of the machine beyond its files and drives: the time on both clocks,
// waits, the machine's name, where a folder really is and which one it is, and numbers
// for working names. Tests hand in a fixed one.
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
  // Which folder `folder` is, whatever path names it (links, "." and "..", trailing
  // separators, a case the system does not tell apart); nothing when it cannot be told.
  virtual std::optional<FolderIdentity> IdentifyFolder(const std::string&) { return std::nullopt; }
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
