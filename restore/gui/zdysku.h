#pragma once

#include <QWidget>
#include <exception>
#include <memory>
#include <string>

#include "common/gui/window_env.h"
#include "common/user_interface.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace mero {

class RadioGroup;
class TAboutBox;
class WindowUi;

// The restore program's window: after a warning, fetches the archive from diskettes or
// a folder and recreates the files of the program folder from it.
class TOdtwForm : public QWidget {
  Q_OBJECT

 public:
  explicit TOdtwForm(const WindowEnv& env, QWidget* parent = nullptr);
  ~TOdtwForm() override;

  // Shown by "O programie ..."; none in tests that do not need it.
  void SetAboutBox(TAboutBox* box) { about_box_ = box; }

  // Empty until the window is activated.
  const std::string& ProgramDir() const { return program_dir_; }
  const std::string& BackupDir() const { return backup_dir_; }
  // The caption of the plain message boxes and of the error box.
  const QString& AppTitle() const { return app_title_; }
  // How the operations reach this window.
  UserInterface& Ui();

  RadioGroup* OdtworzSrc;
  QLabel* LokLbl;
  QLineEdit* EdLok;
  QPushButton* StartBtn;
  QPushButton* CloseBtn;
  QLabel* StatusBar;
  QProgressBar* ProgressBar;
  QComboBox* DiskBox;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();
  void InitMessages();
  void LoadSettings();
  void FillDriveBox();
  void UpdateLocationControls();
  char ChosenDriveLetter() const;

  void OdtworzSrcClick();
  void StartBtnClick();
  void CloseBtnClick();
  void Button1Click();
  void ReportError(std::exception_ptr error);

  WindowEnv env_;
  std::string program_dir_;
  std::string backup_dir_;
  QString app_title_;
  TAboutBox* about_box_ = nullptr;
  std::unique_ptr<WindowUi> ui_;
  bool activated_ = false;
};

}  // namespace mero
