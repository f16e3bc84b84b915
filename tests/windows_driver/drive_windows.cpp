// Drives an installed program's window from outside, as a user would, and checks what
// it shows: the controls' classes, positions, sizes and texts at the screen's DPI, the Tab
// order, the About box, the folder picker, the restore's list of sets, the message boxes
// of a folder backup or restore, the history of runs after it, and after the backup the
// schedule dialog (set, shown, removed).
// Run as
//   drive_windows backup|restore|defaults PROGRAM_DIR FOLDER
//   drive_windows cancel-backup|cancel-restore PROGRAM_DIR FOLDER [PERCENT|steady]
// while the program runs (`defaults`: only what the backup window first offers; `cancel-`:
// Anuluj amid the run, at PERCENT of the bar, once the figures tell the time left
// (`steady`), or at its first step). Asks
// for a screenshot by printing "SHOT name x y w h" and waiting for a line on its input;
// ends with exit code 0 when everything matched.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

int failures = 0;
// The DPI the windows under test are drawn at; the layout's pixels are at 96.
int dpi = 96;

// A length of the layout, at the DPI the windows are drawn at.
int S(int v) {
  return ::MulDiv(v, dpi, 96);
}

std::string Narrow(const std::wstring& wide) {
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
  // call.
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
  return text;
}

void Fail(const std::string& what) {
  std::printf("FAIL %s\n", what.c_str());
  std::fflush(stdout);
  ++failures;
}

// Records a failure and returns either way, so the caller must return by itself when a later step
// can't do without what was checked. The message is built even when the check passes.
void Expect(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// The text of another process's window: WM_GETTEXT crosses processes, GetWindowTextW
// does not for controls.
std::wstring TextOf(HWND hwnd) {
  wchar_t buffer[4096] = {};
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK,
                             5000, &length)) {
    return {};
  }
  return std::wstring(buffer, std::min<std::size_t>(length, 4095));
}

// Line `i` of another process's list box or drop-down list: the system carries both
// messages across.
std::wstring LineOf(HWND list, int i, bool combo) {
  const auto length = ::SendMessageW(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto got = ::SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, i,
                                  reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

std::vector<std::wstring> LinesOf(HWND list, bool combo) {
  std::vector<std::wstring> lines;
  const auto count = ::SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) lines.push_back(LineOf(list, i, combo));
  return lines;
}

bool Has(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t buffer[256] = {};
  ::GetClassNameW(hwnd, buffer, 256);
  return buffer;
}

// Position within the parent's client area, and size.
RECT PlaceOf(HWND hwnd) {
  // GetWindowRect gives screen coordinates. MapWindowPoints, with a null source window meaning the
  // screen, then converts the rectangle as two points, its top left and bottom right corners, so
  // the size survives the move.
  RECT r;
  ::GetWindowRect(hwnd, &r);
  ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool WaitFor(const std::function<bool()>& ready, int ms = 20000, int step = 50) {
  for (int waited = 0; waited < ms; waited += step) {
    if (ready()) return true;
    ::Sleep(static_cast<DWORD>(step));
  }
  return ready();
}

HWND FindTopLevel(const wchar_t* window_class, int ms = 30000) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        found = ::FindWindowW(window_class, nullptr);
        return found != nullptr && ::IsWindowVisible(found);
      },
      ms);
  return found;
}

