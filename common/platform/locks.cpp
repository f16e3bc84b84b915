/*
 * Passes each request straight on to the RunLock it is given; the shared Locks object keeps no
 * state.
 */
#include "common/platform/locks.h"

namespace mero {

bool Locks::TryTake(RunLock& lock, const std::string& dir, const std::string& held) {
  return lock.TryTake(dir, held);
}

int Locks::TakeFile(RunLock& lock, const std::string& path, std::chrono::milliseconds limit) {
  return lock.TakeFile(path, limit);
}

Locks& Locks::System() {
  static Locks locks;
  return locks;
}

}  // namespace mero
