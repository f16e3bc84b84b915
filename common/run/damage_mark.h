#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/platform/file_system.h"

namespace mero {

// A small file of its own that a check puts in the folder of a kept set it found damaged,
// beside the set's files, which it never touches; the listing shows it.
inline constexpr const char* kDamageMarkName = "Merolinta-uszkodzona.txt";

struct DamageMark {
  std::string checked;   // when the check found it, as the history writes the time
  std::string identity;  // the set's identity from its sums; "" where they cannot be read
  std::string problem;   // what the check found, in Polish

  bool operator==(const DamageMark&) const = default;
};

// The mark as its file holds it, and back; nothing for a file that is no whole mark.
std::string DamageMarkText(const DamageMark& mark);
std::optional<DamageMark> ParseDamageMark(std::string_view text);

// The mark in set folder `dir` (ending in a separator); nothing where there is none or it
// cannot be read. Never raises.
std::optional<DamageMark> ReadDamageMark(FileSystem& fs, const std::string& dir);
// Puts `mark` in `dir` in place of any before. "" when it is there; else why not. Never
// raises.
std::string WriteDamageMark(FileSystem& fs, const std::string& dir, const DamageMark& mark);
// Removes the mark in `dir`, as once the set there is whole: a mark of a set that has
// since moved on. Silent.
void RemoveDamageMark(FileSystem& fs, const std::string& dir);

// What is wrong with one set, and which set it is.
struct SetDamage {
  std::string identity;
  std::string problem;
  std::string checked{};  // when a check's mark said so; "" for what a quick look found now
};

// What a quick look (the sums read, the lengths compared) or an earlier check's mark finds
// wrong with the latest set of backup folder `dir` (ending in a separator), as a backup
// asks before it moves that set aside; nothing when nothing, or there is no set. Never
// raises.
std::optional<SetDamage> LatestSetDamage(FileSystem& fs, const std::string& dir);

// Once a backup has put its new set in place of that damaged one: the older set that is
// now a generation of `dir` carries the mark (found at `damage.checked`, else `now`), and
// the mark beside the new latest set goes. Silent.
void MarkMovedSet(FileSystem& fs, const std::string& dir, const SetDamage& damage,
                  const std::string& now);

}  // namespace mero
