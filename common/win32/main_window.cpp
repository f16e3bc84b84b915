#include "common/win32/main_window.h"

#include <commctrl.h>
#include <objbase.h>
#include <shobjidl.h>

#include "common/platform/text_win32.h"
#include "common/win32/about_box.h"
#include "common/win32/resource_ids.h"

namespace mero::win32 {

namespace {

// A dialog frame: fixed size, a close box, no minimise or maximise button.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr int kStatusHeight = 19;
constexpr int kItemHeight = 13;  // the drive list's items

struct ControlKind {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
};

ControlKind KindOf(Control c) {
  constexpr DWORD push = WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY;
  switch (c) {
    case Control::kChoice:
      return {L"BUTTON", BS_GROUPBOX, 0};
    case Control::kItem0:
      return {L"BUTTON", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0};
    case Control::kItem1:
      return {L"BUTTON", BS_AUTORADIOBUTTON, 0};
    case Control::kDriveBox:
      return {WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case Control::kLabel:
      return {WC_STATICW, SS_LEFT, 0};
    case Control::kEdit:
      return {WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Control::kProgress:
      return {PROGRESS_CLASSW, 0, 0};
    case Control::kStatus:
      // Kept where the layout puts it, as high as the layout says.
      return {STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0};
    case Control::kBrowse:
    case Control::kStart:
    case Control::kExit:
    case Control::kAbout:
      return {WC_BUTTONW, push, 0};
  }
  return {WC_STATICW, 0, 0};
}

const wchar_t* FirstText(Control c, const WindowSpec& spec) {
  switch (c) {
    case Control::kBrowse:
      return L"\u2026";
    case Control::kAbout:
      return L"O programie ...";
    default:
      return spec.class_name;
  }
}

std::wstring WindowText(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

// COM for the folder picker, on the window thread, for as long as the window lives.
struct ComApartment {
  ComApartment() : ok(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (ok) ::CoUninitialize();
  }
  bool ok;
};

template <class T>
struct ComRelease {
  void operator()(T* p) const {
    if (p != nullptr) p->Release();
  }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

}  // namespace

MainWindow::MainWindow(const WindowSpec& spec, WindowEvents events)
    : spec_(spec), events_(std::move(events)) {
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &MainWindow::Proc;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(MERO_IDI_PROGRAM));
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = spec_.class_name;
  ::RegisterClassExW(&wc);
  // Not WS_CLIPCHILDREN: the group box leaves its inside for the window to paint.
  hwnd_ =
      ::CreateWindowExW(kExStyle, spec_.class_name, spec_.class_name, kStyle, spec_.left, spec_.top,
                        spec_.client_w, spec_.client_h, nullptr, nullptr, instance, this);
  dpi_ = WindowDpi(hwnd_);
  font_ = FormFont(dpi_);
  CreateControls();
  Layout();
}

MainWindow::~MainWindow() {
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

void MainWindow::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  auto make = [&](Control c, DWORD extra) {
    const ControlKind kind = KindOf(c);
    ::CreateWindowExW(kind.ex_style, kind.window_class, FirstText(c, spec_),
                      WS_CHILD | WS_VISIBLE | kind.style | extra, 0, 0, 0, 0, hwnd_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(c)), instance, nullptr);
  };
  // Creation order is the Tab order; every control after the radio items starts a
  // new group, so that the arrow keys move only between the two items.
  for (const Control c : spec_.tab_order) {
    if (c == Control::kChoice) {
      make(Control::kChoice, WS_GROUP);
      make(Control::kItem0, 0);
      make(Control::kItem1, 0);
    } else {
      make(c, WS_GROUP);
    }
  }
  make(Control::kProgress, WS_GROUP);
  make(Control::kStatus, WS_GROUP);
  // One panel; as the only one it spans the whole bar.
  int panel_end = -1;
  ::SendMessageW(Item(Control::kStatus), SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&panel_end));
  ::SendMessageW(Item(Control::kDriveBox), CB_SETITEMHEIGHT, 0, Scale(kItemHeight));
  SetFontOf(hwnd_, font_.get());
}

void MainWindow::Layout() {
  auto place = [&](Control c, int x, int y, int w, int h) {
    ::SetWindowPos(Item(c), nullptr, Scale(x), Scale(y), Scale(w), Scale(h),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  };
  const SIZE outer =
      OuterSize(Scale(spec_.client_w), Scale(spec_.client_h), kStyle, kExStyle, dpi_);
  ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  const Box& g = spec_.choice;
  place(Control::kChoice, g.x, g.y, g.w, g.h);
  // The items share what the caption leaves of the group, one above the other.
  const int caption = ::MulDiv(LineHeight(hwnd_, font_.get()), 96, static_cast<int>(dpi_));
  const int free = g.h - caption - 5;
  const int item_h = free / 2;
  const int top = caption + 1 + (free % 2) / 2;
  place(Control::kItem0, g.x + 8, g.y + top, g.w - 10, item_h);
  place(Control::kItem1, g.x + 8, g.y + top + item_h, g.w - 10, item_h);

  // A drop-down list is as high as its selection field; the height it is given also
  // covers the list that drops down.
  const Box& d = spec_.drive_box;
  place(Control::kDriveBox, d.x, d.y, d.w, d.h + 4 * kItemHeight + 2);
  // The selection field's height is its item height and a frame the system decides.
  const HWND drive_box = Item(Control::kDriveBox);
  for (int tries = 0; tries < 3; ++tries) {
    RECT got{};
    ::GetWindowRect(drive_box, &got);
    const int off = Scale(d.h) - (got.bottom - got.top);
    if (off == 0) break;
    const auto item = ::SendMessageW(drive_box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    ::SendMessageW(drive_box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item + off);
  }

  FitLabel();
  const Box& e = spec_.edit;
  place(Control::kEdit, e.x, e.y, e.w, e.h);
  // A square as high as the edit, just after it.
  place(Control::kBrowse, e.x + e.w + 2, e.y, e.h, e.h);
  const Box& p = spec_.progress;
  place(Control::kProgress, p.x, p.y, p.w, p.h);
  for (const auto& [c, b] :
       {std::pair{Control::kStart, spec_.start}, std::pair{Control::kExit, spec_.exit},
        std::pair{Control::kAbout, spec_.about}}) {
    place(c, b.x, b.y, b.w, b.h);
  }
  place(Control::kStatus, 0, spec_.status_top, spec_.client_w, kStatusHeight);
}

void MainWindow::FitLabel() {
  // The label grows with its caption, as the form's labels do.
  const HWND label = Item(Control::kLabel);
  const int width = TextWidth(label, font_.get(), WindowText(label).c_str());
  ::SetWindowPos(label, nullptr, Scale(spec_.label_x), Scale(spec_.label_y), width, Scale(13),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(hwnd, msg, wp, lp);
  return self->Handle(msg, wp, lp);
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      Command(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      return 0;
    case WM_CLOSE:
      // Closing while a handler runs (the close box stays enabled) ends the program
      // once that handler has returned to the loop.
      if (handlers_ > 0) {
        close_pending_ = true;
      } else {
        ::DestroyWindow(hwnd_);
      }
      return 0;
    case WM_ACTIVATE:
      // The control that had the focus gets it back, as in a dialog.
      if (LOWORD(wp) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(hwnd_, focus)) focus_ = focus;
      } else if (focus_ != nullptr && ::IsWindow(focus_) && ::IsWindowVisible(focus_) &&
                 ::IsWindowEnabled(focus_)) {
        ::SetFocus(focus_);
      } else {
        const HWND first = ::GetNextDlgTabItem(hwnd_, nullptr, FALSE);
        if (first != nullptr) ::SetFocus(first);
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // The dialog keys move the focus through this (a label's accelerator, for one),
      // as a dialog's own procedure would.
      const HWND target = LOWORD(lp) != 0 ? reinterpret_cast<HWND>(wp)
                                          : ::GetNextDlgTabItem(hwnd_, ::GetFocus(), wp != 0);
      if (target != nullptr) ::SetFocus(target);
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      break;
    case 0x02E0: {  // WM_DPICHANGED: the window moved to a monitor of another DPI
      dpi_ = HIWORD(wp);
      font_ = FormFont(dpi_);
      SetFontOf(hwnd_, font_.get());
      const auto* suggested = reinterpret_cast<const RECT*>(lp);
      ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

void MainWindow::Command(int id, int code, HWND from) {
  const auto control = static_cast<Control>(id);
  switch (control) {
    case Control::kItem0:
    case Control::kItem1:
      if (code == BN_CLICKED) {
        const int index = control == Control::kItem0 ? 0 : 1;
        if (::SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED && index != choice_) {
          SetChoice(index);
          Forward(events_.choice_clicked);
        }
      }
      return;
    case Control::kBrowse:
    case Control::kStart:
    case Control::kExit:
    case Control::kAbout:
      // The focused push button is the one Enter presses, and shows it.
      if (code == BN_SETFOCUS || code == BN_KILLFOCUS) {
        ::SendMessageW(from, BM_SETSTYLE, code == BN_SETFOCUS ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                       TRUE);
        return;
      }
      if (code != BN_CLICKED || !::IsWindowEnabled(from)) return;
      if (control == Control::kBrowse) Forward(events_.browse_clicked);
      if (control == Control::kStart) Forward(events_.start_clicked);
      if (control == Control::kExit) Forward(events_.exit_clicked);
      if (control == Control::kAbout) Forward(events_.about_clicked);
      return;
    default:
      return;  // Enter and Escape elsewhere press nothing
  }
}

void MainWindow::Forward(const std::function<void()>& handler) {
  if (!handler) return;
  ++handlers_;
  try {
    handler();
  } catch (...) {
    if (events_.failed) events_.failed(std::current_exception());
  }
  --handlers_;
  if (handlers_ == 0 && close_pending_ && hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

void MainWindow::SetCaption(const std::string& text) {
  ::SetWindowTextW(hwnd_, Widen(text).c_str());
}

void MainWindow::SetText(Control c, const std::string& text) {
  // The status bar takes it as the text of its one panel.
  ::SetWindowTextW(Item(c), Widen(text).c_str());
  if (c == Control::kLabel) FitLabel();
}

std::string MainWindow::Text(Control c) const {
  return Narrow(WindowText(Item(c)));
}

void MainWindow::SetVisible(Control c, bool visible) {
  ::ShowWindow(Item(c), visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::SetEnabled(Control c, bool enabled) {
  const HWND item = Item(c);
  // A disabled control gives the focus on, as the Tab key would.
  if (!enabled && ::GetFocus() == item) {
    const HWND next = ::GetNextDlgTabItem(hwnd_, item, FALSE);
    if (next != nullptr) ::SetFocus(next);
  }
  ::EnableWindow(item, enabled ? TRUE : FALSE);
}

void MainWindow::Focus(Control c) {
  if (c == Control::kChoice) c = Choice() == 1 ? Control::kItem1 : Control::kItem0;
  ::SetFocus(Item(c));
}

void MainWindow::SetChoice(int index) {
  choice_ = index;
  const Control items[] = {Control::kItem0, Control::kItem1};
  for (int i = 0; i < 2; ++i) {
    const HWND item = Item(items[i]);
    ::SendMessageW(item, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
    // The Tab key enters the group at its chosen item.
    const LONG_PTR style = ::GetWindowLongPtrW(item, GWL_STYLE);
    ::SetWindowLongPtrW(item, GWL_STYLE,
                        i == index || index < 0 ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

int MainWindow::Choice() const {
  return choice_;
}

void MainWindow::SetDriveItems(const std::vector<std::string>& items, int selected) {
  const HWND box = Item(Control::kDriveBox);
  ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) {
    ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
  }
  ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

std::vector<std::string> MainWindow::DriveItems() const {
  const HWND box = Item(Control::kDriveBox);
  std::vector<std::string> items;
  const auto count = ::SendMessageW(box, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring text(
        static_cast<std::size_t>(::SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) +
            1,
        L'\0');
    text.resize(static_cast<std::size_t>(::SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                                        reinterpret_cast<LPARAM>(text.data()))));
    items.push_back(Narrow(text));
  }
  return items;
}

int MainWindow::DriveSelected() const {
  return static_cast<int>(::SendMessageW(Item(Control::kDriveBox), CB_GETCURSEL, 0, 0));
}

void MainWindow::SetProgressRange(int min, int max) {
  ::SendMessageW(Item(Control::kProgress), PBM_SETRANGE32, static_cast<WPARAM>(min), max);
}

void MainWindow::SetProgressPosition(int position) {
  ::SendMessageW(Item(Control::kProgress), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

bool MainWindow::PreTranslate(MSG& msg) {
  // Enter presses the push button that has the focus, and nothing anywhere else.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && hwnd_ != nullptr &&
      ::GetParent(msg.hwnd) == hwnd_) {
    const int id = ::GetDlgCtrlID(msg.hwnd);
    for (const Control c : {Control::kBrowse, Control::kStart, Control::kExit, Control::kAbout}) {
      if (id == static_cast<int>(c) && ::GetFocus() == msg.hwnd) {
        ::SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(msg.hwnd));
        return true;
      }
    }
  }
  // Tab, Enter and the Alt accelerators, in whichever of the two windows has them.
  if (about_ != nullptr && about_->Visible() && ::IsDialogMessageW(about_->hwnd(), &msg)) {
    return true;
  }
  return hwnd_ != nullptr && ::IsDialogMessageW(hwnd_, &msg);
}

void MainWindow::ProcessPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // For the loop that runs the window to see.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (!PreTranslate(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

int MainWindow::Run(AboutBox* about) {
  about_ = about;
  if (about_ != nullptr) about_->SetPreTranslate([this](MSG& m) { return PreTranslate(m); });
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd_);
  activated_ = true;
  Forward(events_.activated);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!PreTranslate(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

bool MainWindow::ShowBox(BoxKind kind, const std::string& caption, const std::string& text) {
  UINT flags = MB_OK;
  if (kind == BoxKind::kQuestion) flags = MB_YESNO | MB_ICONQUESTION;
  if (kind == BoxKind::kStopQuestion) flags = MB_YESNO | MB_ICONHAND;
  if (kind == BoxKind::kError) flags = MB_OK | MB_ICONHAND;
  // Modal over the window the user is in: the About box when it is open.
  const HWND owner = about_ != nullptr && about_->Visible() ? about_->hwnd() : hwnd_;
  const int answer =
      ::MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags | MB_APPLMODAL);
  return answer == IDYES || answer == IDOK;
}

std::string MainWindow::ChooseFolder(const std::string& caption, const std::string& start) {
  ComApartment com;
  IFileOpenDialog* raw = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(&raw)))) {
    return {};
  }
  const ComPtr<IFileOpenDialog> dialog(raw);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(Widen(caption).c_str());
  if (!start.empty()) {
    IShellItem* folder = nullptr;
    if (SUCCEEDED(::SHCreateItemFromParsingName(Widen(start).c_str(), nullptr, IID_IShellItem,
                                                reinterpret_cast<void**>(&folder)))) {
      const ComPtr<IShellItem> owned(folder);
      dialog->SetFolder(folder);
    }
  }
  if (dialog->Show(hwnd_) != S_OK) return {};
  IShellItem* result = nullptr;
  if (FAILED(dialog->GetResult(&result))) return {};
  const ComPtr<IShellItem> chosen(result);
  PWSTR path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
  std::string text = Narrow(path);
  ::CoTaskMemFree(path);
  return text;
}

void MainWindow::Close() {
  ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

}  // namespace mero::win32
