/*
 * Arguments pass through unchanged, and the process needs no preparation here.
 */
#include "common/platform/process.h"

namespace mero {

void PrepareProcess() {}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace mero
