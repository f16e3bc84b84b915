#pragma once

#include <memory>
#include <type_traits>

#include "common/platform/windows_api.h"

namespace mero::win32 {

// Owners of GDI objects: each is deleted with the owner.
struct GdiDeleter {
  void operator()(void* object) const {
    if (object != nullptr) ::DeleteObject(static_cast<HGDIOBJ>(object));
  }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;

// The forms' font, "MS Sans Serif" with a character height of 11 pixels at 96 DPI
// (the system puts its replacement in where the face is missing), and the About box's
// bold 12-pixel labels.
Font FormFont(UINT dpi);
Font AboutLabelFont(UINT dpi);

// The DPI of the monitor the window is on: the system's where it has no per-monitor one.
UINT WindowDpi(HWND hwnd);

// The outer size of a window with this client area, style and DPI.
SIZE OuterSize(int client_w, int client_h, DWORD style, DWORD ex_style, UINT dpi);

// Sends the font to a window and its children.
void SetFontOf(HWND hwnd, HFONT font);

// The width of `text` in `font`, without its accelerator marks.
int TextWidth(HWND hwnd, HFONT font, const wchar_t* text);
// The height of a line of `font`.
int LineHeight(HWND hwnd, HFONT font);

}  // namespace mero::win32
