#include "common/win32/schedule_dialog.h"

#include <commctrl.h>

#include <string>

#include "common/platform/text_win32.h"
#include "common/win32/gdi.h"

namespace mero::win32 {
namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The dialog's state while it is open.
struct DialogState {
  bool open = true;
  ScheduleAction action = ScheduleAction::kClose;
};

LRESULT CALLBACK ScheduleProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    ::SetWindowLongPtrW(
        hwnd, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  }
  auto* state = reinterpret_cast<DialogState*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (state != nullptr) {
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
      const int id = LOWORD(wp);
      const HWND from = ::GetDlgItem(hwnd, id);
      // Enter elsewhere than on a button comes as IDOK: the default button's.
      if (id == IDOK || id == ScheduleIdOf(ScheduleField::kSet)) {
        state->action = ScheduleAction::kSet;
        state->open = false;
      } else if (id == ScheduleIdOf(ScheduleField::kRemove) && from != nullptr &&
                 ::IsWindowEnabled(from)) {
        state->action = ScheduleAction::kRemove;
        state->open = false;
      } else if (id == IDCANCEL || id == ScheduleIdOf(ScheduleField::kClose)) {
        state->open = false;
      }
      return 0;
    }
    if (msg == WM_CLOSE) {
      state->open = false;
      return 0;
    }
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

std::wstring WindowText(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

}  // namespace

ScheduleAnswer ShowScheduleDialog(HWND owner, HFONT font, UINT dpi, const ScheduleDialog& dialog) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  static const bool registered = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ScheduleProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TScheduleDialog";
    return ::RegisterClassExW(&wc) != 0;
  }();
  static_cast<void>(registered);
  const auto scale = [dpi](int v) { return ::MulDiv(v, static_cast<int>(dpi), 96); };
  const DialogLayout& layout = kScheduleDialogLayout;
  DialogState state;
  const SIZE outer =
      OuterSize(scale(layout.client.width), scale(layout.client.height), kStyle, kExStyle, dpi);
  RECT over{};
  ::GetWindowRect(owner, &over);
  const HWND window = ::CreateWindowExW(kExStyle, L"TScheduleDialog", Widen(dialog.caption).c_str(),
                                        kStyle, over.left + scale(20), over.top + scale(20),
                                        outer.cx, outer.cy, owner, nullptr, instance, &state);
  HWND first_edit = nullptr;
  bool first_button = true;
  for (const DialogControl& control : layout.controls) {
    const wchar_t* window_class = WC_STATICW;
    DWORD style = 0;
    DWORD ex_style = 0;
    switch (control.kind) {
      case DialogKind::kLabel:
        style = SS_LEFT;
        break;
      case DialogKind::kText:
        // Its lines break between words, and an ampersand is shown as one.
        style = SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL | (control.framed ? SS_SUNKEN : 0);
        break;
      case DialogKind::kEdit:
        window_class = WC_EDITW;
        style = WS_TABSTOP | ES_AUTOHSCROLL;
        ex_style = WS_EX_CLIENTEDGE;
        break;
      case DialogKind::kButton:
        window_class = WC_BUTTONW;
        style = WS_TABSTOP | (first_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        first_button = false;
        break;
    }
    const Rect& r = control.rect;
    const HWND made = ::CreateWindowExW(
        ex_style, window_class, Widen(ShownText(dialog, control)).c_str(),
        WS_CHILD | WS_VISIBLE | WS_GROUP | style, scale(r.left), scale(r.top), scale(r.width),
        scale(r.height), window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ScheduleIdOf(control.field))), instance,
        nullptr);
    if (control.kind == DialogKind::kEdit && first_edit == nullptr) first_edit = made;
    if (control.field == ScheduleField::kRemove) ::EnableWindow(made, dialog.can_remove);
  }
  SetFontOf(window, font);
  // Modal: the main window takes no input until the dialog is closed.
  ::EnableWindow(owner, FALSE);
  ::ShowWindow(window, SW_SHOWNORMAL);
  if (first_edit != nullptr) {
    ::SetFocus(first_edit);
    ::SendMessageW(first_edit, EM_SETSEL, 0, -1);
  }
  MSG msg{};
  while (state.open && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(window, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  if (msg.message == WM_QUIT && state.open) ::PostQuitMessage(static_cast<int>(msg.wParam));
  ScheduleAnswer answer{state.action, dialog.entries};
  for (const DialogControl& control : layout.controls) {
    if (std::string* entry = EntryOf(answer.entries, control.field)) {
      *entry = Narrow(WindowText(::GetDlgItem(window, ScheduleIdOf(control.field))));
    }
  }
  ::EnableWindow(owner, TRUE);
  ::DestroyWindow(window);
  ::SetActiveWindow(owner);
  return answer;
}

}  // namespace mero::win32
