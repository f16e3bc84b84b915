#include "common/win32/about_box.h"

#include <algorithm>

#include "common/platform/text_win32.h"
#include "common/win32/resource_ids.h"

namespace mero::win32 {

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr const wchar_t* kClass = L"TAboutBox";
constexpr const wchar_t* kPanelClass = L"TPanel";

// The controls, by identifier, in the form's order; the contact block follows.
enum : int {
  kPanel1 = 200,
  kProgramIcon,
  kProductName,
  kModuleName,
  kLabel2,
  kMakerHeading,
  kMakerAddress,
  kPhoneCaption,
  kPhoneValue,
  kMailCaption,
  kMailValue,
  kWebCaption,
  kWebValue,
};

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

AboutBox::AboutBox(const AboutSpec& spec, HWND owner) : spec_(spec), owner_(owner) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  Register(kClass, &AboutBox::Proc, nullptr);
  Register(kPanelClass, &AboutBox::PanelProc, nullptr);
  picture_.reset(static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(MERO_IDB_PICTURE),
                                                   IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
  hwnd_ = ::CreateWindowExW(kExStyle, kClass, L"O programie", kStyle, spec_.left, spec_.top,
                            spec_.client_w, spec_.client_h, owner_, nullptr, instance, this);
  dpi_ = WindowDpi(hwnd_);
  CreateControls();
  Layout();
}

AboutBox::~AboutBox() {
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

HWND AboutBox::Label(int id, const std::wstring& text) {
  return ::CreateWindowExW(
      0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, panel_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

void AboutBox::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The panel holds every control but the button; its bevels are its own painting.
  panel_ =
      ::CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPanel1)), instance, this);
  ::SetWindowLongPtrW(panel_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 0, 0, panel_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgramIcon)), instance, nullptr);
  Label(kProductName, L"Merolinta");
  // The only control that takes the focus, so it holds it whenever the box shows.
  ::CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                    0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance,
                    nullptr);
  Label(kModuleName, L"modu\u0142 \"" + Widen(spec_.module_name) + L"\"");
  Label(kLabel2, L"Wersja 4.0");
  // The maker is invented; its domain is a reserved one.
  Label(kMakerHeading, L"Producent:");
  Label(kMakerAddress, L"Pracownia Ternowit s.c.\r\nul. Cyrklowa 14\r\n30-999 Krak\u00f3w");
  Label(kPhoneCaption, L"Telefon:");
  Label(kPhoneValue, L"(12) 000 47 11");
  Label(kMailCaption, L"E-mail:");
  Label(kMailValue, L"biuro@ternowit.example");
  Label(kWebCaption, L"Internet:");
  Label(kWebValue, L"www.ternowit.example");
}

void AboutBox::Layout() {
  font_ = FormFont(dpi_);
  label_font_ = AboutLabelFont(dpi_);
  const SIZE outer =
      OuterSize(Scale(spec_.client_w), Scale(spec_.client_h), kStyle, kExStyle, dpi_);
  ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  auto place = [&](HWND item, int x, int y, int w, int h) {
    ::SetWindowPos(item, nullptr, Scale(x), Scale(y), Scale(w), Scale(h),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(panel_, 8, 10, spec_.panel_w, spec_.panel_h);
  const HWND ok = ::GetDlgItem(hwnd_, IDOK);
  place(ok, spec_.ok_x, spec_.ok_y, 75, 25);
  ::SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
  place(::GetDlgItem(panel_, kProgramIcon), 8, 8, 75, 67);

  // The labels never cut a descender off, whatever the face's height.
  const int line = ::MulDiv(LineHeight(panel_, label_font_.get()), 96, static_cast<int>(dpi_));
  const int caption_w = spec_.value_x - spec_.caption_x - 4;
  struct Spot {
    int id, x, y, w, h;
    bool fit;  // as wide as its text
  };
  const Spot spots[] = {
      {kProductName, 90, 10, 272, 26, false},
      {kModuleName, 92, 58, spec_.module_w, spec_.module_h, true},
      {kLabel2, 91, 40, 62, 13, true},
      {kMakerHeading, spec_.heading_x, 80, spec_.value_x - spec_.heading_x - 4, 13, false},
      {kMakerAddress, spec_.value_x, 80, 215, std::max(39, 3 * line), false},
      {kPhoneCaption, spec_.caption_x, 138, caption_w, 13, false},
      {kPhoneValue, spec_.value_x, 138, 215, 13, false},
      {kMailCaption, spec_.caption_x, 155, caption_w, 13, false},
      {kMailValue, spec_.value_x, 155, 215, 13, false},
      {kWebCaption, spec_.caption_x, 173, caption_w, 13, false},
      {kWebValue, spec_.value_x, 173, 215, 13, false},
  };
  for (const Spot& s : spots) {
    const HWND label = ::GetDlgItem(panel_, s.id);
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(label_font_.get()), TRUE);
    int w = s.w;
    if (s.fit) {
      wchar_t text[128] = {};
      ::GetWindowTextW(label, text, 128);
      w = ::MulDiv(TextWidth(label, label_font_.get(), text), 96, static_cast<int>(dpi_)) + 1;
    }
    place(label, s.x, s.y, w, std::max(s.h, line));
  }
}

LRESULT CALLBACK AboutBox::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<AboutBox*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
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
        const HWND target = LOWORD(lp) != 0 ? reinterpret_cast<HWND>(wp)
                                            : ::GetNextDlgTabItem(hwnd, ::GetFocus(), wp != 0);
        if (target != nullptr) ::SetFocus(target);
        return 0;
      }
      case 0x02E0: {  // WM_DPICHANGED
        self->dpi_ = HIWORD(wp);
        const auto* suggested = reinterpret_cast<const RECT*>(lp);
        ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        self->Layout();
        return 0;
      }
      case WM_NCDESTROY:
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
  while (Visible()) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: the loop that runs the window sees it too.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (pre_ && pre_(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // The owner takes the activation back, with its focus, before the box goes, so that
  // no other window does.
  ::EnableWindow(owner_, TRUE);
  ::SetActiveWindow(owner_);
  ::ShowWindow(hwnd_, SW_HIDE);
  if (had_focus != nullptr && ::IsWindow(had_focus)) ::SetFocus(had_focus);
}

}  // namespace mero::win32
