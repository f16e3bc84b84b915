/*
 * Gives a window built in code, not from a dialog template, the life of a modal dialog.
 * CreateDialogWindow leaves it hidden, so the caller adds the controls before RunModal shows it
 * and loops. After the loop the window still exists, and its controls must be read before
 * CloseModal destroys them.
 */
#include "common/win32/modal_dialog.h"

#include <algorithm>

namespace mero::win32 {

void RegisterDialogClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  // A second registration fails and leaves the first.
  ::RegisterClassExW(&wc);
}

HWND CreateDialogWindow(const wchar_t* class_name, const wchar_t* caption, SIZE outer, HWND owner,
                        int offset, void* state) {
  RECT over{};
  ::GetWindowRect(owner, &over);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  const auto within = [](LONG at, LONG size, LONG low, LONG high) {
    // The low edge is applied last, so a dialog too big for the screen keeps its top left corner
    // visible: at 50, size 1200, between 0 and 1000, min gives -200 and max gives 0.
    return static_cast<int>(std::max(low, std::min(at, high - size)));
  };
  const int x = within(over.left + offset, outer.cx, work.left, work.right);
  const int y = within(over.top + offset, outer.cy, work.top, work.bottom);
  return ::CreateWindowExW(kDialogExStyle, class_name, caption, kDialogStyle, x, y, outer.cx,
                           outer.cy, owner, nullptr, ::GetModuleHandleW(nullptr), state);
}

void RunModal(HWND owner, HWND window, HWND focus, const bool& open) {
  // The owner takes no input until the dialog is closed.
  ::EnableWindow(owner, FALSE);
  ::ShowWindow(window, SW_SHOWNORMAL);
  if (focus != nullptr) ::SetFocus(focus);
  MSG msg{};
  // The window's procedure clears `open` during a dispatch, so it is read again before each wait.
  while (open && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(window, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  // GetMessageW has taken WM_QUIT off the queue; posted again, it ends the outer loop with the
  // same exit code.
  if (msg.message == WM_QUIT && open) ::PostQuitMessage(static_cast<int>(msg.wParam));
}

// The owner is enabled first: were it still disabled when the window goes, the system would
// activate some other window.
void CloseModal(HWND owner, HWND window) {
  ::EnableWindow(owner, TRUE);
  ::DestroyWindow(window);
  ::SetActiveWindow(owner);
}

}  // namespace mero::win32
