#pragma once

#include <string>
#include <vector>

#include "common/commit/plan_codec.h"
#include "common/platform/file_system.h"

namespace mero {

// Where the files of a plan in folder `dir` (ending in a separator) stand.

// Sub-folder `sub` of `dir`, ending in a separator.
std::string PlanSubDir(const std::string& dir, const std::string& sub);

// The folder the earlier files go aside into, ending in a separator. A kept set's folder
// may already carry its final name, when only the plan's removal was cut short.
std::string AsideDir(const std::string& dir, const Plan& plan, FileSystem& fs);

// The folder the new files wait in, ending in a separator: beside their names, or the
// folder of the plan's TakeFrom.
std::string TakeDir(const std::string& dir, const Plan& plan);

// The folder `name` of a kept set, without its separator, as a rename takes it.
std::string KeepFolder(const std::string& dir, const KeepAside& keep, const std::string& name);

// Which of an entry's three names hold a file.
struct FileState {
  bool name = false;
  bool temp = false;
  bool aside = false;
};
FileState LookAt(const std::string& dir, const std::string& take_dir, const std::string& aside_dir,
                 const PlanEntry& entry, FileSystem& fs);

// As before the plan: the current file (if any) at its name, the new one still beside it.
bool Untouched(const PlanEntry& entry, const FileState& state);

// One line for every file whose state the user must know; nothing for those as before.
std::string StateLines(const std::string& dir, const Plan& plan, FileSystem& fs);

// Removes the new files waiting beside their names; never those a plan takes from a
// folder, which are the earlier files a restore kept.
void DeleteTemps(const std::string& dir, const Plan& plan, FileSystem& fs);

}  // namespace mero
