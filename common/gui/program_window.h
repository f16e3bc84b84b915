#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "common/gui/dialogs.h"
#include "common/window/program_window_logic.h"
#include "common/window/window_view.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace mero {

class RadioGroup;
class WrappedRows;
class TAboutBox;

// The Qt face of both programs' windows: the controls made from the layout, the view
// that the window logic drives, and the events forwarded to it. It decides nothing.
class ProgramWindow : public QWidget, private WindowView {
  Q_OBJECT

 public:
  using MakeLogic = std::function<std::unique_ptr<ProgramWindowLogic>(mero::WindowView&)>;

  ~ProgramWindow() override;

  // Shown by "O programie ..."; none in tests that do not need it.
  void SetAboutBox(TAboutBox* box) { about_box_ = box; }

  const std::string& ProgramDir() const { return logic_->ProgramDir(); }
  const std::string& BackupDir() const { return logic_->BackupDir(); }
  // The caption of the plain message boxes and of the error box.
  const std::string& AppTitle() const { return logic_->AppTitle(); }
  // How the runs reach this window.
  UserInterface& Ui() { return logic_->Ui(); }

 protected:
  ProgramWindow(const WindowLayout& layout, Dialogs& dialogs, const MakeLogic& make_logic,
                QWidget* parent);

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Return and Enter press the focused button, elsewhere the default one, as in the
  // system's dialogs; the controls pass on what they do not use themselves.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* Widget(Control control) const;

  void SetText(Control control, const std::string& text) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetVisible(Control control, bool visible) override;
  void SetFocus(Control control) override;
  std::string EditText() const override;
  int Choice() const override;
  void SetChoice(int index) override;
  void SetDrives(const std::vector<std::string>& items, int selected) override;
  int SelectedDrive() const override;
  void SetSets(const std::vector<std::string>& items, int selected) override;
  int SelectedSet() const override;
  void SetProgressRange(std::int32_t min, std::int32_t max) override;
  void SetProgressPosition(std::int32_t position) override;
  bool ShowBox(BoxKind kind, const std::string& caption, const std::string& text) override;
  std::string PickFolder(const std::string& caption, const std::string& start) override;
  void ShowAboutBox() override;
  void ShowList(const ListDialog& dialog) override;
  ScheduleAnswer ShowSchedule(const ScheduleDialog& dialog) override;
  void ProcessEvents() override;
  void Close() override;

  // The controls, each named as the layout names it; tests find them by those names.
  RadioGroup* const choice_;
  QPushButton* const exit_;
  QPushButton* start_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* label_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QToolButton* browse_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QComboBox* drive_box_ = nullptr;
  QPushButton* about_ = nullptr;
  QComboBox* set_box_ = nullptr;  // where the layout has one
  WrappedRows* set_rows_ = nullptr;
  QPushButton* into_ = nullptr;
  QPushButton* undo_ = nullptr;
  QLabel* set_label_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* progress_text_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* history_ = nullptr;
  QPushButton* schedule_ = nullptr;
  Dialogs& dialogs_;
  QAbstractButton* default_button_ = nullptr;
  TAboutBox* about_box_ = nullptr;
  std::unique_ptr<ProgramWindowLogic> logic_;
  bool activated_ = false;
};

}  // namespace mero
