/*
 * Builds a modal box by hand from plain windows: a frame, a panel that paints its own bevel and
 * picture, text labels and a button. Geometry stays in 96 DPI units until Layout scales it, at
 * construction and again after a DPI change. The window procedures find their object through
 * GWLP_USERDATA. Closing hides the window instead of destroying it, which ends the loop in
 * ShowModal and lets the same box be shown again.
 */
#include "common/win32/about_box.h"

#include <commctrl.h>

#include <algorithm>

#include "common/platform/text_win32.h"
#include "common/win32/resource_ids.h"

namespace mero::win32 {

namespace {

// Used both to create the window and in OuterSize: if the two differed, the computed frame would
// not match the real one and the client area would get the wrong size.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr const wchar_t* kClass = L"TAboutBox";
constexpr const wchar_t* kPanelClass = L"TPanel";

// The panel's identifier; the picture and the labels follow it in the content's order.
constexpr int kPanel1 = 200;
constexpr int kProgramIcon = 201;
// Labels take 202, 203 and so on in the order of content_.labels; CreateControls gives the numbers
// out and Layout counts the same way to find each label again.
constexpr int kFirstLabel = 202;

// Registering a name a second time fails, and the result is ignored: the class from the first box
// stays and serves later ones.
void Register(const wchar_t* name, WNDPROC proc, HICON icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = icon;
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  ::RegisterClassExW(&wc);
}

}  // namespace

AboutBox::AboutBox(AboutBoxContent content, HWND owner)
    : content_(std::move(content)), owner_(owner) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  Register(kClass, &AboutBox::Proc, nullptr);
  Register(kPanelClass, &AboutBox::PanelProc, nullptr);
  // Zero sizes without LR_DEFAULTSIZE keep the bitmap's own size. If loading fails, picture_ stays
  // empty and PanelProc draws no picture.
  picture_.reset(static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(MERO_IDB_PICTURE),
                                                   IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
  // Proc receives `this` with WM_NCCREATE, before this call returns. The size is unscaled and
  // provisional, since the DPI is read from the finished window; Layout sets the final one.
  hwnd_ =
      ::CreateWindowExW(kExStyle, kClass, Widen(content_.caption).c_str(), kStyle,
                        content_.first_position.x, content_.first_position.y, content_.client.width,
                        content_.client.height, owner_, nullptr, instance, this);
  dpi_ = WindowDpi(hwnd_);
  // The controls are made with no size, and Layout finds them by identifier, so it has to come
  // second.
  CreateControls();
  Layout();
}

AboutBox::~AboutBox() {
  // Null when the owner's destruction has already taken this window with it. The fonts and the
  // bitmap are members, so they outlive the windows that use them.
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

void AboutBox::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  auto id = [](int n) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(n)); };
  // The panel holds every control but the button; its bevels are its own painting.
  panel_ = ::CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                             id(kPanel1), instance, nullptr);
  ::SetWindowLongPtrW(panel_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 0, 0, panel_,
                    id(kProgramIcon), instance, nullptr);
  int n = kFirstLabel;
  for (const AboutLabel& label : content_.labels) {
    const DWORD wrap = label.wraps ? SS_LEFT : SS_LEFTNOWORDWRAP;
    ::CreateWindowExW(0, WC_STATICW, Widen(label.text).c_str(),
                      WS_CHILD | WS_VISIBLE | SS_NOPREFIX | wrap, 0, 0, 0, 0, panel_, id(n++),
                      instance, nullptr);
  }
  // The only control that takes the focus, and the default: it holds the focus whenever
  // the box shows.
  ::CreateWindowExW(0, WC_BUTTONW, Widen(content_.ok_text).c_str(),
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, hwnd_,
                    id(IDOK), instance, nullptr);
}

