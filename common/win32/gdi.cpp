/*
 * Makes fonts and measures windows and text for a given DPI. Functions that only newer Windows
 * versions have are looked up at run time, with an older call as the fallback.
 */
#include "common/win32/gdi.h"

#include <string>

namespace mero::win32 {

namespace {

// `pixels` is meant at 96 DPI and MulDiv rounds to the nearest: 11 at 144 DPI is 16.5, so lfHeight
// becomes -17.
Font Face(int pixels, bool bold, UINT dpi) {
  LOGFONTW lf{};
  // Negative: the character height, without the internal leading.
  lf.lfHeight = -::MulDiv(pixels, static_cast<int>(dpi), 96);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  ::lstrcpynW(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
  return Font(::CreateFontIndirectW(&lf));
}

// Null when the module is not already loaded or lacks the function, so callers must test the
// result. Linking to the function directly would keep the program from starting on systems without
// it.
template <class F>
F Function(const wchar_t* module, const char* name) {
  const HMODULE handle = ::GetModuleHandleW(module);
  return handle == nullptr
             ? nullptr
             : reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(handle, name)));
}

}  // namespace

Font FormFont(UINT dpi) {
  return Face(11, false, dpi);
}

Font AboutLabelFont(UINT dpi) {
  return Face(12, true, dpi);
}

UINT WindowDpi(HWND hwnd) {
  // Present from Windows 10 on; older systems have one DPI for all monitors.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto for_window = Function<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (for_window != nullptr && hwnd != nullptr) {
    const UINT dpi = for_window(hwnd);
    // Zero means the window handle was not valid; the screen's DPI is used then.
    if (dpi != 0) return dpi;
  }
  const HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

SIZE OuterSize(int client_w, int client_h, DWORD style, DWORD ex_style, UINT dpi) {
  RECT r{0, 0, client_w, client_h};
  using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto for_dpi = Function<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  if (for_dpi == nullptr || !for_dpi(&r, style, FALSE, ex_style, dpi)) {
    ::AdjustWindowRectEx(&r, style, FALSE, ex_style);
  }
  // The frame grows outwards from the client area, so left and top turn negative: {-3, -26, 203,
  // 103} around 200 by 100 gives 206 by 129.
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// WM_SETFONT does not hand over ownership: the caller must keep the font alive while these windows
// use it.
void SetFontOf(HWND hwnd, HFONT font) {
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  ::EnumChildWindows(
      hwnd,
      [](HWND child, LPARAM f) -> BOOL {
        ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(f), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(font));
}

int TextWidth(HWND hwnd, HFONT font, const wchar_t* text) {
  std::wstring shown;
  for (const wchar_t* p = text; *p != 0; ++p) {
    // Skips the mark and keeps what follows: "E&xit" measures as "Exit" and "&&" as one "&". A
    // mark at the very end stays.
    if (*p == L'&' && p[1] != 0) ++p;
    shown += *p;
  }
  const HDC dc = ::GetDC(hwnd);
  const HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return size.cx;
}

int LineHeight(HWND hwnd, HFONT font) {
  const HDC dc = ::GetDC(hwnd);
  const HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  // Includes the internal leading, so it can exceed the character height asked for in Face.
  return tm.tmHeight;
}

}  // namespace mero::win32