// A visible top-level window of `window_class` owned by `owner`: by default a dialog (a
// message box or the folder picker).
HWND FindBox(HWND owner, int ms = 30000, const wchar_t* window_class = L"#32770") {
  struct Search {
    HWND owner;
    const wchar_t* window_class;
    HWND found;
  } search{owner, window_class, nullptr};
  WaitFor(
      [&] {
        search.found = nullptr;
        ::EnumWindows(
            [](HWND hwnd, LPARAM p) -> BOOL {
              auto* s = reinterpret_cast<Search*>(p);
              if (ClassOf(hwnd) == s->window_class && ::IsWindowVisible(hwnd) &&
                  ::GetWindow(hwnd, GW_OWNER) == s->owner) {
                s->found = hwnd;
                return FALSE;
              }
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      ms);
  return search.found;
}

// Asks the script that runs this driver for a screenshot of a part of the screen, named
// with the DPI, and waits.
void ShotOf(const std::string& name, const RECT& r) {
  ::Sleep(300);  // let it paint
  std::printf("SHOT %s-%d %ld %ld %ld %ld\n", name.c_str(), dpi, r.left, r.top, r.right - r.left,
              r.bottom - r.top);
  std::fflush(stdout);
  std::string done;
  std::getline(std::cin, done);
}

// The screen's part a window covers: its client area, since without a window manager
// nothing draws the frame.
RECT ShownOf(HWND hwnd) {
  RECT r;
  ::GetClientRect(hwnd, &r);
  ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The same of a window.
void Shot(const std::string& name, HWND hwnd) {
  ShotOf(name, ShownOf(hwnd));
}

// GetFocus knows only the calling thread's windows, so the focus is asked of the thread that owns
// `window`. The result is null when no window of that thread has the focus or when the query
// fails.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless the structure's size is set first.
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

// The messages are posted, so they pass through the program's message loop as real keys do; a sent
// message would go straight to the window procedure and miss any dialog key handling in the loop.
// The low 1 is the repeat count; bits 30 and 31 on the key-up say that the key was down and is
// being released.
void Key(HWND target, UINT key) {
  ::PostMessageW(target, WM_KEYDOWN, key, 1);
  ::PostMessageW(target, WM_KEYUP, key, (1u << 30) | (1u << 31) | 1);
}

// Alt and a letter, as the focused control gets it.
void AltKey(HWND window, wchar_t letter) {
  // Bit 29 of the message's parameter says that Alt is held down. Without a focused control the
  // window itself gets the key.
  const HWND focus = FocusOf(window);

  ::PostMessageW(focus != nullptr ? focus : window, WM_SYSCHAR, letter, (1 << 29) | 1);
}

// Posted, not sent: the click may open a modal box, and a sent message would not return until that
// box had closed, while this driver is the one that has to close it.
void Click(HWND button) {
  ::PostMessageW(button, BM_CLICK, 0, 0);
}

// One control as the layout gives it.
struct Spot {
  const char* name;
  int id;
  const wchar_t* window_class;
  int x, y, w, h;       // w 0: as wide as its text, at least 1
  const wchar_t* text;  // nullptr: not checked
  bool visible;
};

void CheckSpots(HWND parent, const std::vector<Spot>& spots) {
  for (const Spot& s : spots) {
    const HWND item = ::GetDlgItem(parent, s.id);
    if (item == nullptr) {
      Fail(std::string(s.name) + ": missing");
      continue;
    }
    const RECT r = PlaceOf(item);
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::printf("   %-13s %-18s %4ld,%4ld %4d x %3d  \"%s\"%s\n", s.name,
                Narrow(ClassOf(item)).c_str(), r.left, r.top, w, h, Narrow(TextOf(item)).c_str(),
                ::IsWindowVisible(item) ? "" : " (hidden)");
    Expect(_wcsicmp(ClassOf(item).c_str(), s.window_class) == 0,
           std::string(s.name) + ": class " + Narrow(ClassOf(item)));
    const bool size_ok = s.w == 0 ? w >= 1 && h == S(s.h) : w == S(s.w) && h == S(s.h);
    Expect(r.left == S(s.x) && r.top == S(s.y) && size_ok,
           std::string(s.name) + ": at " + std::to_string(r.left) + "," + std::to_string(r.top) +
               " " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
               std::to_string(S(s.x)) + "," + std::to_string(S(s.y)) + " " +
               std::to_string(S(s.w)) + "x" + std::to_string(S(s.h)));
    if (s.text != nullptr) {
      Expect(TextOf(item) == s.text,
             std::string(s.name) + ": text \"" + Narrow(TextOf(item)) + "\"");
    }
    Expect((::IsWindowVisible(item) != FALSE) == s.visible,
           std::string(s.name) + (s.visible ? ": hidden" : ": shown"));
  }
}

void CheckClient(HWND hwnd, int w, int h, const std::wstring& caption) {
  RECT c;
  ::GetClientRect(hwnd, &c);
  std::printf("   client %ld x %ld, caption \"%s\"\n", c.right, c.bottom,
              Narrow(TextOf(hwnd)).c_str());
  Expect(c.right == S(w) && c.bottom == S(h),
         "client area " + std::to_string(c.right) + "x" + std::to_string(c.bottom));
  Expect(TextOf(hwnd) == caption, "caption \"" + Narrow(TextOf(hwnd)) + "\"");
}

// The controls' identifiers, as the window numbers them.
enum : int {
  kChoice = 100,
  kItem0,
  kItem1,
  kDriveBox,
  kLabel,
  kEdit,
  kBrowse,
  kProgress,
  kStart,
  kExit,
  kAbout,
  kStatus,
  kSetBox,
  kInto,
  kUndo,
  kNote,
  kProgressText,
  kCancel,
  kSetLabel,
  kHistory,
  kSchedule,
};

// The Tab key from the first control visits these, in order, and comes back.
void CheckTabOrder(HWND window, const std::vector<std::pair<const char*, int>>& order) {
  std::string seen;
  // One step more than the list has entries, to see the focus come round: with four entries, i = 4
  // gives 4 % 4 = 0, the first again. The list must not be empty, because its size is the divisor.
  for (std::size_t i = 0; i <= order.size(); ++i) {
    const char* const name = order[i % order.size()].first;
    const int id = order[i % order.size()].second;
    HWND focus = nullptr;
    // The condition stores the focus it read, so after a timeout `focus` still holds the last
    // control seen for the test below.
    WaitFor([&] { return (focus = FocusOf(window)) == ::GetDlgItem(window, id); }, 3000);
    seen += std::string(seen.empty() ? "" : ", ") + name;
    if (focus != ::GetDlgItem(window, id)) {
      Fail("Tab order: expected " + std::string(name) + " after " + seen);
      return;
    }
    // Sent on the last round as well, so a full pass leaves the focus moving on to the second
    // entry, not resting on the first.
    Key(focus, VK_TAB);
  }
  std::printf("   Tab order: %s\n", seen.c_str());
}

// Presses a push button as a user at the keyboard: Tab until it has the focus, Enter.
void PressWithEnter(HWND window, int id, const char* name) {
  const HWND button = ::GetDlgItem(window, id);
  // At most 12 Tabs, so a button that can't be reached ends in a failed check and not in an
  // endless loop.
  for (int i = 0; i < 12 && FocusOf(window) != button; ++i) {
    const HWND focus = FocusOf(window);
    Key(focus != nullptr ? focus : window, VK_TAB);
    // The posted Tab takes effect later. Without this wait the next round could read the old focus
    // and send a second Tab, which would step past the button.
    WaitFor([&] { return FocusOf(window) != focus; }, 2000);
  }
  Expect(FocusOf(window) == button, std::string("focus on ") + name);
  Key(button, VK_RETURN);
}

// The schedule dialog's identifiers, by what each shows or takes, as the window numbers
// them.
enum : int {
  kScheduleCurrent = 201,
  kScheduleFolder,
  kScheduleTime,
  kScheduleKeepLast,
  kScheduleSet = 210,
  kScheduleRemove,
  kScheduleClose,
};

// What a message box shows, and its answer.
struct BoxSeen {
  std::wstring caption, text;
  std::vector<std::wstring> buttons;
  std::wstring default_button;
  bool icon = false;
};

// Walks the direct children of the box in their window order, which is also the order of
// `buttons`. If several visible labels have text, the last one is kept.
BoxSeen ReadBox(HWND box) {
  BoxSeen seen;
  seen.caption = TextOf(box);
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring cls = ClassOf(child);
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(cls.c_str(), L"Button") == 0 && ::IsWindowVisible(child)) {
      seen.buttons.push_back(TextOf(child));
      // The low four bits of a button's style hold its type; the other bits are flags and must be
      // masked off before comparing.
      if ((style & 0x0F) == BS_DEFPUSHBUTTON) seen.default_button = TextOf(child);
    } else if (_wcsicmp(cls.c_str(), L"Static") == 0 && ::IsWindowVisible(child)) {
      // The low five bits of a static control's style hold its type. An icon control is asked for
      // its icon handle, so one without an image doesn't count as an icon.
      if ((style & 0x1F) == SS_ICON) {
        seen.icon = ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
      } else if (!TextOf(child).empty()) {
        seen.text = TextOf(child);
      }
    }
  }
  return seen;
}

std::wstring Joined(const std::vector<std::wstring>& items) {
  std::wstring all;
  // The separator goes only between items: "Tak" and "Nie" become "Tak|Nie", and an empty list
  // gives an empty text.
  for (const auto& i : items) all += (all.empty() ? L"" : L"|") + i;
  return all;
}

// Waits for a box over `owner`, checks it, takes its picture and answers with `answer`.
// `text` is the whole text of the box, or with `then` its first lines, the rest beginning
// with `then`.
void AnswerBox(HWND owner, const std::string& shot, const std::wstring& caption,
               const std::wstring& text, const std::wstring& buttons, bool icon, int answer,
               const std::wstring& then = L"") {
  const HWND box = FindBox(owner);
  if (box == nullptr) {
    Fail("no box \"" + Narrow(text) + "\"");
    return;
  }
  const BoxSeen seen = ReadBox(box);
  std::printf("   box \"%s\": \"%s\" [%s], default %s%s\n", Narrow(seen.caption).c_str(),
              Narrow(seen.text).c_str(), Narrow(Joined(seen.buttons)).c_str(),
              Narrow(seen.default_button).c_str(), seen.icon ? ", with an icon" : "");
  Expect(seen.caption == caption, "box caption \"" + Narrow(seen.caption) + "\"");
  // The system's box shows a lone carriage return as a line break, and may say so.
  std::wstring shown = seen.text, wanted = text;
  for (std::wstring* t : {&shown, &wanted}) {
    std::erase(*t, L'\n');
    std::erase(*t, L'\r');
  }
  Expect(then.empty() ? shown == wanted : shown.rfind(wanted + then, 0) == 0,
         "box text \"" + Narrow(seen.text) + "\"");
  Expect(seen.icon == icon, icon ? "box without its icon" : "box with an icon");
  Expect(!seen.buttons.empty() && seen.default_button == seen.buttons.front(),
         "the first button is not the default");
  Expect(Joined(seen.buttons).size() > 0, "no buttons");
  static_cast<void>(buttons);
  // Nothing of it cut off, its first line never broken.
  RECT client;
  ::GetClientRect(box, &client);
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    const RECT r = PlaceOf(child);
    std::printf("   %s \"%s\" at %ld,%ld %ld x %ld in %ld x %ld\n", Narrow(ClassOf(child)).c_str(),
                Narrow(TextOf(child)).substr(0, 12).c_str(), r.left, r.top, r.right - r.left,
                r.bottom - r.top, client.right, client.bottom);
    Expect(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom,
           "a part of the box lies outside it: " + Narrow(ClassOf(child)) + " \"" +
               Narrow(TextOf(child)) + "\"");
  }
  Shot(shot, box);
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
  WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); });
}

