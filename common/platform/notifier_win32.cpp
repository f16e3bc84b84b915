#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <chrono>
#include <cwchar>
#include <string>

#include "common/platform/notifier.h"
#include "common/platform/text_win32.h"

namespace mero {
namespace {

// How long the balloon's icon stays in the notification area: a balloon goes with its
// icon, and a run ends soon after its notice.
constexpr auto kShown = std::chrono::seconds(20);
// The icon the program files carry (resource_ids.h).
constexpr int kProgramIcon = 1;

// `text` in `field`, cut to fit with an ellipsis.
template <std::size_t N>
void Put(wchar_t (&field)[N], const std::string& text) {
  std::wstring wide = Widen(text);
  if (wide.size() >= N) wide = wide.substr(0, N - 2) + L"\x2026";
  std::wcsncpy(field, wide.c_str(), N - 1);
  field[N - 1] = L'\0';
}

// `body` in the balloon's field: where it is too long, the lines before the last (what to
// do) are cut, so that the advice stays whole.
template <std::size_t N>
void PutBody(wchar_t (&field)[N], const std::string& body) {
  std::wstring wide = Widen(body);
  if (wide.size() >= N) {
    const auto last = wide.rfind(L'\n');
    const std::wstring advice = last == std::wstring::npos ? L"" : wide.substr(last);
    const std::size_t room = N - 2 > advice.size() ? N - 2 - advice.size() : 0;
    wide = wide.substr(0, room) + L"\x2026" + advice;
  }
  Put(field, Narrow(wide));
}

// A window that owns the icon and nothing else; removed with it.
class HiddenWindow {
 public:
  HiddenWindow()
      : handle_(::CreateWindowExW(0, L"STATIC", L"Merolinta", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr)) {}
  ~HiddenWindow() {
    if (handle_ != nullptr) ::DestroyWindow(handle_);
  }
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;
  HWND get() const { return handle_; }

 private:
  HWND handle_;
};

// Waits for `span`, passing on what the window receives meanwhile.
void Pump(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }
}

// A balloon of the notification area, with the error icon.
class BalloonNotifier : public Notifier {
 public:
  std::string Show(const Notice& notice) override {
    const HiddenWindow window;
    if (window.get() == nullptr) return "nie można utworzyć okna powiadomienia";
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window.get();
    data.uID = 1;
    data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
    data.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon));
    if (data.hIcon == nullptr) data.hIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32513));
    Put(data.szTip, notice.program);
    Put(data.szInfoTitle, notice.summary);
    PutBody(data.szInfo, notice.body);
    data.dwInfoFlags = NIIF_ERROR;
    if (!::Shell_NotifyIconW(NIM_ADD, &data)) {
      return "obszar powiadomień pulpitu jest niedostępny (brak zalogowanego użytkownika?)";
    }
    data.uVersion = NOTIFYICON_VERSION_4;
    ::Shell_NotifyIconW(NIM_SETVERSION, &data);
    Pump(kShown);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    return "";
  }
};

}  // namespace

Notifier& Notifier::Default() {
  static BalloonNotifier notifier;
  return notifier;
}

}  // namespace mero
