#include "common/win32/message_box.h"

#include <algorithm>
#include <vector>

namespace mero::win32 {

namespace {

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  return name;
}

// Whether a control is of a kind, whichever version of the common controls made it
// (their class names may carry the version before a "!").
bool IsKind(HWND hwnd, const wchar_t* kind) {
  const std::wstring name = ClassOf(hwnd);
  const std::wstring bare =
      name.substr(name.rfind(L'!') == std::wstring::npos ? 0 : name.rfind(L'!') + 1);
  return _wcsicmp(bare.c_str(), kind) == 0;
}

std::wstring TextOf(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

// A rectangle of the box's client area.
RECT PlaceIn(HWND box, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The size `text` takes in the static's font, broken at `width` (0: not broken).
SIZE TextSize(HWND label, const std::wstring& text, int width) {
  const HDC dc = ::GetDC(label);
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
  const HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  RECT r{0, 0, width, 0};
  const UINT how = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (width > 0 ? DT_WORDBREAK : 0);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, how);
  if (old != nullptr) ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  return {r.right - r.left, r.bottom - r.top};
}

void WidenToFirstLine(HWND box) {
  HWND label = nullptr;
  HWND icon = nullptr;
  std::vector<HWND> buttons;
  for (HWND c = ::GetWindow(box, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (IsKind(c, L"Button")) {
      buttons.push_back(c);
    } else if (IsKind(c, L"Static")) {
      const bool is_icon = (::GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
      if (is_icon) icon = c;
      if (!is_icon && ::GetWindowTextLengthW(c) > 0) label = c;
    }
  }
  if (label == nullptr) return;
  const std::wstring text = TextOf(label);
  const std::wstring first = text.substr(0, text.find_first_of(L"\r\n"));
  const RECT place = PlaceIn(box, label);
  const int width = static_cast<int>(place.right - place.left);
  RECT outer{};
  ::GetWindowRect(box, &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  const int room = static_cast<int>((work.right - work.left) - (outer.right - outer.left));
  const int grow = std::min(static_cast<int>(TextSize(label, first, 0).cx) + 1 - width, room);
  if (grow <= 0) return;
  // Fewer lines at the new width: the buttons come up, not below the icon.
  const int height = TextSize(label, text, width + grow).cy;
  int lift = std::max(0, static_cast<int>(place.bottom - place.top) - height);
  if (icon != nullptr) {
    const RECT i = PlaceIn(box, icon);
    lift = std::min(lift, std::max(0, static_cast<int>(place.bottom - i.bottom)));
  }
  const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(label, nullptr, place.left, place.top, width + grow,
                 place.bottom - place.top - lift, keep);
  // The buttons stay centred under the text.
  for (const HWND button : buttons) {
    const RECT b = PlaceIn(box, button);
    ::SetWindowPos(button, nullptr, b.left + grow / 2, b.top - lift, 0, 0, keep | SWP_NOSIZE);
  }
  const int left = static_cast<int>(std::max(work.left, outer.left - grow / 2));
  ::SetWindowPos(box, nullptr,
                 std::min(left, static_cast<int>(work.right - (outer.right - outer.left)) - grow),
                 outer.top + lift / 2, outer.right - outer.left + grow,
                 outer.bottom - outer.top - lift, keep);
}

// The hook that sees the box made and leaves at once, and the box's own procedure, which
// lays the box out as it starts: the box is widened once that is done.
thread_local HHOOK hook = nullptr;
thread_local WNDPROC box_proc = nullptr;

LRESULT CALLBACK AfterLayout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const WNDPROC own = box_proc;
  if (msg != WM_INITDIALOG) return ::CallWindowProcW(own, hwnd, msg, wp, lp);
  const LRESULT result = ::CallWindowProcW(own, hwnd, msg, wp, lp);
  ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
  box_proc = nullptr;
  WidenToFirstLine(hwnd);
  return result;
}

LRESULT CALLBACK OnCreate(int code, WPARAM wp, LPARAM lp) {
  const HHOOK self = hook;
  const auto hwnd = reinterpret_cast<HWND>(wp);
  if (code == HCBT_CREATEWND && self != nullptr && ClassOf(hwnd) == L"#32770") {
    hook = nullptr;
    ::UnhookWindowsHookEx(self);
    box_proc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfterLayout)));
  }
  return ::CallNextHookEx(self, code, wp, lp);
}

}  // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags,
                   bool whole_first_line) {
  if (!whole_first_line) return ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
  if (hook == nullptr) {
    hook = ::SetWindowsHookExW(WH_CBT, &OnCreate, nullptr, ::GetCurrentThreadId());
  }
  const int answer = ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
  // A box that never showed leaves the hook behind.
  if (hook != nullptr) {
    ::UnhookWindowsHookEx(hook);
    hook = nullptr;
  }
  return answer;
}

}  // namespace mero::win32