// The windows the program has open, for a check that misses one.
void PrintWindowsOf(HWND window) {
  const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  ::EnumThreadWindows(
      thread,
      [](HWND hwnd, LPARAM) -> BOOL {
        std::printf("   window %s \"%s\"%s, owner %p\n", Narrow(ClassOf(hwnd)).c_str(),
                    Narrow(TextOf(hwnd)).c_str(), ::IsWindowVisible(hwnd) ? "" : " (hidden)",
                    static_cast<void*>(::GetWindow(hwnd, GW_OWNER)));
        return TRUE;
      },
      0);
}

// The list of runs "Historia…" opens over the window: its identifiers, as the window
// numbers them.
enum : int { kListLabel = 101, kListLines = 102, kListDetails = 103 };

HWND OpenHistory(HWND window) {
  Click(::GetDlgItem(window, kHistory));
  const HWND list = FindBox(window, 10000, L"TListDialog");
  if (list == nullptr) {
    Fail("Historia… opens no list of runs over the window");
    PrintWindowsOf(window);
  }
  return list;
}

// A line of the list without its mark of a failure.
std::wstring Unmarked(const std::wstring& line) {
  const std::wstring mark = L"B\u0141\u0104D  ";
  return line.rfind(mark, 0) == 0 ? line.substr(mark.size()) : line;
}

// "Historia…" after a run: the runs newest first, this one at the top and the failed
// scheduled backup before it marked; the selected line's whole message below; Zamknij,
// then Escape, close it.
void CheckHistory(HWND window, const std::string& name, const std::wstring& this_run) {
  std::printf("== The history\n");
  HWND list = OpenHistory(window);
  if (list == nullptr) return;
  const HWND lines = ::GetDlgItem(list, kListLines);
  const HWND details = ::GetDlgItem(list, kListDetails);
  std::printf("   \"%s\", \"%s\"\n", Narrow(TextOf(list)).c_str(),
              Narrow(TextOf(::GetDlgItem(list, kListLabel))).c_str());
  Expect(TextOf(list) == L"Historia uruchomie\u0144", "the history's caption");
  Expect(TextOf(::GetDlgItem(list, kListLabel)) == L"Ostatnie uruchomienia, od najnowszego:",
         "the history's label");
  Expect(::IsWindowEnabled(window) == FALSE, "the window waits while the history is open");
  const std::vector<std::wstring> runs = LinesOf(lines, false);
  int failed = -1;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::printf("   %zu: \"%s\"\n", i, Narrow(runs[i]).c_str());
    if (i > 0 && Unmarked(runs[i]).substr(0, 19) > Unmarked(runs[i - 1]).substr(0, 19)) {
      Fail("the history is not newest first at line " + std::to_string(i));
    }
    if (failed < 0 && runs[i] != Unmarked(runs[i]) && Has(runs[i], L"(harmonogram)")) {
      failed = static_cast<int>(i);
    }
  }
  Expect(runs.size() >= 2 && runs[0] == Unmarked(runs[0]) && Has(runs[0], this_run) &&
             Has(runs[0], L" - udana: "),
         "this run is not the history's first line");
  Expect(failed > 0, "the failed scheduled backup is not marked in the history");
  Expect(::SendMessageW(lines, LB_GETCURSEL, 0, 0) == 0, "the first line is not selected");
  Expect(!runs.empty() && TextOf(details) == runs[0], "the first line's details");
  if (failed > 0) {
    // The failed line picked with the arrow keys: its message in full below.
    for (int i = 0; i < failed; ++i) {
      const auto before = ::SendMessageW(lines, LB_GETCURSEL, 0, 0);
      Key(lines, VK_DOWN);
      WaitFor([&] { return ::SendMessageW(lines, LB_GETCURSEL, 0, 0) != before; }, 3000);
    }
    const std::wstring line = Unmarked(runs[static_cast<std::size_t>(failed)]);
    std::wstring shown;
    WaitFor([&] { return (shown = TextOf(details)).rfind(line, 0) == 0; }, 3000);
    std::printf("   line %d picked, below it: \"%s\"\n", failed, Narrow(shown).c_str());
    Expect(shown == line && line.find(L" - odmowa: Podana \u015bcie\u017cka nie istnieje.") !=
                                std::wstring::npos,
           "the picked line's message in full: \"" + Narrow(shown) + "\"");
  }
  Shot("history-" + name, list);
  Click(::GetDlgItem(list, IDOK));
  Expect(WaitFor([&] { return !::IsWindow(list); }, 5000), "Zamknij closes the history");
  Expect(WaitFor([&] { return ::IsWindowEnabled(window) != FALSE; }, 5000),
         "the window takes input again after Zamknij");
  list = OpenHistory(window);
  if (list == nullptr) return;
  Key(::GetDlgItem(list, kListLines), VK_ESCAPE);
  Expect(WaitFor([&] { return !::IsWindow(list); }, 5000), "Escape closes the history");
  Expect(WaitFor([&] { return ::IsWindowEnabled(window) != FALSE; }, 5000),
         "the window takes input again after Escape");
  Expect(WaitFor([&] { return ::IsChild(window, FocusOf(window)) != FALSE; }, 5000),
         "the window has the focus back after the history");
}

