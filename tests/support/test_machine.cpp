/*
 * Shares one clock, made at first use, whose time runs on between callers.
 */
#include "tests/support/test_machine.h"

namespace mero {

Machine& TestMachine() {
  static TestMachineClock machine;
  return machine;
}

}  // namespace mero
