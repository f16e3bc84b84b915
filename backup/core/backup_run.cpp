#include "backup/core/backup_run.h"

#include "backup/core/backup.h"
#include "common/format/backup_set.h"
#include "common/messages.h"
#include "common/platform/stop_request.h"
#include "common/recovery.h"

namespace mero {

RunOutcome RunBackup(const BackupRequest& request, Env& env, UserInterface& ui) {
  // Before the first file is touched: a request to stop ends the run by its failure path.
  const StopOnSignals stop_on_signals;
  RunOutcome outcome;
  RunLock lock;
  if (!TakeRunLock(lock, request.program_dir, ui)) return outcome;
  // A folder left half restored must never be saved as a backup.
  if (!RecoverInterruptedCommit(request.program_dir, FolderRole::kProgram, env, ui)) {
    return outcome;
  }
  WorkingFilesCleanUp clean_up(env.fs);
  clean_up.Watch(request.program_dir, FolderRole::kProgram);
  const RunUnderWay running(ui);

  const Location& to = request.destination;
  RunLock destination_lock;
  if (to.folder) {
    if (!TakeFolder(*to.folder, backup_msg::kFolderRequired,
                    backup_msg::Text(backup_msg::kPathMissing).c_str(), ui, env.fs, outcome) ||
        !TakeTransferFolder(destination_lock, outcome.folder, request.program_dir, env, ui)) {
      return outcome;
    }
    clean_up.Watch(outcome.folder, FolderRole::kTransfer);
  }
  if (to.folder) {
    outcome.done = WriteToFolder(request.program_dir, BackupSet(), outcome.folder, ui, env.fs);
  } else if (PackBackupSet(request.program_dir, BackupSet(), ui, env.fs)) {
    ui.ShowProgressBar(true);
    outcome.done = WriteToDiskettes(request.program_dir, to.drive, ui, env.drives, env.fs);
  }
  ui.ShowProgressBar(false);
  return outcome;
}

}  // namespace mero
