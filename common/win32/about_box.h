#pragma once

#include <functional>
#include <string>

#include "common/platform/windows_api.h"
#include "common/win32/gdi.h"
#include "common/window/about_box.h"

namespace mero::win32 {

// The About box, built from its content in a loop: the panel with the program's picture
// (a bitmap resource) and the labels, and "OK". Created hidden; shown modally over its
// owner, and hidden again by "OK" or the close box.
class AboutBox {
 public:
  AboutBox(AboutBoxContent content, HWND owner);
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
  int Scale(int v) const { return ::MulDiv(v, static_cast<int>(dpi_), 96); }

  const AboutBoxContent content_;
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
