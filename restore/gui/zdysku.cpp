/*
 * Joins the restore's layout and logic to the shared Qt window, through a factory holding `env` by
 * reference.
 */
#include "restore/gui/zdysku.h"

#include "restore/window/restore_window.h"

namespace mero {

TOdtwForm::TOdtwForm(const WindowEnv& env, Dialogs& dialogs, QWidget* parent)
    : ProgramWindow(
          kRestoreWindowLayout, dialogs,
          [&env](mero::WindowView& view) { return std::make_unique<RestoreWindow>(env, view); },
          parent) {}

}  // namespace mero