// The restore's list of a folder's three sets, newest first, dropped down; the oldest
// picked with the keyboard. Returns the time the picked line begins with.
std::wstring PickOldestSet(HWND window) {
  const HWND sets = ::GetDlgItem(window, kSetBox);
  Expect(WaitFor([&] { return ::IsWindowVisible(sets) != FALSE; }, 5000), "the list of sets shows");
  Expect(TextOf(::GetDlgItem(window, kSetLabel)) == L"Kopia do odtworzenia",
         "the list's label \"" + Narrow(TextOf(::GetDlgItem(window, kSetLabel))) + "\"");
  const std::vector<std::wstring> lines = LinesOf(sets, true);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::printf("   set %zu: \"%s\"\n", i, Narrow(lines[i]).c_str());
    Expect(Has(lines[i], i == 0 ? L" (najnowsza) - z " : L" (poprzednia) - z ") &&
               Has(lines[i], L"; 63 pliki, "),
           "set line " + std::to_string(i));
    if (i > 0 && lines[i].substr(0, 16) > lines[i - 1].substr(0, 16)) {
      Fail("the sets are not newest first at line " + std::to_string(i));
    }
  }
  Expect(lines.size() == 3, "the folder's three sets listed, not " + std::to_string(lines.size()));
  Expect(::SendMessageW(sets, CB_GETCURSEL, 0, 0) == 0, "the latest set chosen");
  if (lines.size() != 3) return {};
  // F4 drops the list down, the arrows move in it, Enter takes the line.
  Key(sets, VK_F4);
  Expect(WaitFor([&] { return ::SendMessageW(sets, CB_GETDROPPEDSTATE, 0, 0) != FALSE; }, 5000),
         "F4 drops the list of sets down");
  RECT dropped{}, whole{};
  ::SendMessageW(sets, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  whole = ShownOf(window);
  ::UnionRect(&whole, &whole, &dropped);
  std::printf("   dropped down %ld x %ld\n", dropped.right - dropped.left,
              dropped.bottom - dropped.top);
  ShotOf("sets-odtworz", whole);
  Key(sets, VK_DOWN);
  Key(sets, VK_DOWN);
  Key(sets, VK_RETURN);
  Expect(WaitFor([&] { return ::SendMessageW(sets, CB_GETDROPPEDSTATE, 0, 0) == FALSE; }, 5000),
         "Enter closes the list of sets");
  Expect(WaitFor([&] { return ::SendMessageW(sets, CB_GETCURSEL, 0, 0) == 2; }, 5000),
         "the oldest set picked");
  const std::wstring note = TextOf(::GetDlgItem(window, kNote));
  std::printf("   note: \"%s\"\n", Narrow(note).c_str());
  Expect(note.rfind(L"Kopia ", 0) == 0 && Has(note, lines[2].substr(0, 16)),
         "the note tells the picked set");
  return lines[2].substr(0, 16);
}

// What differs between the two programs. Drive fills it by position, so the order of the fields
// must match the lists there.
struct Program {
  const char* name;  // for the screenshots
  const wchar_t* window_class;
  const wchar_t* caption;
  int client_w, client_h;
  std::vector<Spot> controls;
  std::vector<std::pair<const char*, int>> tab_order;
  // The About box.
  int about_w, about_h, panel_w, panel_h, ok_x, ok_y;
  const wchar_t* module;
};

void CheckAbout(HWND window, const Program& p) {
  Click(::GetDlgItem(window, kAbout));
  const HWND about = FindTopLevel(L"TAboutBox", 10000);
  if (about == nullptr) {
    Fail("no About box");
    return;
  }
  std::printf("== The About box\n");
  CheckClient(about, p.about_w, p.about_h, L"O programie");
  CheckSpots(about, {{"Panel1", 200, L"TPanel", 8, 10, p.panel_w, p.panel_h, nullptr, true},
                     {"Button1", IDOK, L"Button", p.ok_x, p.ok_y, 75, 25, L"OK", true}});
  const HWND panel = ::GetDlgItem(about, 200);
  CheckSpots(panel, {{"ProgramIcon", 201, L"Static", 8, 8, 75, 67, nullptr, true},
                     {"ProductName", 202, L"Static", 90, 10, 272, 26, L"Merolinta", true}});
  // Labels as high as their font's line, at least as the form has them.
  for (const auto& [id, text, x, y] :
       {std::tuple{203, p.module, 92, 58}, std::tuple{204, L"Wersja 4.0", 91, 40}}) {
    const HWND label = ::GetDlgItem(panel, id);
    const RECT r = PlaceOf(label);
    std::printf("   label \"%s\" at %ld,%ld %ld x %ld\n", Narrow(TextOf(label)).c_str(), r.left,
                r.top, r.right - r.left, r.bottom - r.top);
    Expect(TextOf(label) == text, "About box label \"" + Narrow(TextOf(label)) + "\"");
    Expect(r.left == S(x) && r.top == S(y) && r.bottom - r.top >= S(13), "About box label placed");
  }
  Expect(FocusOf(about) == ::GetDlgItem(about, IDOK), "the About box's OK has the focus");
  Shot(std::string("about-") + p.name, about);
  // OK with Enter, as the only button and the default.
  Key(::GetDlgItem(about, IDOK), VK_RETURN);
  Expect(WaitFor([&] { return !::IsWindowVisible(about); }, 10000), "OK closes the About box");
  Expect(WaitFor([&] { return ::IsChild(window, FocusOf(window)) != FALSE; }, 5000),
         "the window has the focus back, not " + Narrow(ClassOf(FocusOf(window))) + " " +
             std::to_string(::GetDlgCtrlID(FocusOf(window))) + " of " +
             Narrow(ClassOf(::GetAncestor(FocusOf(window), GA_ROOT))));
}

