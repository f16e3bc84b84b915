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

// The backup program's window: the choice between diskettes and a folder, Start, and
// the status panel and progress bar through which the operations report.
class TBackupFrm : public QWidget {
  Q_OBJECT

 public:
  explicit TBackupFrm(const WindowEnv& env, QWidget* parent = nullptr);
  ~TBackupFrm() override;

  // Shown by "O programie ..."; none in tests that do not need it.
  void SetAboutBox(TAboutBox* box) { about_box_ = box; }

  const std::string& ProgramDir() const { return program_dir_; }
  const std::string& BackupDir() const { return backup_dir_; }
  // The caption of the plain message boxes and of the error box.
  const QString& AppTitle() const { return app_title_; }
  // How the operations reach this window.
  UserInterface& Ui();

  QPushButton* StartBtn;
  QLabel* StatusBar;
  RadioGroup* DiskDest;
  QLabel* LokLbl;
  QLineEdit* EdLok;
  QProgressBar* ProgressBar;
  QPushButton* ExitBtn;
  QComboBox* DiskBox;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();
  void InitMessages();
  void LoadSettings();
  void SaveSettings();
  void FillDriveBox();
  void UpdateLocationControls();
  char ChosenDriveLetter() const;

  void DiskDestClick();
  void StartBtnClick();
  void ExitBtnClick();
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
