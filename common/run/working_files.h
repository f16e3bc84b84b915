#pragma once

#include <string>
#include <vector>

#include "common/platform/file_system.h"

namespace mero {

// A restored file is written under its name with the first suffix; the file it replaces
// waits under the second until the whole set is in place.
inline constexpr const char* kRestoreTempSuffix = ".~odt";
inline constexpr const char* kRestoreAsideSuffix = ".~old";
// The same for the index copy and the volume in a backup's destination folder.
inline constexpr const char* kBackupTempSuffix = ".tmp";
inline constexpr const char* kBackupAsideSuffix = ".old";

// Removes from a program folder the working files a run made there and left: the
// staging pair with its sums and the files a restore writes beside the set's files or sets aside.
// Nothing is removed while an unfinished plan there may need it (see plan_recovery.h),
// and a set-aside file whose own name is free is kept, as it may be the only copy.
void RemoveProgramFolderLeftovers(const std::string& program_dir, FileSystem& fs);

// The working files the two functions above would remove now, by bare name.
std::vector<std::string> ProgramFolderLeftovers(const std::string& program_dir, FileSystem& fs);
std::vector<std::string> TransferFolderLeftovers(const std::string& dir, FileSystem& fs);

// Removes from a backup's destination folder the new index copy, volume and sums file
// written beside their names and the earlier ones set aside, unless a plan there needs
// them. The generations an interrupted backup was making or dropping there are the next
// backup's to settle (SettleGenerationLeftovers in generation_folders.h): a restore only
// reads the folder's sets and leaves them.
void RemoveTransferFolderLeftovers(const std::string& dir, FileSystem& fs);

// The working files one operation is answerable for: removed when it ends, however it
// ends, unless it succeeded, so that a failed, refused or interrupted operation leaves no
// half-made file behind. Removal never follows a link.
class WorkingFilesGuard {
 public:
  explicit WorkingFilesGuard(FileSystem& fs) : fs_(fs) {}
  ~WorkingFilesGuard();
  WorkingFilesGuard(const WorkingFilesGuard&) = delete;
  WorkingFilesGuard& operator=(const WorkingFilesGuard&) = delete;

  // From now on the file at `path` is removed unless the operation succeeds.
  void Add(const std::string& path);
  // Removes the file at `path` at once; false when it stays.
  bool RemoveNow(const std::string& path);
  // The operation succeeded: the files stay for the next one.
  void Keep() { paths_.clear(); }

 private:
  FileSystem& fs_;
  std::vector<std::string> paths_;
};

}  // namespace mero