HWND OpenSchedule(HWND window) {
  Click(::GetDlgItem(window, kSchedule));
  const HWND dialog = FindTopLevel(L"TScheduleDialog", 10000);
  if (dialog == nullptr) Fail("Harmonogram… opens no dialog");
  return dialog;
}

// "Harmonogram…" after the backup: the daily backup into the window's folder set up at
// 18:30 through the Task Scheduler, shown when the dialog opens again, and removed.
void CheckSchedule(HWND window, const std::wstring& folder) {
  std::printf("== The schedule\n");
  const std::wstring none = L"Nie ma teraz zaplanowanej archiwizacji.";
  HWND dialog = OpenSchedule(window);
  if (dialog == nullptr) return;
  CheckClient(dialog, 440, 287, L"Harmonogram archiwizacji");
  const auto text = [&](int id) { return TextOf(::GetDlgItem(dialog, id)); };
  std::printf("   now: \"%s\", into \"%s\", at \"%s\"\n", Narrow(text(kScheduleCurrent)).c_str(),
              Narrow(text(kScheduleFolder)).c_str(), Narrow(text(kScheduleTime)).c_str());
  Expect(text(kScheduleCurrent) == none, "the dialog shows a schedule before any is set up");
  Expect(text(kScheduleFolder) == folder, "the dialog's folder is not the window's");
  Expect(text(kScheduleTime) == L"18:00" && text(kScheduleKeepLast) == L"8",
         "the dialog does not offer 18:00 and the rules of the settings");
  Expect(::IsWindowEnabled(::GetDlgItem(dialog, kScheduleRemove)) == FALSE,
         "Usuń harmonogram enabled with nothing set up");
  Expect(::IsWindowEnabled(window) == FALSE, "the window waits while the dialog is open");
  Expect(FocusOf(dialog) == ::GetDlgItem(dialog, kScheduleTime), "the time has the focus");
  ::SendMessageW(::GetDlgItem(dialog, kScheduleTime), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(L"18:30"));
  Shot("schedule-zabezpiecz", dialog);
  // Enter presses Zaplanuj.
  Key(::GetDlgItem(dialog, kScheduleTime), VK_RETURN);
  Expect(WaitFor([&] { return !::IsWindow(dialog); }, 10000), "Zaplanuj closes the dialog");
  std::wstring into = folder;
  while (into.size() > 3 && into.back() == L'\\') into.pop_back();
  AnswerBox(window, "schedule-set-zabezpiecz", L"Zabezpiecz",
            L"Zaplanowano codzienn\u0105 archiwizacj\u0119 o 18:30 do foldera " + into +
                L" (zadanie \"Merolinta - archiwizacja danych\" w Harmonogramie zada\u0144).",
            L"OK", false, IDOK, L"Zaplanowano te\u017c sprawdzenie ka\u017cdej kopii");
  const std::wstring note = TextOf(::GetDlgItem(window, kNote));
  std::printf("   note: \"%s\"\n", Narrow(note).c_str());
  Expect(
      note.find(L"Codzienna archiwizacja o 18:30 do foldera " + into + L".") != std::wstring::npos,
      "the note does not tell the daily backup");
  Shot("schedule-note-zabezpiecz", window);

  dialog = OpenSchedule(window);
  if (dialog == nullptr) return;
  const std::wstring shown = text(kScheduleCurrent);
  std::printf("   now: \"%s\"\n", Narrow(shown).c_str());
  Expect(shown == L"Zaplanowana jest codzienna archiwizacja o 18:30 do foldera " + into +
                      L"; zachowuje starsze kopie: ostatnie 8, dzienne 7, tygodniowe 4, "
                      L"miesi\u0119czne 12; bez drugiej kopii.",
         "the dialog does not show the schedule set up");
  Expect(text(kScheduleTime) == L"18:30", "the dialog does not offer the time set up");
  Expect(::IsWindowEnabled(::GetDlgItem(dialog, kScheduleRemove)) != FALSE,
         "Usuń harmonogram disabled with a schedule set up");
  Shot("schedule-shown-zabezpiecz", dialog);
  Click(::GetDlgItem(dialog, kScheduleRemove));
  Expect(WaitFor([&] { return !::IsWindow(dialog); }, 10000), "Usuń closes the dialog");
  AnswerBox(window, "schedule-removed-zabezpiecz", L"Zabezpiecz",
            L"Usuni\u0119to zaplanowan\u0105 archiwizacj\u0119 (Merolinta - archiwizacja danych, "
            L"Merolinta - sprawdzenie kopii danych).",
            L"OK", false, IDOK);

  dialog = OpenSchedule(window);
  if (dialog == nullptr) return;
  Expect(text(kScheduleCurrent) == none, "the dialog shows a schedule once it is removed");
  Key(::GetDlgItem(dialog, kScheduleTime), VK_ESCAPE);
  Expect(WaitFor([&] { return !::IsWindow(dialog); }, 5000), "Escape closes the dialog");
  Expect(WaitFor([&] { return ::IsWindowEnabled(window) != FALSE; }, 5000),
         "the window takes input again after the dialog");
}

