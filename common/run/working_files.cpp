/*
 * Finds the working files that backups and restores leave behind and removes them, either in a
 * sweep of a folder or through a guard. The two remove functions clear just the names the two list
 * functions return at that moment, so the rules for what may go live in the list functions alone.
 * WorkingFilesGuard instead clears the paths registered with it when it is destroyed.
 */
#include "common/run/working_files.h"

#include <algorithm>
#include <cerrno>

#include "common/commit/plan_file.h"
#include "common/format/archive_format.h"
#include "common/format/set_sums.h"

namespace mero {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  // Strictly longer, so a file named just `.~old` does not match: no name would be left once the
  // suffix is cut off.
  return text.size() > tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A set-aside file is only a leftover while the file it stood in for is there.
bool LeftAside(const std::string& dir, const std::string& name, const std::string& suffix,
               FileSystem& fs) {
  return EndsWith(name, suffix) && fs.FileExists(dir + name.substr(0, name.size() - suffix.size()));
}

bool PlanThere(const std::string& dir, FileSystem& fs) {
  // Any answer but ENOENT counts as a plan, so a journal that cannot be examined also holds back
  // the removal.
  return fs.Examine(dir + kJournalName) != ENOENT;
}

// Something other than a plain file there is not ours to remove.
void RemoveAll(const std::string& dir, const std::vector<std::string>& names, FileSystem& fs) {
  for (const std::string& name : names) fs.ClearWorkingName(dir + name);
}

}  // namespace

std::vector<std::string> ProgramFolderLeftovers(const std::string& program_dir, FileSystem& fs) {
  std::vector<std::string> names;
  for (const char* name : {kStagingIndexName, kStagingDataName, kStagingSumsName}) {
    if (fs.Examine(program_dir + name) == 0) names.emplace_back(name);
  }
  // The staging files above are listed even while a plan is there; only the restore's temporary
  // and set-aside files wait for it to go.
  if (PlanThere(program_dir, fs)) return names;
  for (const std::string& name : fs.ListFiles(program_dir)) {
    if (EndsWith(name, kRestoreTempSuffix) ||
        LeftAside(program_dir, name, kRestoreAsideSuffix, fs)) {
      names.push_back(name);
    }
  }
  return names;
}

std::vector<std::string> TransferFolderLeftovers(const std::string& dir, FileSystem& fs) {
  std::vector<std::string> names;
  if (PlanThere(dir, fs)) return names;
  for (const std::string& name :
       {std::string(kIndexCopyName), std::string(kFirstVolumeName), SumsName(1)}) {
    const std::string temp = name + kBackupTempSuffix;
    const std::string aside = name + kBackupAsideSuffix;
    if (fs.Examine(dir + temp) == 0) names.push_back(temp);
    if (fs.Examine(dir + aside) == 0 && LeftAside(dir, aside, kBackupAsideSuffix, fs)) {
      names.push_back(aside);
    }
  }
  return names;
}

void RemoveProgramFolderLeftovers(const std::string& program_dir, FileSystem& fs) {
  RemoveAll(program_dir, ProgramFolderLeftovers(program_dir, fs), fs);
}

void RemoveTransferFolderLeftovers(const std::string& dir, FileSystem& fs) {
  RemoveAll(dir, TransferFolderLeftovers(dir, fs), fs);
}

WorkingFilesGuard::~WorkingFilesGuard() {
  for (const std::string& path : paths_) fs_.ClearWorkingName(path);
}

void WorkingFilesGuard::Add(const std::string& path) {
  if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) paths_.push_back(path);
}

bool WorkingFilesGuard::RemoveNow(const std::string& path) {
  // Forgotten even if the removal then fails, so the destructor does not try this path again.
  std::erase(paths_, path);
  return fs_.ClearWorkingName(path) == 0;
}

}  // namespace mero
