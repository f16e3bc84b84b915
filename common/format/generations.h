#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/format/set_info.h"

namespace mero {

// The sub-folder of a backup folder that holds its older sets, one folder each, beside the
// latest set, which stays where it always was.
inline constexpr const char* kGenerationsFolder = "Poprzednie";
// What the user calls the latest set where a generation's name would go.
inline constexpr const char* kLatestSetName = "najnowsza";

// The name of the folder of an older set: its local time of making, "2026-12-16_1530".
std::string GenerationName(const SetInfo& info);

// True for the names of generations only: "YYYY-MM-DD_HHMM", then perhaps "_2", "_3", ...
// for a name already taken, then perhaps "_bez-opisu" for a set that did not record what
// it is. Everything else in the folder of generations (a folder being made or removed
// starts with a dot) is no generation.
bool IsGenerationName(std::string_view name);

// The order of generations: true when `a` was made after `b`, by the time in the name,
// then by its number (a later set of the same minute took the next one).
bool NewerGeneration(std::string_view a, std::string_view b);

}  // namespace mero