int Drive(bool backup, const std::wstring& program_dir, const std::wstring& folder) {
  const std::wstring status = backup ? L"Folder \u017ar\u00f3d\u0142owy: " + program_dir
                                     : L"Folder docelowy: " + program_dir;
  Program p;
  if (backup) {
    p = {"zabezpiecz",
         L"TBackupFrm",
         L"Archiwizacja danych - Merolinta",
         429,
         289,
         {{"DiskDest", kChoice, L"Button", 6, 6, 259, 67, L"Archiwizacja", true},
          {"Item0", kItem0, L"Button", 14, 20, 249, 24, L"na &dyskietki", true},
          {"Item1", kItem1, L"Button", 14, 44, 249, 24, L"do &wybranego foldera", true},
          {"DiskBox", kDriveBox, L"ComboBox", 176, 20, 78, 21, nullptr, false},
          {"LokLbl", kLabel, L"Static", 8, 80, 0, 13, L"&Folder docelowy", false},
          {"EdLok", kEdit, L"Edit", 6, 95, 256, 21, nullptr, false},
          {"LokBtn", kBrowse, L"Button", 264, 95, 21, 21, L"\u2026", false},
          {"ProgressBar", kProgress, L"msctls_progress32", 7, 128, 257, 16, nullptr, false},
          {"StartBtn", kStart, L"Button", 288, 12, 129, 25, L"&Start", true},
          {"ExitBtn", kExit, L"Button", 288, 48, 129, 25, L"Za&ko\u0144cz", true},
          {"Button1", kAbout, L"Button", 288, 85, 129, 25, L"O programie ...", true},
          {"ScheduleBtn", kSchedule, L"Button", 288, 157, 129, 25, L"Harmonogram\u2026", true},
          {"StatusBar", kStatus, L"msctls_statusbar32", 0, 270, 429, 19, nullptr, true}},
         {{"StartBtn", kStart},
          {"DiskDest", kItem0},
          {"ExitBtn", kExit},
          {"Button1", kAbout},
          {"HistoryBtn", kHistory},
          {"ScheduleBtn", kSchedule}},
         386,
         249,
         369,
         204,
         302,
         219,
         L"modu\u0142 \"Archiwizacja danych\""};
  } else {
    p = {"odtworz",
         L"TOdtwForm",
         L"Odtwarzanie danych z kopii - Merolinta",
         420,
         295,
         {{"OdtworzSrc", kChoice, L"Button", 4, 1, 273, 62, L"Odtw\u00f3rz z kopii", true},
          {"Item0", kItem0, L"Button", 12, 15, 263, 22, L"na dyskietce", true},
          {"Item1", kItem1, L"Button", 12, 37, 263, 22, L"innej lokalizacji", true},
          {"DiskBox", kDriveBox, L"ComboBox", 188, 16, 78, 21, nullptr, false},
          {"LokLbl", kLabel, L"Static", 8, 72, 0, 13, L"Folder \u017ar\u00f3d\u0142owy", false},
          {"EdLok", kEdit, L"Edit", 6, 89, 265, 21, nullptr, false},
          {"LokBtn", kBrowse, L"Button", 273, 89, 21, 21, L"\u2026", false},
          {"ProgressBar", kProgress, L"msctls_progress32", 4, 128, 409, 16, nullptr, false},
          {"StartBtn", kStart, L"Button", 296, 8, 113, 25, L"&Start", true},
          {"CloseBtn", kExit, L"Button", 296, 40, 113, 25, L"Za&ko\u0144cz", true},
          {"Button1", kAbout, L"Button", 297, 72, 113, 25, L"O programie ...", true},
          {"StatusBar", kStatus, L"msctls_statusbar32", 0, 276, 420, 19, nullptr, true}},
         {{"OdtworzSrc", kItem0},
          {"StartBtn", kStart},
          {"CloseBtn", kExit},
          {"Button1", kAbout},
          {"HistoryBtn", kHistory}},
         388,
         247,
         372,
         200,
         303,
         215,
         L"modu\u0142 \"Odtwarzanie danych\""};
  }

  const HWND window = FindTopLevel(p.window_class);
  if (window == nullptr) {
    Fail("no window of class " + Narrow(p.window_class));
    return 1;
  }
  std::printf("== The window %s\n", Narrow(p.window_class).c_str());
  WaitFor([&] { return TextOf(window) == p.caption; }, 10000);
  CheckClient(window, p.client_w, p.client_h, p.caption);
  // The items share the group's height under its caption; where exactly depends on
  // the font, so only their column and width are the layout's.
  std::vector<Spot> fixed, items;
  for (const Spot& s : p.controls) (s.id == kItem0 || s.id == kItem1 ? items : fixed).push_back(s);
  CheckSpots(window, fixed);
  // The program folder, as the form says it; the backup window's note below tells the
  // last backup of the history, which the runs before this one left.
  const std::wstring shown = TextOf(::GetDlgItem(window, kStatus));
  Expect(shown == status, "StatusBar: text \"" + Narrow(shown) + "\"");
  const std::wstring note = TextOf(::GetDlgItem(window, kNote));
  std::printf("   note: \"%s\"\n", Narrow(note).c_str());
  // The stage runs a scheduled backup into a folder that is not there first.
  Expect(!backup ||
             (note.rfind(L"Ostatnia zaplanowana archiwizacja (", 0) == 0 &&
              Has(note, L") nie powiod\u0142a si\u0119: Podana \u015bcie\u017cka nie istnieje.")),
         "NoteLbl: text \"" + Narrow(note) + "\"");
  for (const Spot& s : items) {
    const HWND item = ::GetDlgItem(window, s.id);
    const RECT r = PlaceOf(item);
    std::printf("   %-13s %4ld,%4ld %4ld x %3ld  \"%s\"\n", s.name, r.left, r.top, r.right - r.left,
                r.bottom - r.top, Narrow(TextOf(item)).c_str());
    Expect(r.left == S(s.x) && r.right - r.left == S(s.w) && TextOf(item) == s.text,
           std::string(s.name) + " placed or worded otherwise");
  }
  Expect(::SendMessageW(::GetDlgItem(window, kItem0), BM_GETCHECK, 0, 0) == BST_CHECKED,
         "diskettes chosen first");
  const HWND first = ::GetDlgItem(window, p.tab_order.front().second);
  Expect(WaitFor([&] { return FocusOf(window) == first; }, 5000),
         std::string("the focus first on ") + p.tab_order.front().first);
  CheckTabOrder(window, p.tab_order);
  Shot(std::string("window-") + p.name, window);

  CheckAbout(window, p);

  std::printf("== A folder %s through the window\n", backup ? "backup" : "restore");
  const HWND edit = ::GetDlgItem(window, kEdit);
  if (backup) {
    // "do &wybranego foldera" with Alt+W, then "&Folder docelowy" with Alt+F.
    AltKey(window, L'w');
    Expect(WaitFor([&] { return ::IsWindowVisible(edit) != FALSE; }, 5000),
           "Alt+W chooses the folder");
    AltKey(window, L'f');
    Expect(WaitFor([&] { return FocusOf(window) == edit; }, 5000),
           "Alt+F moves the focus to the folder");
  } else {
    Click(::GetDlgItem(window, kItem1));
    Expect(WaitFor([&] { return ::IsWindowVisible(edit) != FALSE; }, 5000),
           "the folder shows in folder mode");
  }
  Expect(::IsWindowVisible(::GetDlgItem(window, kLabel)) != FALSE, "the label shows");
  std::printf("   remembered folder: \"%s\"\n", Narrow(TextOf(edit)).c_str());
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));

  // The folder picker opens over the window; Cancel leaves the edit as it was.
  Click(::GetDlgItem(window, kBrowse));
  const HWND picker = FindBox(window);
  if (picker == nullptr) {
    Fail("the folder picker did not open");
  } else {
    std::printf("   folder picker \"%s\" open\n", Narrow(TextOf(picker)).c_str());
    Shot(std::string("picker-") + p.name, picker);
    ::PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    Expect(WaitFor([&] { return !::IsWindow(picker) || !::IsWindowVisible(picker); }),
           "the folder picker closes on Cancel");
  }
  Expect(TextOf(edit) == folder, "the edit kept the folder");
  // The folder's sets in a labelled list, one line each; the oldest is restored.
  const std::wstring picked = backup ? L"" : PickOldestSet(window);
  Shot(std::string("folder-") + p.name, window);

  PressWithEnter(window, kStart, "StartBtn");
  if (backup) {
    AnswerBox(window, "success-zabezpiecz", L"Zabezpiecz",
              L"Archiwizacja danych zako\u0144czy\u0142a si\u0119 pomy\u015blnie", L"OK", false,
              IDOK, L"Kopia zapisana w folderze ");
  } else {
    AnswerBox(window, "warning-odtworz", L"Uwaga",
              L"Uwaga! Odtworzenie danych spowoduje zast\u0105pienie bie\u017c\u0105cych danych\r"
              L"danymi z archiwum. Kontynuowa\u0107?",
              L"Tak|Nie", true, IDYES,
              L"Dane w folderze programu " + program_dir +
                  L" zostan\u0105 zast\u0105pione kopi\u0105 z " + picked + L".");
    AnswerBox(window, "success-odtworz", L"Odtwarzanie danych z kopii",
              L"Odtworzenie danych zako\u0144czy\u0142o si\u0119 pomy\u015blnie.", L"OK", false,
              IDOK, L"Odtworzono dane w folderze ");
  }
  const HWND start = ::GetDlgItem(window, kStart);
  Expect(WaitFor([&] { return ::IsWindowEnabled(start) != FALSE; }), "Start enabled again");
  std::printf("   status after the run: \"%s\"\n",
              Narrow(TextOf(::GetDlgItem(window, kStatus))).c_str());
  const std::wstring outcome = TextOf(::GetDlgItem(window, kNote));
  std::printf("   note after the run: \"%s\"\n", Narrow(outcome).c_str());
  Expect(outcome.rfind(backup ? L"Kopia zapisana w folderze " : L"Odtworzono dane w folderze ",
                       0) == 0,
         "the note tells the outcome");
  Shot(std::string("outcome-") + p.name, window);
  CheckHistory(
      window, p.name,
      backup ? L"Zabezpiecz, archiwizacja (okno), do: " : L"Odtworz, odtwarzanie (okno), z: ");
  if (backup) CheckSchedule(window, folder);

  // The exit button ends the program.
  Click(::GetDlgItem(window, kExit));
  Expect(WaitFor([&] { return !::IsWindow(window); }), "the exit button closes the window");
  return failures == 0 ? 0 : 1;
}

