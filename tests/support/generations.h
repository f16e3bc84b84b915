#pragma once

#include <string>

namespace mero::test {

// Moves the latest set of backup folder `dir` whole into its folder of generations, as
// the backup that follows it does: under `name`, or for "" under the name its sums give.
// Returns the name.
std::string MoveIntoGenerations(const std::string& dir, std::string name = "");

}  // namespace mero::test
