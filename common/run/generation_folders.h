#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/format/set_info.h"
#include "common/platform/file_system.h"

namespace mero {

// The folder of the older sets of backup folder `backup_dir`, ending in a separator.
std::string GenerationsDir(const std::string& backup_dir);

// What stands at the generations folder of `backup_dir`, or at generation `name` of it:
// 0 for a folder or nothing at all; else ELOOP for a link (a reparse point on Windows),
// ENOTDIR for a file, EINVAL for anything else. Such a thing is never followed, written
// through nor emptied.
int GenerationsDirRefusal(const std::string& backup_dir, FileSystem& fs);
int GenerationRefusal(const std::string& backup_dir, const std::string& name, FileSystem& fs);
// "…/Poprzednie to dowiązanie symboliczne, a nie folder." for `path` (ending in a
// separator or not) and a code of GenerationsDirRefusal.
std::string NotAGenerationsFolderText(const std::string& path, int code);

// One older set kept in a backup folder.
struct Generation {
  std::string name;             // its folder's, in the generations folder
  std::optional<SetInfo> info;  // what its sums say it is; none for a set without
};

// The names of the generations of `backup_dir`, newest first: only folders named as
// generations are, never one being made or dropped; none when the generations folder is
// not a folder.
std::vector<std::string> GenerationNames(const std::string& backup_dir, FileSystem& fs);

// The same generations with what their sums say they are.
std::vector<Generation> ListGenerations(const std::string& backup_dir, FileSystem& fs);

// What a set's sums file at `sums_path` says the set is; none when it says nothing that
// can be read.
std::optional<SetInfo> ReadSetInfo(const std::string& sums_path, FileSystem& fs);

// Drops generation `name` of `backup_dir` so that no half of it is ever seen under its
// name: renamed to a dot-name first, then emptied and removed. Raises the IoError of the
// rename; what stays of it after that is a leftover for SettleGenerationLeftovers. One that
// is no folder is refused (IoError with the code of GenerationRefusal), left as it is.
void DropGeneration(const std::string& backup_dir, const std::string& name, FileSystem& fs);

// Settles what an interrupted backup left in the generations folder of `backup_dir`, as
// the next backup does once the folder is recovered: a generation being made that holds
// a whole set (its replacement completed, only the renaming to its name was lost) gets
// its name; anything else being made or dropped is emptied and removed, and so is the
// generations folder once it holds nothing. Nothing while a plan of a replacement is
// there, which may still need them, nor when the generations folder is not a folder.
// Silent.
void SettleGenerationLeftovers(const std::string& backup_dir, FileSystem& fs);

}  // namespace mero
