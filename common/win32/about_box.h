#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>

#include "common/win32/gdi.h"

namespace mero::win32 {

// What tells one program's About box from the other's, in pixels at 96 DPI.
struct AboutSpec {
  const char* module_name;  // shown after "moduł "
  int client_w, client_h;
  int left, top;  // where it first shows
  int panel_w, panel_h;
  int module_w, module_h;
  int heading_x, caption_x, value_x;  // the contact block's columns
  int ok_x, ok_y;
};

// The About box: product, version, module and the maker's contact block over the
// program's picture (a bitmap resource), and "OK". Created hidden; shown modally over
// its owner, and hidden again by "OK" or the close box.
class AboutBox {
 public:
  AboutBox(const AboutSpec& spec, HWND owner);
  ~AboutBox();
  AboutBox(const AboutBox&) = delete;
  AboutBox& operator=(const AboutBox&) = delete;

  HWND hwnd() const { return hwnd_; }
  bool Visible() const { return hwnd_ != nullptr && ::IsWindowVisible(hwnd_); }
  // How the message loop lets the dialog keys act on its windows.
  void SetPreTranslate(std::function<bool(MSG&)> pre) { pre_ = std::move(pre); }
  // Returns when the user has closed the box; the owner takes no input meanwhile.
  void ShowModal();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  void Layout();
  HWND Label(int id, const std::wstring& text);
  int Scale(int v) const { return ::MulDiv(v, static_cast<int>(dpi_), 96); }

  const AboutSpec spec_;
  HWND owner_;
  HWND hwnd_ = nullptr;
  HWND panel_ = nullptr;
  UINT dpi_ = 96;
  Font font_;
  Font label_font_;
  Bitmap picture_;
  std::function<bool(MSG&)> pre_;
};

}  // namespace mero::win32
