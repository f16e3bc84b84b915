#pragma once

#include "common/gui/program_window.h"
#include "common/window/window_env.h"

namespace mero {

// The restore program's window in Qt: after a warning, fetches the archive from
// diskettes or a folder and recreates the files of the program folder from it.
class TOdtwForm : public ProgramWindow {
  Q_OBJECT

 public:
  TOdtwForm(const WindowEnv& env, Dialogs& dialogs, QWidget* parent = nullptr);
};

}  // namespace mero
