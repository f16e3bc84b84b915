#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/platform/windows_api.h"
#include "common/win32/gdi.h"
#include "common/window/layout.h"
#include "common/window/program_window_logic.h"
#include "common/window/window_view.h"

namespace mero::win32 {

class AboutBox;

// A control's identifier: clear of IDOK and IDCANCEL, which the dialog keys send, and
// what a test driver finds the control by (the group is 100, the status bar 111).
inline int IdOf(Control control) {
  return 99 + static_cast<int>(control);
}

// One program's main window from plain Win32 and common controls: a dialog frame with
// the controls of the layout, scaled by the monitor's DPI, the form's font, the status
// bar and the progress bar. It shows what the window logic tells it and forwards the
// user's events to the logic; it decides nothing. Its class is "T" and the layout's name.
class MainWindow : public WindowView {
 public:
  MainWindow(const WindowLayout& layout, const AboutBoxLayout& about);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Where the events go; set before Run.
  void SetLogic(ProgramWindowLogic* logic) { logic_ = logic; }
  // Shows the window and runs the message loop until it is closed; the exit code.
  int Run();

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
  // A window of class "TListDialog" owned by this one: the label (id 101), the list box
  // (id 102), the selected line's whole text (id 103) and "Zamknij" (IDOK).
  void ShowList(const ListDialog& dialog) override;
  // The schedule dialog (schedule_dialog.h).
  ScheduleAnswer ShowSchedule(const ScheduleDialog& dialog) override;
  void ProcessEvents() override;
  void Close() override;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  void Layout();
  void FitLabel();
  // The set list, which the window draws: its width dropped down, and each row's height
  // and picture with its line broken to that width.
  void FitSetList();
  int SetRowMargin() const;
  int SetRowHeight(int row) const;
  void DrawSetRow(const DRAWITEMSTRUCT& item) const;
  void Command(int id, int code, HWND from);
  void MarkDefault(HWND focused);
  bool PreTranslate(MSG& msg);
  HWND Item(Control c) const { return ::GetDlgItem(hwnd_, IdOf(c)); }
  int Scale(int v) const { return ::MulDiv(v, static_cast<int>(dpi_), 96); }

  const WindowLayout& layout_;
  std::wstring class_name_;
  ProgramWindowLogic* logic_ = nullptr;
  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;
  Font font_;
  int choice_ = -1;
  HWND focus_ = nullptr;  // the control that had the focus when the window was left
  std::unique_ptr<AboutBox> about_;
  std::vector<std::wstring> set_lines_;
  int set_text_width_ = 0;
};

}  // namespace mero::win32
