#pragma once

#include "common/gui/program_window.h"
#include "common/window/window_env.h"

namespace mero {

// The backup program's window in Qt: the choice between diskettes and a folder, Start,
// and the status panel and progress bar through which the run reports.
class TBackupFrm : public ProgramWindow {
  Q_OBJECT

 public:
  TBackupFrm(const WindowEnv& env, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace mero
