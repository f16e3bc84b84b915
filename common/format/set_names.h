#pragma once

#include <string_view>

namespace mero {

// What the user calls the latest set of a backup folder where a generation's name would
// go: the restore's --set and its listing.
inline constexpr const char* kLatestSetName = "najnowsza";

// The order in which the restore lists generations: true when `a` was made after `b`, by
// the time in their names (IsGenerationName), then by the number a name taken got.
bool NewerGeneration(std::string_view a, std::string_view b);

}  // namespace mero
