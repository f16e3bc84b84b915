#include "restore/core/restore_run.h"

#include "common/messages.h"
#include "common/recovery.h"
#include "restore/core/wczytaj.h"

namespace mero {

RunOutcome RunRestore(const RestoreRequest& request, Env& env, UserInterface& ui) {
  RunOutcome outcome;
  RunLock lock;
  if (!TakeRunLock(lock, request.program_dir, ui)) return outcome;
  RecoverInterruptedCommit(request.program_dir, env, ui);
  if (!request.confirmed && !ui.AskWarning(restore_msg::kWarningCaption, restore_msg::kWarning)) {
    return outcome;
  }
  const RunUnderWay running(ui);

  const Location& from = request.source;
  if (from.folder && !TakeFolder(*from.folder, restore_msg::kFolderRequired, kPathMissingText, ui,
                                 env.fs, outcome)) {
    return outcome;
  }
  const bool fetched =
      from.folder ? ReadFromFolder(outcome.folder, request.program_dir, ui, env.fs)
                  : ReadFromDiskettes(from.drive, request.program_dir, ui, env.drives, env.fs);
  if (!fetched) return outcome;
  // The unpacking shows no progress; the bar of the fetch goes.
  ui.ShowProgressBar(false);
  outcome.done = UnpackArchive(request.program_dir, ui, env.fs);
  return outcome;
}

}  // namespace mero
