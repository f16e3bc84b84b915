/*
 * Ties the backup program's logic to its Qt window: the base class gets the layout and a factory
 * that builds the logic around its view.
 */
#include "backup/gui/backup_main.h"

#include "backup/window/backup_window.h"

namespace mero {

TBackupFrm::TBackupFrm(const WindowEnv& env, Dialogs& dialogs, QWidget* parent)
    : ProgramWindow(
          kBackupWindowLayout, dialogs,
          [&env](mero::WindowView& view) { return std::make_unique<BackupWindow>(env, view); },
          parent) {}

}  // namespace mero
