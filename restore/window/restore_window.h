#pragma once

#include "common/window/program_window_logic.h"

namespace mero {

extern const WindowLayout kRestoreWindowLayout;
extern const AboutBoxLayout kRestoreAboutLayout;

// What the restore program's window does: Start, after the warning, fetches the set from
// diskettes or a folder and recreates the program folder's files from it.
class RestoreWindow : public ProgramWindowLogic {
 public:
  RestoreWindow(const WindowEnv& env, WindowView& view);

 private:
  WindowTexts Texts() const override;
  void Start(const Location& location) override;
};

}  // namespace mero
