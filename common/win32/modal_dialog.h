#pragma once

#include "common/platform/windows_api.h"

namespace mero::win32 {

// What the program's own dialogs (the history list, the schedule) share.
// The frame of such a dialog, and of the main window: fixed size, a close box, no
// minimise or maximise button.
inline constexpr DWORD kDialogStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
inline constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// Registers the dialog class `name` once, its background the buttons' face.
void RegisterDialogClass(const wchar_t* name, WNDPROC proc);

// Creates the dialog of class `class_name` with its outer size `outer`, over `owner`,
// `offset` pixels below and right of its top left corner and whole on its screen;
// `state` reaches the procedure with WM_NCCREATE.
HWND CreateDialogWindow(const wchar_t* class_name, const wchar_t* caption, SIZE outer, HWND owner,
                        int offset, void* state);

// The state CreateDialogWindow gave the dialog `hwnd`, kept with the window from its
// WM_NCCREATE on; null before.
template <class State>
State* DialogStateOf(HWND hwnd, UINT msg, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    ::SetWindowLongPtrW(
        hwnd, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  }
  return reinterpret_cast<State*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Shows `window` modally to `owner` with the focus on `focus`, and handles the messages
// until `open` turns false; a quit asked for meanwhile is passed on.
void RunModal(HWND owner, HWND window, HWND focus, const bool& open);

// Gives the input back to `owner` and destroys `window`.
void CloseModal(HWND owner, HWND window);

}  // namespace mero::win32
