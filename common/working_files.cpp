/*
 * Clears away the working files that a run leaves in the program folder or the transfer folder,
 * and those a WorkingFilesGuard still lists when it is destroyed. While a folder holds a journal,
 * its temporary and set-aside files stay, since the replacement planned there may still need them.
 */
#include "common/working_files.h"

#include <algorithm>
#include <cerrno>

#include "common/commit/replace_files.h"
#include "common/format/archive_format.h"
#include "common/format/set_sums.h"

namespace mero {
namespace {

// A name that is nothing but the tail does not count, so RemoveAside is left with a name of at
// least one character.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A set-aside file is only a leftover while the file it stood in for is there.
void RemoveAside(const std::string& dir, const std::string& name, const std::string& suffix,
                 FileSystem& fs) {
  const std::string own_name = name.substr(0, name.size() - suffix.size());
  if (fs.FileExists(dir + own_name)) fs.ClearWorkingName(dir + name);
}

// Something other than a plain file there is not ours to remove.
void Remove(const std::string& path, FileSystem& fs) {
  fs.ClearWorkingName(path);
}

// Any answer but ENOENT counts as a plan, so a journal that cannot be examined also holds the
// clean-up back.
bool PlanThere(const std::string& dir, FileSystem& fs) {
  return fs.Examine(dir + kJournalName) != ENOENT;
}

}  // namespace

void RemoveProgramFolderLeftovers(const std::string& program_dir, FileSystem& fs) {
  Remove(program_dir + kStagingIndexName, fs);
  Remove(program_dir + kStagingDataName, fs);
  Remove(program_dir + kStagingSumsName, fs);
  // The staging files above go even when a plan is there; only the restore's temporary and
  // set-aside files wait for it.
  if (PlanThere(program_dir, fs)) return;
  for (const std::string& name : fs.ListFiles(program_dir)) {
    if (EndsWith(name, kRestoreTempSuffix)) Remove(program_dir + name, fs);
    if (EndsWith(name, kRestoreAsideSuffix)) {
      RemoveAside(program_dir, name, kRestoreAsideSuffix, fs);
    }
  }
}

void RemoveTransferFolderLeftovers(const std::string& dir, FileSystem& fs) {
  if (PlanThere(dir, fs)) return;
  // Tries three fixed names instead of listing the folder, so other files with the same suffixes
  // are left alone.
  for (const std::string& name :
       {std::string(kIndexCopyName), std::string(kFirstVolumeName), SumsName(1)}) {
    Remove(dir + name + kBackupTempSuffix, fs);
    RemoveAside(dir, name + kBackupAsideSuffix, kBackupAsideSuffix, fs);
  }
}

WorkingFilesGuard::~WorkingFilesGuard() {
  for (const std::string& path : paths_) fs_.ClearWorkingName(path);
}

void WorkingFilesGuard::Add(const std::string& path) {
  if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) paths_.push_back(path);
}

bool WorkingFilesGuard::RemoveNow(const std::string& path) {
  // Off the list first: the destructor will not try this path again, even when the removal below
  // fails.
  std::erase(paths_, path);
  return fs_.ClearWorkingName(path) == 0;
}

}  // namespace mero
