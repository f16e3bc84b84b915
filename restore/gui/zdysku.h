#pragma once

#include "common/gui/program_window.h"

namespace mero {

// The restore program's window: after a warning, fetches the archive from diskettes or
// a folder and recreates the files of the program folder from it.
class TOdtwForm : public ProgramWindow {
  Q_OBJECT

 public:
  explicit TOdtwForm(const WindowEnv& env, QWidget* parent = nullptr);

  RadioGroup* const OdtworzSrc;
  QPushButton* const CloseBtn;

 private:
  void FormActivate() override;
  void Start(const Location& location) override;
};

}  // namespace mero
