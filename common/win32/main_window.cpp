#include "common/win32/main_window.h"

#include <commctrl.h>
#include <objbase.h>
#include <shobjidl.h>

#include <algorithm>

#include "common/platform/text_win32.h"
#include "common/win32/about_box.h"
#include "common/win32/message_box.h"
#include "common/win32/modal_dialog.h"
#include "common/win32/resource_ids.h"
#include "common/win32/schedule_dialog.h"

namespace mero::win32 {

namespace {

constexpr DWORD kStyle = kDialogStyle;
constexpr DWORD kExStyle = kDialogExStyle;
constexpr Control kButtons[] = {Control::kBrowse, Control::kStart,   Control::kExit,
                                Control::kAbout,  Control::kInto,    Control::kUndo,
                                Control::kCancel, Control::kHistory, Control::kSchedule};

struct ControlKind {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
};

ControlKind KindOf(Control c) {
  constexpr DWORD push = WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY;
  switch (c) {
    case Control::kChoice:
      return {WC_BUTTONW, BS_GROUPBOX, 0};
    case Control::kFirstItem:
      return {WC_BUTTONW, WS_TABSTOP | BS_AUTORADIOBUTTON, 0};
    case Control::kSecondItem:
      return {WC_BUTTONW, BS_AUTORADIOBUTTON, 0};
    case Control::kDriveBox:
      return {WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case Control::kSetBox:
      // Drawn by the window, which breaks a line that is wider than the screen allows.
      return {WC_COMBOBOXW,
              WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
              0};
    case Control::kLabel:
    case Control::kSetLabel:
      return {WC_STATICW, SS_LEFT, 0};
    case Control::kNote:
      // Its lines break between words, and an ampersand is shown as one.
      return {WC_STATICW, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0};
    case Control::kEdit:
      return {WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Control::kProgress:
      return {PROGRESS_CLASSW, 0, 0};
    case Control::kStatus:
      // Kept where the layout puts it, as high as the layout says.
      return {STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0};
    case Control::kProgressText:
      return {WC_STATICW, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case Control::kBrowse:
    case Control::kStart:
    case Control::kExit:
    case Control::kAbout:
    case Control::kInto:
    case Control::kUndo:
    case Control::kCancel:
    case Control::kHistory:
    case Control::kSchedule:
      return {WC_BUTTONW, push, 0};
    case Control::kWindow:
      break;
  }
  return {WC_STATICW, 0, 0};
}

std::wstring WindowText(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

// The controls in the order they are made, which is the order Tab visits them: the
// layout's tab order, the label just before the edit (so that its accelerator moves
// the focus there), the group's items after the group, then what takes no focus.
std::vector<Control> CreationOrder(const WindowLayout& layout) {
  std::vector<Control> order;
  for (const Control c : layout.tab_order) {
    if (c == Control::kEdit) order.push_back(Control::kLabel);
    order.push_back(c);
    if (c == Control::kChoice) {
      order.push_back(Control::kFirstItem);
      order.push_back(Control::kSecondItem);
    }
  }
  // The set list and the buttons beside the progress bar, where the layout has them,
  // after the rest that Tab visits.
  if (layout.set_box.width > 0) {
    order.push_back(Control::kSetLabel);
    order.push_back(Control::kSetBox);
  }
  if (layout.into.width > 0) order.push_back(Control::kInto);
  if (layout.undo.width > 0) order.push_back(Control::kUndo);
  if (layout.cancel.width > 0) {
    order.push_back(Control::kHistory);
    order.push_back(Control::kCancel);
  }
  if (layout.schedule.width > 0) order.push_back(Control::kSchedule);
  order.push_back(Control::kProgress);
  if (layout.progress_text.width > 0) order.push_back(Control::kProgressText);
  if (layout.note.width > 0) order.push_back(Control::kNote);
  order.push_back(Control::kStatus);
  return order;
}

// COM for the folder picker, for as long as it is open.
struct ComApartment {
  ComApartment() : ok(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (ok) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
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

// The common controls are loaded here, not imported: an imported library starts before
// the program's first line, and this one, as it starts, loads others by bare name, which
// the program's folder would then supply. Loaded now, the search is the system folder's
// alone (PrepareProcess); the manifest still picks the library's version. Kept loaded to
// the end of the process.
void InitControls() {
  const HMODULE library = ::LoadLibraryW(L"comctl32.dll");
  if (library == nullptr) return;
  using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = reinterpret_cast<Init>(
      reinterpret_cast<void*>(::GetProcAddress(library, "InitCommonControlsEx")));
  const INITCOMMONCONTROLSEX controls{sizeof controls,
                                      ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  if (init != nullptr) init(&controls);
}

// The list dialog's state while it is open.
struct ListState {
  const ListDialog* dialog;
  bool open = true;
};

// Clear of IDOK and IDCANCEL, which close the list: a control's notification carries
// its identifier as a command, as the list box's own does when it takes the focus.
constexpr int kListLabel = 101;
constexpr int kListLines = 102;
constexpr int kListDetails = 103;

void ShowListDetails(HWND window, const ListState& state) {
  const auto row = ::SendMessageW(::GetDlgItem(window, kListLines), LB_GETCURSEL, 0, 0);
  const auto& details = state.dialog->details;
  const std::string text =
      row >= 0 && static_cast<std::size_t>(row) < details.size() ? details[row] : std::string();
  ::SetWindowTextW(::GetDlgItem(window, kListDetails), Widen(text).c_str());
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* state = DialogStateOf<ListState>(hwnd, msg, lp);
  if (state != nullptr) {
    if (msg == WM_COMMAND) {
      if (LOWORD(wp) == kListLines && HIWORD(wp) == LBN_SELCHANGE) ShowListDetails(hwnd, *state);
      // "Zamknij", Enter and Escape.
      if ((LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) && HIWORD(wp) == BN_CLICKED) {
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

}  // namespace

void MainWindow::ShowList(const ListDialog& dialog) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterDialogClass(L"TListDialog", &ListProc);
  ListState state{&dialog};
  const SIZE outer = OuterSize(Scale(600), Scale(360), kStyle, kExStyle, dpi_);
  const HWND window = CreateDialogWindow(L"TListDialog", Widen(dialog.caption).c_str(), outer,
                                         hwnd_, Scale(20), &state);
  const auto child = [&](const wchar_t* cls, DWORD style, DWORD ex, int id, const Rect& r,
                         const std::string& text) {
    return ::CreateWindowExW(ex, cls, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                             Scale(r.left), Scale(r.top), Scale(r.width), Scale(r.height), window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  };
  child(WC_STATICW, SS_LEFT, 0, kListLabel, {8, 8, 584, 13}, dialog.label);
  const HWND lines =
      child(WC_LISTBOXW, WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
            WS_EX_CLIENTEDGE, kListLines, {8, 24, 584, 160}, "");
  // Room for a run's line and its message in full, some ten lines.
  child(WC_STATICW, SS_LEFT | SS_NOPREFIX | SS_SUNKEN, 0, kListDetails, {8, 190, 584, 130}, "");
  child(WC_BUTTONW, WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK, {492, 328, 100, 25}, "Zamknij");
  SetFontOf(window, font_.get());
  int widest = 0;
  for (const std::string& line : dialog.lines) {
    const std::wstring wide = Widen(line);
    ::SendMessageW(lines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    widest = std::max(widest, TextWidth(lines, font_.get(), wide.c_str()));
  }
  ::SendMessageW(lines, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + Scale(8)), 0);
  if (!dialog.lines.empty()) ::SendMessageW(lines, LB_SETCURSEL, 0, 0);
  ShowListDetails(window, state);
  RunModal(hwnd_, window, lines, state.open);
  CloseModal(hwnd_, window);
}

ScheduleAnswer MainWindow::ShowSchedule(const ScheduleDialog& dialog) {
  return ShowScheduleDialog(hwnd_, font_.get(), dpi_, dialog);
}

MainWindow::MainWindow(const WindowLayout& layout, const AboutBoxLayout& about)
    : layout_(layout), class_name_(L"T" + Widen(layout.name)) {
  InitControls();
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &MainWindow::Proc;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(MERO_IDI_PROGRAM));
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = class_name_.c_str();
  ::RegisterClassExW(&wc);
  // Not WS_CLIPCHILDREN: the group box leaves its inside for the window to paint.
  // Its caption until activation is its name, as the form has it.
  hwnd_ = ::CreateWindowExW(kExStyle, class_name_.c_str(), Widen(layout_.name).c_str(), kStyle,
                            layout_.position.x, layout_.position.y, layout_.client.width,
                            layout_.client.height, nullptr, nullptr, instance, this);
  dpi_ = WindowDpi(hwnd_);
  font_ = FormFont(dpi_);
  CreateControls();
  Layout();
  about_ = std::make_unique<AboutBox>(AboutBoxOf(about), hwnd_);
}

MainWindow::~MainWindow() {
  about_.reset();
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

void MainWindow::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const std::vector<FormControl> form = FormControls(layout_);
  for (const Control c : CreationOrder(layout_)) {
    const auto item = std::find_if(form.begin(), form.end(),
                                   [c](const FormControl& s) { return s.control == c; });
    const ControlKind kind = KindOf(c);
    // Each control starts a group of its own but the second item, so that the arrow
    // keys move only between the two items.
    const DWORD group = c == Control::kSecondItem ? 0 : WS_GROUP;
    const bool shown = item == form.end() || item->shown;
    ::CreateWindowExW(kind.ex_style, kind.window_class,
                      item == form.end() ? L"" : Widen(item->text).c_str(),
                      WS_CHILD | (shown ? WS_VISIBLE : 0) | group | kind.style, 0, 0, 0, 0, hwnd_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(c))), instance, nullptr);
  }
  // One panel; as the only one it spans the whole bar.
  int panel_end = -1;
  ::SendMessageW(Item(Control::kStatus), SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&panel_end));
  SetFontOf(hwnd_, font_.get());
  MarkDefault(nullptr);
}

void MainWindow::Layout() {
  auto place = [&](Control c, const Rect& r) {
    ::SetWindowPos(Item(c), nullptr, Scale(r.left), Scale(r.top), Scale(r.width), Scale(r.height),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  };
  const SIZE outer =
      OuterSize(Scale(layout_.client.width), Scale(layout_.client.height), kStyle, kExStyle, dpi_);
  ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  for (const FormControl& item : FormControls(layout_)) {
    if (item.rect.width > 0 && item.control != Control::kLabel &&
        item.control != Control::kSetBox && item.control != Control::kSetLabel) {
      place(item.control, item.rect);
    }
  }
  // The items share what the caption leaves of the group, one above the other.
  const Rect& g = layout_.choice;
  const int caption = ::MulDiv(LineHeight(hwnd_, font_.get()), 96, static_cast<int>(dpi_));
  const int free = g.height - caption - 5;
  const int item_h = free / 2;
  const int top = g.top + caption + 1 + (free % 2) / 2;
  place(Control::kFirstItem, {g.left + 8, top, g.width - 10, item_h});
  place(Control::kSecondItem, {g.left + 8, top + item_h, g.width - 10, item_h});

  // A drop-down list is given the height of the list it drops down too; its selection
  // field is its item height and a frame the system decides.
  const auto place_list = [&](Control c, const Rect& d, int items) {
    place(c, {d.left, d.top, d.width, d.height + items * kDriveItemHeight + 2});
    const HWND box = Item(c);
    // The set list's rows are as high as their lines.
    if (c != Control::kSetBox) ::SendMessageW(box, CB_SETITEMHEIGHT, 0, Scale(kDriveItemHeight));
    // Steps from the height asked, not the one read back, which some systems tell with
    // their padding.
    auto field = ::SendMessageW(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int tries = 0; tries < 3; ++tries) {
      RECT got{};
      ::GetWindowRect(box, &got);
      const int off = Scale(d.height) - (got.bottom - got.top);
      if (off == 0) break;
      field += off;
      ::SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
  };
  place_list(Control::kDriveBox, layout_.drive_box, 4);
  if (layout_.set_box.width > 0) place_list(Control::kSetBox, layout_.set_box, 8);
  FitSetList();
  FitLabel();
}

void MainWindow::FitSetList() {
  const HWND box = Item(Control::kSetBox);
  if (box == nullptr) return;
  // The list dropped down is as wide as its longest line, as far as the screen reaches
  // to the right of the box; the box keeps its place.
  int widest = 0;
  for (const std::wstring& line : set_lines_) {
    widest = std::max(widest, TextWidth(box, font_.get(), line.c_str()));
  }
  RECT at{};
  ::GetWindowRect(box, &at);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
  const int room = static_cast<int>(monitor.rcWork.right - at.left);
  const int width =
      std::max(Scale(layout_.set_box.width), std::min(widest + SetRowMargin() + Scale(2), room));
  ::SendMessageW(box, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
  set_text_width_ = width - SetRowMargin();
}

int MainWindow::SetRowMargin() const {
  // The row's margins, the list's frame and its scroll bar.
  return Scale(8) + ::GetSystemMetrics(SM_CXVSCROLL);
}

int MainWindow::SetRowHeight(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= set_lines_.size()) {
    return Scale(kDriveItemHeight);
  }
  const HDC dc = ::GetDC(hwnd_);
  const HGDIOBJ old = ::SelectObject(dc, font_.get());
  const std::wstring& line = set_lines_[static_cast<std::size_t>(row)];
  RECT r{0, 0, set_text_width_, 0};
  ::DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd_, dc);
  return static_cast<int>(r.bottom - r.top) + Scale(2);
}

void MainWindow::DrawSetRow(const DRAWITEMSTRUCT& item) const {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const auto row = static_cast<std::size_t>(item.itemID);
  if (item.itemID != static_cast<UINT>(-1) && row < set_lines_.size()) {
    const std::wstring& line = set_lines_[row];
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, ::GetSysColor(disabled   ? COLOR_GRAYTEXT
                                           : selected ? COLOR_HIGHLIGHTTEXT
                                                      : COLOR_WINDOWTEXT));
    const HGDIOBJ old = ::SelectObject(item.hDC, font_.get());
    RECT text = item.rcItem;
    text.left += Scale(2);
    text.right -= Scale(2);
    // The box shows the chosen line on one line, cut with an ellipsis; the list the whole.
    const UINT how = (item.itemState & ODS_COMBOBOXEDIT) != 0
                         ? DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX
                         : DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
    text.top += (item.itemState & ODS_COMBOBOXEDIT) != 0 ? 0 : Scale(1);
    ::DrawTextW(item.hDC, line.c_str(), static_cast<int>(line.size()), &text, how);
    ::SelectObject(item.hDC, old);
  }
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    ::DrawFocusRect(item.hDC, &item.rcItem);
  }
}

void MainWindow::FitLabel() {
  // The labels grow with their captions, as the form's labels do.
  const auto fit = [&](Control c, Point at) {
    const HWND label = Item(c);
    if (label == nullptr) return;
    const int width = TextWidth(label, font_.get(), WindowText(label).c_str());
    ::SetWindowPos(label, nullptr, Scale(at.x), Scale(at.y), std::max(width, Scale(32)), Scale(13),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  };
  fit(Control::kLabel, layout_.label);
  fit(Control::kSetLabel, layout_.set_label);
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
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (item->CtlType != ODT_COMBOBOX ||
          item->CtlID != static_cast<UINT>(IdOf(Control::kSetBox))) {
        break;
      }
      item->itemHeight = static_cast<UINT>(SetRowHeight(static_cast<int>(item->itemID)));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (item->CtlType != ODT_COMBOBOX ||
          item->CtlID != static_cast<UINT>(IdOf(Control::kSetBox))) {
        break;
      }
      DrawSetRow(*item);
      return TRUE;
    }
    case WM_CLOSE:
      // During a run the logic closes the window itself once the run has ended.
      if (logic_ == nullptr || logic_->CloseRequested()) Close();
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
  if (logic_ == nullptr) return;
  if (id == IdOf(Control::kEdit)) {
    if (code == EN_CHANGE) logic_->FolderEdited();
    return;
  }
  if (id == IdOf(Control::kSetBox)) {
    // Sent for the user's picks only, never for the window's own selection.
    if (code == CBN_SELCHANGE) logic_->SetPicked();
    return;
  }
  if (id == IdOf(Control::kFirstItem) || id == IdOf(Control::kSecondItem)) {
    const int index = id == IdOf(Control::kFirstItem) ? 0 : 1;
    if (code == BN_CLICKED && ::SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED &&
        index != choice_) {
      SetChoice(index);
      logic_->ChoiceChanged();
    }
    return;
  }
  for (const Control c : kButtons) {
    if (id != IdOf(c)) continue;
    if (code == BN_SETFOCUS) MarkDefault(from);
    if (code == BN_KILLFOCUS) MarkDefault(nullptr);
    if (code != BN_CLICKED || !::IsWindowEnabled(from)) return;
    if (c == Control::kBrowse) logic_->BrowseClicked();
    if (c == Control::kStart) logic_->StartClicked();
    if (c == Control::kExit) logic_->ExitClicked();
    if (c == Control::kAbout) logic_->AboutClicked();
    if (c == Control::kInto) logic_->IntoClicked();
    if (c == Control::kUndo) logic_->UndoClicked();
    if (c == Control::kCancel) logic_->CancelClicked();
    if (c == Control::kHistory) logic_->HistoryClicked();
    if (c == Control::kSchedule) logic_->ScheduleClicked();
    return;
  }
  // Enter and Escape elsewhere (IDOK, IDCANCEL) press nothing of their own.
}

void MainWindow::MarkDefault(HWND focused) {
  // The button Enter presses shows it: the focused one, else the layout's default.
  const HWND marked = focused != nullptr ? focused : Item(layout_.default_button);
  for (const Control c : kButtons) {
    const HWND button = Item(c);
    ::SendMessageW(button, BM_SETSTYLE, button == marked ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

bool MainWindow::PreTranslate(MSG& msg) {
  if (about_ != nullptr && about_->Visible()) {
    return ::IsDialogMessageW(about_->hwnd(), &msg) != FALSE;
  }
  if (hwnd_ == nullptr) return false;
  // Enter presses the focused push button, and the layout's default button from
  // anywhere else in the window (an open drop-down list keeps it to close itself).
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN &&
      (msg.hwnd == hwnd_ || ::IsChild(hwnd_, msg.hwnd)) &&
      !::SendMessageW(Item(Control::kDriveBox), CB_GETDROPPEDSTATE, 0, 0) &&
      !::SendMessageW(Item(Control::kSetBox), CB_GETDROPPEDSTATE, 0, 0)) {
    const HWND focus = ::GetFocus();
    HWND pressed = Item(layout_.default_button);
    for (const Control c : kButtons) {
      if (focus == Item(c)) pressed = focus;
    }
    if (::IsWindowEnabled(pressed) && ::IsWindowVisible(pressed)) {
      ::SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(pressed), BN_CLICKED),
                     reinterpret_cast<LPARAM>(pressed));
    }
    return true;
  }
  // Tab, the arrow keys in the group and the Alt accelerators.
  return ::IsDialogMessageW(hwnd_, &msg) != FALSE;
}

void MainWindow::ProcessEvents() {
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

int MainWindow::Run() {
  about_->SetPreTranslate([this](MSG& m) { return PreTranslate(m); });
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd_);
  if (logic_ != nullptr) logic_->Activated();
  MSG msg{};
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!PreTranslate(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

void MainWindow::SetText(Control c, const std::string& text) {
  if (c == Control::kWindow) {
    ::SetWindowTextW(hwnd_, Widen(text).c_str());
    return;
  }
  // The status bar takes it as the text of its one panel.
  ::SetWindowTextW(Item(c), Widen(text).c_str());
  if (c == Control::kLabel || c == Control::kSetLabel) FitLabel();
}

std::string MainWindow::EditText() const {
  return Narrow(WindowText(Item(Control::kEdit)));
}

void MainWindow::SetVisible(Control c, bool visible) {
  if (c == Control::kChoice) {
    for (const Control part : {Control::kChoice, Control::kFirstItem, Control::kSecondItem}) {
      ::ShowWindow(Item(part), visible ? SW_SHOWNA : SW_HIDE);
    }
    return;
  }
  ::ShowWindow(c == Control::kWindow ? hwnd_ : Item(c), visible ? SW_SHOWNA : SW_HIDE);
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

void MainWindow::SetFocus(Control c) {
  if (c == Control::kChoice) c = choice_ == 1 ? Control::kSecondItem : Control::kFirstItem;
  ::SetFocus(Item(c));
}

int MainWindow::Choice() const {
  return choice_;
}

void MainWindow::SetChoice(int index) {
  choice_ = index;
  const Control items[] = {Control::kFirstItem, Control::kSecondItem};
  for (int i = 0; i < 2; ++i) {
    const HWND item = Item(items[i]);
    ::SendMessageW(item, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
    // The Tab key enters the group at its chosen item.
    const LONG_PTR style = ::GetWindowLongPtrW(item, GWL_STYLE);
    const bool stop = i == index || (index < 0 && i == 0);
    ::SetWindowLongPtrW(item, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

void MainWindow::SetDrives(const std::vector<std::string>& items, int selected) {
  const HWND box = Item(Control::kDriveBox);
  ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) {
    ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
  }
  ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int MainWindow::SelectedDrive() const {
  return static_cast<int>(::SendMessageW(Item(Control::kDriveBox), CB_GETCURSEL, 0, 0));
}

void MainWindow::SetSets(const std::vector<std::string>& items, int selected) {
  const HWND box = Item(Control::kSetBox);
  if (box == nullptr) return;
  ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
  // Measured as they are added, at the width the list drops down to.
  set_lines_.clear();
  for (const std::string& item : items) set_lines_.push_back(Widen(item));
  FitSetList();
  for (const std::wstring& line : set_lines_) {
    ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int MainWindow::SelectedSet() const {
  const HWND box = Item(Control::kSetBox);
  return box == nullptr ? -1 : static_cast<int>(::SendMessageW(box, CB_GETCURSEL, 0, 0));
}

void MainWindow::SetProgressRange(std::int32_t min, std::int32_t max) {
  ::SendMessageW(Item(Control::kProgress), PBM_SETRANGE32, static_cast<WPARAM>(min), max);
}

void MainWindow::SetProgressPosition(std::int32_t position) {
  ::SendMessageW(Item(Control::kProgress), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

bool MainWindow::ShowBox(BoxKind kind, const std::string& caption, const std::string& text) {
  UINT flags = MB_OK;
  if (kind == BoxKind::kQuestion) flags = MB_YESNO | MB_ICONQUESTION;
  if (kind == BoxKind::kCaution) flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
  if (kind == BoxKind::kStopQuestion) flags = MB_YESNO | MB_ICONHAND;
  if (kind == BoxKind::kError) flags = MB_OK | MB_ICONHAND;
  if (kind == BoxKind::kRetry) flags = MB_RETRYCANCEL | MB_ICONWARNING;
  // Escape and the close box answer Anuluj.
  if (kind == BoxKind::kMedium) flags = MB_OKCANCEL;
  // Modal over the window the user is in: the About box when it is open.
  const HWND owner = about_ != nullptr && about_->Visible() ? about_->hwnd() : hwnd_;
  // The restore's warning is lines, each meant to read as one; the other boxes' texts
  // are prose the box may break where it likes.
  const int answer = ShowMessageBox(owner, Widen(text), Widen(caption), flags | MB_APPLMODAL,
                                    kind == BoxKind::kStopQuestion);
  return answer == IDYES || answer == IDOK || answer == IDRETRY;
}

std::string MainWindow::PickFolder(const std::string& caption, const std::string& start) {
  const ComApartment com;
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
  IShellItem* folder = nullptr;
  if (!start.empty() &&
      SUCCEEDED(::SHCreateItemFromParsingName(Widen(start).c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&folder)))) {
    const ComPtr<IShellItem> owned(folder);
    dialog->SetFolder(folder);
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

void MainWindow::ShowAboutBox() {
  about_->ShowModal();
}

void MainWindow::Close() {
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

}  // namespace mero::win32
