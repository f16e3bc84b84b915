#pragma once

#include "common/window/program_window_logic.h"

namespace mero {

extern const WindowLayout kBackupWindowLayout;
extern const AboutBoxLayout kBackupAboutLayout;

// What the backup program's window does: Start packs the backup set and writes it to
// diskettes or the folder, and remembers a folder that passed its checks.
class BackupWindow : public ProgramWindowLogic {
 public:
  BackupWindow(const WindowEnv& env, WindowView& view);

 private:
  WindowTexts Texts() const override;
  void Start(const Location& location) override;
};

}  // namespace mero
