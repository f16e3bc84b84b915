/*
 * Backs the clock, waits and unique numbers with the standard library.
 */
#include "common/platform/machine.h"

#include <random>
#include <thread>

namespace mero {

std::chrono::nanoseconds Machine::Monotonic() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

void Machine::Sleep(std::chrono::nanoseconds duration) {
  std::this_thread::sleep_for(duration);
}

std::uint64_t Machine::Unique() {
  std::random_device device;
  // Two draws fill both halves; mixing in the time sets equal draws apart.
  return (std::uint64_t{device()} << 32) ^ device() ^
         static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace mero
