/*
 * Puts folders in order at both ends of a run. At the start an interrupted replacement is settled
 * before leftovers are removed; at the end the WorkingFilesCleanUp destructor makes the same
 * removal in the folders given to Watch.
 */
#include "common/run/recovery.h"

#include "common/commit/plan_recovery.h"
#include "common/run/undo_folders.h"
#include "common/run/working_files.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

void RemoveLeftovers(const std::string& dir, FolderRole role, FileSystem& fs) {
  if (role == FolderRole::kProgram) {
    RemoveProgramFolderLeftovers(dir, fs);
    SettleUndoLeftovers(dir, fs);
  } else {
    RemoveTransferFolderLeftovers(dir, fs);
  }
}

}  // namespace

bool RecoverInterruptedCommit(const std::string& dir, FolderRole role, Env& env,
                              UserInterface& ui) {
  // A refusal returns before the removal, so the files a later recovery may need stay in place.
  if (RecoverReplacement(dir, ui, env.fs) == Recovery::kRefused) return false;
  RemoveLeftovers(dir, role, env.fs);
  return true;
}

bool TakeTransferFolder(RunLock& lock, const std::string& dir, const std::string& program_dir,
                        Env& env, UserInterface& ui) {
  // The lock comes first: recovery changes files that another run holding the folder may be using.
  if (!env.locks.TryTake(lock, dir, program_dir)) {
    ui.ShowMessage(kTransferBusy + dir);
    return false;
  }
  return RecoverInterruptedCommit(dir, FolderRole::kTransfer, env, ui);
}

WorkingFilesCleanUp::~WorkingFilesCleanUp() {
  if (program_) RemoveLeftovers(program_dir_, FolderRole::kProgram, fs_);
  if (transfer_) RemoveLeftovers(transfer_dir_, FolderRole::kTransfer, fs_);
}

// One folder is kept per role; a second call with the same role replaces the first.
void WorkingFilesCleanUp::Watch(const std::string& dir, FolderRole role) {
  if (role == FolderRole::kProgram) {
    program_dir_ = dir;
    program_ = true;
  } else {
    transfer_dir_ = dir;
    transfer_ = true;
  }
}

}  // namespace mero
