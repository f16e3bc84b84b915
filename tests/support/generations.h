#pragma once

#include <optional>
#include <string>

#include "common/run/retention.h"

namespace mero::test {

// Moves the latest set of backup folder `dir` whole into its folder of generations, as
// the backup that follows it does: under `name`, or for "" under the name its sums give.
// Returns the name.
std::string MoveIntoGenerations(const std::string& dir, std::string name = "");

// What a count of older sets kept asks of a backup: with 0 no generations at all.
inline std::optional<RetentionPolicy> KeepOlder(int older) {
  if (older == 0) return std::nullopt;
  return OlderSetsPolicy(older);
}

}  // namespace mero::test
