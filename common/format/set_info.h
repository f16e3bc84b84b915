#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mero {

// What a backup set is, as its sums file records it: when and where it was made, by
// what, and how much it holds.
struct SetInfo {
  std::int64_t made = 0;        // seconds since 1970-01-01 00:00 UTC
  int utc_offset_minutes = 0;   // of the local time of the machine that made it
  std::string source;           // the program folder as the run was given it
  std::string source_resolved;  // the same, absolute and with its links resolved
  std::string machine;          // the machine's name
  std::string program;          // the program that made it, and its version
  std::string version;
  std::int64_t files = 0;  // of the backup set, and their bytes
  std::int64_t bytes = 0;

  bool operator==(const SetInfo&) const = default;
};

// "2026-12-16T14:30:05Z".
std::string UtcText(std::int64_t when);
// "2026-12-16T15:30:05+01:00": the local time with its offset.
std::string LocalText(std::int64_t when, int utc_offset_minutes);
// The local time as people read it: "2026-12-16 15:30".
std::string LocalShortText(std::int64_t when, int utc_offset_minutes);
// The two back, strictly in the forms above; nothing for any other text.
std::optional<std::int64_t> ParseUtcText(std::string_view text);
// The moment and the offset.
std::optional<std::pair<std::int64_t, int>> ParseLocalText(std::string_view text);

}  // namespace mero