void AboutBox::Layout() {
  font_ = FormFont(dpi_);
  label_font_ = AboutLabelFont(dpi_);
  const SIZE outer = OuterSize(Scale(content_.client.width), Scale(content_.client.height), kStyle,
                               kExStyle, dpi_);
  ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  auto place = [&](HWND item, const Rect& r) {
    ::SetWindowPos(item, nullptr, Scale(r.left), Scale(r.top), Scale(r.width), Scale(r.height),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(panel_, content_.panel);
  const HWND ok = ::GetDlgItem(hwnd_, IDOK);
  place(ok, content_.ok_button);
  ::SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
  place(::GetDlgItem(panel_, kProgramIcon), content_.picture);

  // A label is never cut below its font's line, whatever the face's height.
  const int line = ::MulDiv(LineHeight(panel_, label_font_.get()), 96, static_cast<int>(dpi_));
  int n = kFirstLabel;
  for (const AboutLabel& label : content_.labels) {
    const HWND item = ::GetDlgItem(panel_, n++);
    ::SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(label_font_.get()), TRUE);
    Rect r = label.rect;
    if (label.fits_text) {
      // The measured width is in device pixels, so it goes back to 96 DPI units before `place`
      // scales it again. The extra 1 makes up for rounding: at 288 DPI, 100 pixels become 33
      // units, which scale to only 99, while 34 give 102.
      r.width = ::MulDiv(TextWidth(item, label_font_.get(), Widen(label.text).c_str()), 96,
                         static_cast<int>(dpi_)) +
                1;
    }
    const int lines = static_cast<int>(std::count(label.text.begin(), label.text.end(), '\n')) + 1;
    // Only written line breaks count: two lines of 15 raise a height of 20 to 30 and leave one of
    // 40 alone. Lines made by wrapping are not counted, so a wrapping label's rectangle must leave
    // room for them.
    r.height = std::max(r.height, lines * line);
    place(item, r);
  }
}

LRESULT CALLBACK AboutBox::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<AboutBox*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Null for messages that come before WM_NCCREATE; those get the default handling.
  auto* self = reinterpret_cast<AboutBox*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    switch (msg) {
      case WM_COMMAND:
        // "OK" hides the box; Escape, with no Cancel button, does nothing.
        if (LOWORD(wp) == IDOK) ::ShowWindow(hwnd, SW_HIDE);
        return 0;
      case WM_CLOSE:
        ::ShowWindow(hwnd, SW_HIDE);
        return 0;
      case WM_NEXTDLGCTL: {
        // With a nonzero low word in lp, wp is the window to focus; otherwise wp is a direction,
        // zero for the next tab stop and nonzero for the previous one.
        const HWND target = LOWORD(lp) != 0 ? reinterpret_cast<HWND>(wp)
                                            : ::GetNextDlgTabItem(hwnd, ::GetFocus(), wp != 0);
        if (target != nullptr) ::SetFocus(target);
        return 0;
      }
      case 0x02E0: {  // WM_DPICHANGED
        // Set before Layout, which scales by it and makes new fonts. Only the position comes from
        // the suggested rectangle; Layout works out the size.
        self->dpi_ = HIWORD(wp);
        const auto* suggested = reinterpret_cast<const RECT*>(lp);
        ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        self->Layout();
        return 0;
      }
      case WM_NCDESTROY:
        // From here Visible() is false and the destructor does not destroy the window again.
        self->hwnd_ = nullptr;
        break;
      default:
        break;
    }
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK AboutBox::PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<AboutBox*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = ::BeginPaint(hwnd, &ps);
      RECT r;
      ::GetClientRect(hwnd, &r);
      // A raised inner bevel inside a lowered outer one.
      ::DrawEdge(dc, &r, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      // The owner-drawn static sends this to its parent, the panel. `self` is set only after the
      // panel's creation, so it can still be null in earlier messages.
      if (self == nullptr || !self->picture_) break;
      // The picture stretched to fill its area.
      BITMAP bm{};
      ::GetObjectW(self->picture_.get(), sizeof bm, &bm);
      const HDC source = ::CreateCompatibleDC(item->hDC);
      const HGDIOBJ old = ::SelectObject(source, self->picture_.get());
      ::SetStretchBltMode(item->hDC, HALFTONE);
      const RECT& r = item->rcItem;
      ::StretchBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0,
                   bm.bmWidth, bm.bmHeight, SRCCOPY);
      ::SelectObject(source, old);
      ::DeleteDC(source);
      return TRUE;
    }
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void AboutBox::ShowModal() {
  const HWND had_focus = ::GetFocus();
  ::EnableWindow(owner_, FALSE);
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::SetFocus(::GetDlgItem(hwnd_, IDOK));
  MSG msg;
  // Proc hides the box while a message is dispatched, so testing after each message is what ends
  // the loop. Messages for the thread's other windows pass through too, which lets the disabled
  // owner repaint.
  while (Visible()) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: the loop that runs the window sees it too.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // True means the message has been dealt with; dispatching it as well would handle a key twice.
    if (pre_ && pre_(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // The owner takes the activation back, with its focus, before the box goes, so that
  // no other window does.
  ::EnableWindow(owner_, TRUE);
  ::SetActiveWindow(owner_);
  ::ShowWindow(hwnd_, SW_HIDE);
  // The window may have been destroyed by a message handled in the loop.
  if (had_focus != nullptr && ::IsWindow(had_focus)) ::SetFocus(had_focus);
}

}  // namespace mero::win32
