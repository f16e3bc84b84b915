#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/platform/machine.h"

namespace mero {

// A machine whose clock starts at a fixed moment and moves one minute at each reading,
// so that runs in a row are made at distinct, known times.
class TestMachineClock : public Machine {
 public:
  explicit TestMachineClock(std::int64_t start = kStart) : now_(start) {}

  std::int64_t Now() override {
    const std::int64_t now = now_;
    now_ += step;
    return now;
  }
  int UtcOffsetMinutes(std::int64_t) override { return offset_minutes; }
  std::string Name() override { return name; }
  std::string ResolvedFolder(const std::string& folder) override { return folder; }
  // The tests' folders are real: which is which is the machine's to say.
  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    return Machine::Default().IdentifyFolder(folder);
  }
  // The moment the next reading gives.
  void Set(std::int64_t when) { now_ = when; }

  // 2026-12-16 14:30:00 UTC.
  static constexpr std::int64_t kStart = 1797431400;
  std::int64_t step = 60;
  int offset_minutes = 60;
  std::string name = "stanowisko-1";

 private:
  std::int64_t now_;
};

// The machine tests hand their runs unless they need one of their own.
Machine& TestMachine();

}  // namespace mero