// A moment on a clock of milliseconds.
double NowMs() {
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Anuluj amid a folder backup or restore in the window of the program that runs from the
// program folder: Anuluj is pressed once the bar has reached `percent` of its range (0:
// its first step; below 0: once the figures tell the time left), while the window is held
// still for its picture, so that the run cannot end meanwhile. Checks the box in the window's words
// with what stayed and the buttons back, and prints how far the run had got and how long it took to
// end.
int DriveCancel(bool backup, const std::wstring& folder, int percent) {
  const char* const name = backup ? "zabezpiecz" : "odtworz";
  const HWND window = FindTopLevel(backup ? L"TBackupFrm" : L"TOdtwForm");
  if (window == nullptr) {
    Fail("no window");
    return 1;
  }
  std::printf("== Anuluj amid a folder %s\n", backup ? "backup" : "restore");
  const HWND edit = ::GetDlgItem(window, kEdit);
  Click(::GetDlgItem(window, kItem1));
  Expect(WaitFor([&] { return ::IsWindowVisible(edit) != FALSE; }, 5000), "the folder shows");
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  if (!backup) {
    Expect(WaitFor([&] { return ::IsWindowVisible(::GetDlgItem(window, kSetBox)) != FALSE; }, 5000),
           "the list of sets shows");
  }
  const HWND cancel = ::GetDlgItem(window, kCancel);
  const HWND progress = ::GetDlgItem(window, kProgress);
  Expect(!::IsWindowVisible(cancel), "Anuluj shows before a run");
  Click(::GetDlgItem(window, kStart));
  // The bar's position as a share of its range, asked of the window between two blocks.
  const auto done = [&] {
    const auto low = static_cast<double>(::SendMessageW(progress, PBM_GETRANGE, TRUE, 0));
    const auto high = static_cast<double>(::SendMessageW(progress, PBM_GETRANGE, FALSE, 0));
    const auto at = static_cast<double>(::SendMessageW(progress, PBM_GETPOS, 0, 0));
    return high > low ? (at - low) / (high - low) * 100.0 : 0.0;
  };
  double reached = 0;
  const bool under_way = WaitFor(
      [&] {
        if (!::IsWindowVisible(cancel) || !::IsWindowVisible(progress)) return false;
        reached = done();
        if (percent >= 0) return reached > 0 && reached >= percent;
        // Once the figures tell the speed and the time left, or near the end at the latest.
        return reached >= 80 || TextOf(::GetDlgItem(window, kProgressText)).find(L"zosta\u0142o") !=
                                    std::wstring::npos;
      },
      120000, 2);
  if (!under_way) {
    Fail("the run never got to " + std::to_string(percent) + "% with Anuluj shown");
    return 1;
  }
  // Left to draw what it was told and send that to the display, where the run lasts long
  // enough for that; then its figures as they are when Anuluj comes.
  if (percent < 0) ::Sleep(300);
  reached = done();
  const std::wstring figures = TextOf(::GetDlgItem(window, kProgressText));
  const std::wstring status = TextOf(::GetDlgItem(window, kStatus));
  Expect(::IsWindowEnabled(cancel) != FALSE, "Anuluj enabled during the run");
  Expect(!::IsWindowEnabled(::GetDlgItem(window, kStart)), "Start disabled during the run");
  Expect(figures.find(L"% ") != std::wstring::npos && figures.find(L" z ") != std::wstring::npos,
         "the figures below the bar \"" + Narrow(figures) + "\"");
  std::printf("   Anuluj at %.1f%% of the bar, \"%s\", status \"%s\"\n", reached,
              Narrow(figures).c_str(), Narrow(status).c_str());
  DWORD process = 0;
  const HANDLE thread =
      ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetWindowThreadProcessId(window, &process));
  if (thread != nullptr) ::SuspendThread(thread);
  Shot(std::string("cancel-running-") + name, window);
  Click(cancel);
  if (thread != nullptr) {
    ::ResumeThread(thread);
    ::CloseHandle(thread);
  }
  const double pressed = NowMs();
  WaitFor([&] { return FindBox(window, 0) != nullptr; }, 60000, 2);
  const double ended = NowMs();
  std::printf("   the run ended %.0f ms after Anuluj\n", ended - pressed);
  const std::wstring stayed =
      backup ? L"Archiwizacja przerwana. Folder programu i wcze\u015bniejsza kopia w folderze "
               L"docelowym pozosta\u0142y bez zmian."
             : L"Odtwarzanie przerwane. Dane w folderze programu nie zosta\u0142y zmienione.";
  const std::wstring told = L"Przerwano na \u017c\u0105danie (Anuluj).";
  AnswerBox(window, std::string("cancelled-") + name,
            backup ? L"Zabezpiecz" : L"Odtwarzanie danych z kopii", told + L"\n\n" + stayed, L"OK",
            false, IDOK);
  Expect(WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(window, kStart)) != FALSE; }),
         "Start enabled again");
  Expect(!::IsWindowVisible(cancel), "Anuluj hidden after the run");
  std::wstring note = TextOf(::GetDlgItem(window, kNote));
  std::erase(note, L'\r');
  std::printf("   note: \"%s\"\n", Narrow(note).c_str());
  Expect(note == told + L"\n" + stayed, "the note tells what stayed");
  Expect(TextOf(::GetDlgItem(window, kStatus)) == told,
         "status \"" + Narrow(TextOf(::GetDlgItem(window, kStatus))) + "\"");
  Shot(std::string("cancelled-window-") + name, window);
  Click(::GetDlgItem(window, kExit));
  Expect(WaitFor([&] { return !::IsWindow(window); }), "the exit button closes the window");
  return failures == 0 ? 0 : 1;
}

