#pragma once

#include <chrono>
#include <string>

#include "common/platform/run_lock.h"

namespace mero {

// How runs hold folders and lock files: through the system's locks, or, in a test, a
// stand-in that says another run holds them. Each call takes the lock into `lock`, which
// holds it until destroyed.
class Locks {
 public:
  virtual ~Locks() = default;

  // As RunLock::TryTake.
  virtual bool TryTake(RunLock& lock, const std::string& dir, const std::string& held = {});
  // As RunLock::TakeFile.
  virtual int TakeFile(RunLock& lock, const std::string& path, std::chrono::milliseconds limit);

  // The system's locks.
  static Locks& System();
};

}  // namespace mero
