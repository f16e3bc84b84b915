/*
 * Builds the schedule dialog from a layout table, runs it modally and returns the chosen action
 * with the texts of its edits. The state lives on ShowScheduleDialog's stack, and ScheduleProc
 * reaches it through the window's user data. The procedure never destroys the window: it records
 * the action and clears `open`, which ends RunModal's loop. The edits are therefore still there to
 * be read before CloseModal.
 */
#include "common/win32/schedule_dialog.h"

#include <commctrl.h>

#include <string>

#include "common/platform/text_win32.h"
#include "common/win32/gdi.h"
#include "common/win32/modal_dialog.h"

namespace mero::win32 {
namespace {

// The styles CreateDialogWindow creates the window with; OuterSize must be given the same ones, or
// the client area would not match the layout.
constexpr DWORD kStyle = kDialogStyle;
constexpr DWORD kExStyle = kDialogExStyle;

// The dialog's state while it is open.
struct DialogState {
  bool open = true;
  // Stays so unless a button sets another, so Escape, the close box and a quit during the loop all
  // answer kClose.
  ScheduleAction action = ScheduleAction::kClose;
};

LRESULT CALLBACK ScheduleProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = DialogStateOf<DialogState>(hwnd, msg, lp);
  // Null for messages that come before WM_NCCREATE; those go straight to the default procedure.
  if (state != nullptr) {
    // BN_CLICKED is 0, which is also the high word of the IDOK and IDCANCEL that IsDialogMessageW
    // sends for Enter and Escape; the edits' notifications have other codes and fall through.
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
    // Not left to DefWindowProcW, which would destroy the window before its edits are read.
    if (msg == WM_CLOSE) {
      state->open = false;
      return 0;
    }
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

std::wstring WindowText(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  // One place more for the null GetWindowTextW writes; the resize then cuts the text to what was
  // really copied.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

}  // namespace

ScheduleAnswer ShowScheduleDialog(HWND owner, HFONT font, UINT dpi, const ScheduleDialog& dialog) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterDialogClass(L"TScheduleDialog", &ScheduleProc);
  // Layout pixels are for 96 DPI and MulDiv rounds to the nearest: at 144 DPI a height of 25
  // (37.5) becomes 38.
  const auto scale = [dpi](int v) { return ::MulDiv(v, static_cast<int>(dpi), 96); };
  const DialogLayout& layout = kScheduleDialogLayout;
  DialogState state;
  const SIZE outer =
      OuterSize(scale(layout.client.width), scale(layout.client.height), kStyle, kExStyle, dpi);
  const HWND window = CreateDialogWindow(L"TScheduleDialog", Widen(dialog.caption).c_str(), outer,
                                         owner, scale(20), &state);
  HWND first_edit = nullptr;
  // The first button in the table becomes the default one. That is SetBtn, in agreement with
  // ScheduleProc, which takes IDOK as kSet.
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
    // Creation order is the tab order, and a label's Alt key moves to the control after it, so the
    // table's order matters here. WS_GROUP on each control keeps the arrow keys from moving
    // between them.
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
  if (first_edit != nullptr) ::SendMessageW(first_edit, EM_SETSEL, 0, -1);
  RunModal(owner, window, first_edit, state.open);
  // Starts from the entries the dialog was opened with and overwrites those that have a control.
  // This happens whatever the action, so after kClose the answer may still hold edited texts.
  ScheduleAnswer answer{state.action, dialog.entries};
  for (const DialogControl& control : layout.controls) {
    if (std::string* entry = EntryOf(answer.entries, control.field)) {
      *entry = Narrow(WindowText(::GetDlgItem(window, ScheduleIdOf(control.field))));
    }
  }
  CloseModal(owner, window);
  return answer;
}

}  // namespace mero::win32