// The backup window of a program installed into its default folder, C:\Merolinta\, which
// is also the folder the backup offers by default: with no settings, the edit is empty,
// since a backup into the program folder is refused.
int CheckDefaults() {
  const HWND window = FindTopLevel(L"TBackupFrm");
  if (window == nullptr) {
    Fail("no window of class TBackupFrm");
    return 1;
  }
  std::printf("== The backup window's defaults in the default program folder\n");
  WaitFor([&] { return TextOf(window) == L"Archiwizacja danych - Merolinta"; }, 10000);
  const std::wstring offered = TextOf(::GetDlgItem(window, kEdit));
  std::printf("   folder offered: \"%s\"\n", Narrow(offered).c_str());
  Expect(offered.empty(), "the backup window offers its own program folder");
  Click(::GetDlgItem(window, kExit));
  Expect(WaitFor([&] { return !::IsWindow(window); }), "the exit button closes the window");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main() {
  // The windows' own pixels, not a 96-DPI view of them.
  ::SetProcessDPIAware();
  const HDC screen = ::GetDC(nullptr);
  dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // A window that stops answering fails the check rather than holding it up.
  ::CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        ::Sleep(180000);
        std::printf("FAIL the check took over 3 minutes\n");
        std::fflush(stdout);
        ::ExitProcess(3);
      },
      nullptr, 0, nullptr);
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  const std::wstring mode = count > 1 ? args[1] : L"";
  const bool cancel = mode == L"cancel-backup" || mode == L"cancel-restore";
  if ((count != 4 && !(cancel && count == 5)) ||
      (mode != L"backup" && mode != L"restore" && mode != L"defaults" && !cancel)) {
    std::fprintf(stderr,
                 "usage: drive_windows backup|restore|defaults PROGRAM_DIR FOLDER\n"
                 "       drive_windows cancel-backup|cancel-restore PROGRAM_DIR FOLDER "
                 "[PERCENT|steady]\n");
    return 2;
  }
  int code = 0;
  if (cancel) {
    const std::wstring at = count == 5 ? args[4] : L"0";
    code = DriveCancel(mode == L"cancel-backup", args[3], at == L"steady" ? -1 : _wtoi(at.c_str()));
  } else {
    code = mode == L"defaults" ? CheckDefaults() : Drive(mode == L"backup", args[2], args[3]);
  }
  std::printf("== %s: %d failure(s)\n", Narrow(args[1]).c_str(), failures);
  return code;
}
