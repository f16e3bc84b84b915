#pragma once

#include "common/gui/program_window.h"

namespace mero {

// The backup program's window: the choice between diskettes and a folder, Start, and
// the status panel and progress bar through which the run reports.
class TBackupFrm : public ProgramWindow {
  Q_OBJECT

 public:
  explicit TBackupFrm(const WindowEnv& env, QWidget* parent = nullptr);

  RadioGroup* const DiskDest;
  QPushButton* const ExitBtn;

 private:
  void FormActivate() override;
  void Start(const Location& location) override;
};

}  // namespace mero
