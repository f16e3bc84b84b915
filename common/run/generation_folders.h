#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/format/set_info.h"
#include "common/platform/file_system.h"

namespace mero {

// The folder of the older sets of backup folder `backup_dir`, ending in a separator.
std::string GenerationsDir(const std::string& backup_dir);

// One older set kept in a backup folder.
struct Generation {
  std::string name;             // its folder's, in the generations folder
  std::optional<SetInfo> info;  // what its sums say it is; none for a set without
};

// The names of the generations of `backup_dir`, newest first: only folders named as
// generations are, never one being made or dropped.
std::vector<std::string> GenerationNames(const std::string& backup_dir, FileSystem& fs);

// The same generations with what their sums say they are.
std::vector<Generation> ListGenerations(const std::string& backup_dir, FileSystem& fs);

// What a set's sums file at `sums_path` says the set is; none when it says nothing that
// can be read.
std::optional<SetInfo> ReadSetInfo(const std::string& sums_path, FileSystem& fs);

// Drops generation `name` of `backup_dir` so that no half of it is ever seen under its
// name: renamed to a dot-name first, then emptied and removed. Raises the IoError of the
// rename; what stays of it after that is a leftover for SettleGenerationLeftovers.
void DropGeneration(const std::string& backup_dir, const std::string& name, FileSystem& fs);

// Settles what an interrupted backup left in the generations folder of `backup_dir`, as
// the next backup does once the folder is recovered: a generation being made that holds
// a whole set (its replacement completed, only the renaming to its name was lost) gets
// its name; anything else being made or dropped is emptied and removed, and so is the
// generations folder once it holds nothing. Nothing while a plan of a replacement is
// there, which may still need them. Silent.
void SettleGenerationLeftovers(const std::string& backup_dir, FileSystem& fs);

}  // namespace mero
