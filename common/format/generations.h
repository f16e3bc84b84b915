#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/format/set_info.h"

namespace mero {

// Older sets of a backup folder wait in this sub-folder, each in a folder of its own named
// by the local time the set was made, with the same file names as the latest set.
inline constexpr const char* kGenerationsFolder = "Poprzednie";
// A generation is assembled under the first dot-name and dropped under the second, so
// that a folder under a generation's name always holds a whole set.
inline constexpr const char* kNewGenerationPrefix = ".nowa-";
inline constexpr const char* kDroppedGenerationPrefix = ".usuwana-";
// Ends the name of a set that does not record when it was made.
inline constexpr const char* kWithoutInfoSuffix = "_bez-opisu";

// "2026-12-16_1530": the local time of `when`, as generations are named.
std::string GenerationStamp(std::int64_t when, int utc_offset_minutes);

// The local time a generation's name gives, read as if it were UTC: seconds since 1970
// of that reading; nothing for a name that is no generation's.
std::optional<std::int64_t> ParseGenerationStamp(std::string_view name);

// The name for a set made at `stamp`, among the folders `names` of the generations'
// folder: with "_2", "_3", ... past the highest number any of them (being made or dropped
// too) has for that stamp, and kWithoutInfoSuffix last for a set without info. A number
// freed by a dropped generation is never taken again: the order of the names is the
// order of the sets, and the oldest goes first.
std::string FreeGenerationName(const std::string& stamp, bool without_info,
                               const std::vector<std::string>& names);

// True for a name of the form of FreeGenerationName: a generation, never a folder being
// made or dropped.
bool IsGenerationName(std::string_view name);

// Whether two sets were made from the same program folder on the same machine.
bool SameSource(const SetInfo& a, const SetInfo& b);

}  // namespace mero
