#pragma once

#include <QRect>
#include <QWidget>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>

#include "common/gui/window_env.h"
#include "common/run_support.h"
#include "common/user_interface.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace mero {

class RadioGroup;
class TAboutBox;
class WindowUi;

// Where one program's window puts its controls, in pixels of its client area.
struct WindowLayout {
  const char* name;  // the window's object name, also its caption until activation
  QSize client;
  QPoint position;  // where it first shows on the screen
  const char* choice_name;
  QRect choice;     // the radio group: diskettes or a folder
  QRect drive_box;  // lies over the group, beside its first item
  QPoint label;
  QRect edit;  // the folder; its "…" button follows it
  QRect progress;
  QRect start;
  const char* exit_name;
  QRect exit;
  QRect about;
  int status_top;  // the status bar spans the width below
};

// What both programs' windows share: the dialog frame, the controls of the location
// (the choice, the folder with its label and "…" button, the drive list), Start and the
// exit button, the status panel and progress bar through which a run reports, the About
// box, and the error box for an error that leaves a handler.
class ProgramWindow : public QWidget {
  Q_OBJECT

 public:
  ~ProgramWindow() override;

  // Shown by "O programie ..."; none in tests that do not need it.
  void SetAboutBox(TAboutBox* box) { about_box_ = box; }

  const std::string& ProgramDir() const { return program_dir_; }
  const std::string& BackupDir() const { return backup_dir_; }
  // The caption of the plain message boxes and of the error box.
  const QString& AppTitle() const { return app_title_; }
  // How the runs reach this window.
  UserInterface& Ui();

  QPushButton* StartBtn;
  QLabel* StatusBar;
  QLabel* LokLbl;
  QLineEdit* EdLok;
  QToolButton* LokBtn;
  QProgressBar* ProgressBar;
  QComboBox* DiskBox;
  QPushButton* Button1;

 protected:
  // The captions are those of the question box and of the error box. With
  // `events_on_progress` the window handles its events at progress steps too.
  ProgramWindow(const WindowEnv& env, const WindowLayout& layout, const char* confirm_caption,
                const char* error_caption, bool events_on_progress, QWidget* parent);

  void showEvent(QShowEvent* event) override;

  // The first activation: the window's own texts, then ShowLocation.
  virtual void FormActivate() = 0;
  // What Start does with the location the controls show; an error it raises is shown
  // in the error box once the buttons are enabled again.
  virtual void Start(const Location& location) = 0;

  // The remembered folder in the edit (`fallback` when none is), the removable drives
  // in the list, and the controls of the chosen mode.
  void ShowLocation(const char* fallback);
  void UpdateLocationControls();
  // The Tab key visits the controls in this order.
  static void SetTabOrder(std::initializer_list<QWidget*> order);

  WindowEnv env_;
  std::string program_dir_;
  std::string backup_dir_;
  QString app_title_;
  RadioGroup* const choice_;
  QPushButton* const exit_;

 private:
  void StartBtnClick();
  void LokBtnClick();
  void Button1Click();
  void ReportError(std::exception_ptr error);

  TAboutBox* about_box_ = nullptr;
  std::unique_ptr<WindowUi> ui_;
  bool activated_ = false;
};

}  // namespace mero
