#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/win32/gdi.h"

namespace mero::win32 {

// A rectangle of the layout, in pixels at 96 DPI.
struct Box {
  int x, y, w, h;
};

// The controls of a program window. The numbers are their control identifiers; they
// keep clear of IDOK and IDCANCEL, which the dialog keys send.
enum class Control : int {
  kChoice = 100,  // the group box of the radio group
  kItem0,         // its two items
  kItem1,
  kDriveBox,
  kLabel,
  kEdit,
  kBrowse,  // "…" beside the edit
  kProgress,
  kStart,
  kExit,
  kAbout,
  kStatus,
};

// Where one window puts its controls and in which order the Tab key visits them.
struct WindowSpec {
  const wchar_t* class_name;  // what a test driver looks the window up by
  int client_w, client_h;
  int left, top;  // where the window first shows on the screen
  Box choice, drive_box;
  int label_x, label_y;
  Box edit, progress, start, exit, about;
  int status_top;  // the status bar spans the width below, 19 high
  // The focusable controls in tab order; the label comes right before the edit so
  // that its accelerator moves the focus there.
  std::vector<Control> tab_order;
};

// What the window reports; the window logic decides what follows.
struct WindowEvents {
  std::function<void()> activated;  // once, when the window first shows
  std::function<void()> choice_clicked;
  std::function<void()> start_clicked;
  std::function<void()> exit_clicked;
  std::function<void()> browse_clicked;
  std::function<void()> about_clicked;
  // An error that left a handler: shown in the error box.
  std::function<void(std::exception_ptr)> failed;
};

// The kinds of modal box.
enum class BoxKind {
  kPlain,         // no icon, OK
  kQuestion,      // question icon, Yes (default) and No
  kStopQuestion,  // stop icon, Yes (default) and No
  kError,         // stop icon, OK
};

// One program's main window from plain Win32 and common controls: a dialog frame with
// the controls of `spec`, scaled by the monitor's DPI, the MS Sans Serif 11-pixel font
// (or the system's replacement), the status bar and the progress bar. It only shows what
// it is told and reports events; it decides nothing.
class MainWindow {
 public:
  MainWindow(const WindowSpec& spec, WindowEvents events);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

  void SetCaption(const std::string& text);
  void SetText(Control c, const std::string& text);
  std::string Text(Control c) const;
  void SetVisible(Control c, bool visible);
  void SetEnabled(Control c, bool enabled);
  void Focus(Control c);
  // The radio group: the chosen item, 0 or 1 (-1 for none).
  void SetChoice(int index);
  int Choice() const;
  // The drive list.
  void SetDriveItems(const std::vector<std::string>& items, int selected);
  std::vector<std::string> DriveItems() const;
  int DriveSelected() const;
  // The progress bar's range and position.
  void SetProgressRange(int min, int max);
  void SetProgressPosition(int position);

  // Dispatches every message waiting in the thread's queue and returns when it is empty.
  void ProcessPendingMessages();
  // Shows the window and runs the message loop until it is closed; the exit code.
  int Run(class AboutBox* about);

  bool ShowBox(BoxKind kind, const std::string& caption, const std::string& text);
  // The system's folder picker opened at `start`: the folder chosen, or "" on Cancel.
  std::string ChooseFolder(const std::string& caption, const std::string& start);
  void Close();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  void Layout();
  void Command(int id, int code, HWND from);
  void Forward(const std::function<void()>& handler);
  bool PreTranslate(MSG& msg);
  HWND Item(Control c) const { return ::GetDlgItem(hwnd_, static_cast<int>(c)); }
  int Scale(int v) const { return ::MulDiv(v, dpi_, 96); }
  void FitLabel();

  const WindowSpec spec_;
  WindowEvents events_;
  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;
  Font font_;
  int choice_ = -1;
  bool activated_ = false;
  int handlers_ = 0;  // handlers under way; a close waits until they have returned
  bool close_pending_ = false;
  AboutBox* about_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was left
};

}  // namespace mero::win32
