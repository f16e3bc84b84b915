#include "common/platform/file_holders.h"

#include <algorithm>

namespace mero {
namespace {

class NoWatch : public FileWatch {
 public:
  const HoldFindings& AtStart() const override { return none_; }
  HoldFindings Again() override { return {}; }

 private:
  // A member because AtStart() returns a reference, which must stay valid after the call.
  HoldFindings none_;
};

class NobodyHolds : public FileHolders {
 public:
  std::unique_ptr<FileWatch> Watch(const std::vector<std::string>&, HoldPurpose) override {
    return std::make_unique<NoWatch>();
  }
};

}  // namespace

std::optional<std::chrono::nanoseconds> UntilQuiet(std::chrono::nanoseconds changed,
                                                   std::chrono::nanoseconds now,
                                                   std::chrono::nanoseconds tick,
                                                   std::chrono::nanoseconds quiet) {
  using std::chrono::nanoseconds;
  // A finer time that happens to fall on a full second also gets the two seconds.
  const bool whole_seconds = changed % std::chrono::seconds(1) == nanoseconds(0);
  // Changed at 10.95 s, now 11.00 s, quiet 100 ms, tick 4 ms: quiet from 11.05 s, so 54 ms is
  // returned.
  const nanoseconds quiet_from =
      changed + (whole_seconds ? nanoseconds(std::chrono::seconds(2)) : std::max(quiet, tick));
  if (quiet_from <= now) return std::nullopt;
  // A tick more: the clock read next may still lag the time slept to.
  return quiet_from - now + tick;
}

FileHolders& FileHolders::Nobody() {
  static NobodyHolds nobody;
  return nobody;
}

}  // namespace mero
