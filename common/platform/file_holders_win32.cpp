#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// After windows.h, which it needs.
#include <restartmanager.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/platform/file_holders.h"
#include "common/platform/system_library_win32.h"
#include "common/platform/text_win32.h"

namespace mero {
namespace {

template <class F>
F RestartManagerFunction(const char* name) {
  return SystemFunction<F>(L"rstrtmgr.dll", name);
}

// The Restart Manager, loaded when first asked, not imported (system_library_win32.h).
struct RestartManager {
  decltype(&::RmStartSession) start = RestartManagerFunction<decltype(start)>("RmStartSession");
  decltype(&::RmRegisterResources) add =
      RestartManagerFunction<decltype(add)>("RmRegisterResources");
  decltype(&::RmGetList) list = RestartManagerFunction<decltype(list)>("RmGetList");
  decltype(&::RmEndSession) end = RestartManagerFunction<decltype(end)>("RmEndSession");

  bool Complete() const { return start && add && list && end; }
};

const RestartManager& Api() {
  static const RestartManager api;
  return api;
}

// The programs the Restart Manager says use the file at `path`; none where it cannot tell
// (it answers with no program under Wine), and then the file alone is named.
std::vector<FileHolder> NamedHolders(const std::string& path) {
  std::vector<FileHolder> holders;
  const RestartManager& api = Api();
  if (!api.Complete()) return holders;
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (api.start(&session, 0, key) != ERROR_SUCCESS) return holders;
  const std::wstring wide = WidePath(path);
  LPCWSTR files[] = {wide.c_str()};
  if (api.add(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
    std::vector<RM_PROCESS_INFO> found(4);
    for (int tries = 0; tries < 3; ++tries) {
      UINT needed = 0;
      UINT count = static_cast<UINT>(found.size());
      DWORD reasons = 0;
      const DWORD result = api.list(session, &needed, &count, found.data(), &reasons);
      if (result == ERROR_MORE_DATA) {
        found.resize(needed + 1);
        continue;
      }
      if (result == ERROR_SUCCESS) {
        const DWORD self = ::GetCurrentProcessId();
        for (UINT i = 0; i < count; ++i) {
          if (found[i].Process.dwProcessId == self) continue;
          holders.push_back({path, Narrow(found[i].strAppName),
                             static_cast<std::int64_t>(found[i].Process.dwProcessId), false});
        }
      }
      break;
    }
  }
  api.end(session);
  return holders;
}

std::chrono::nanoseconds Since(const FILETIME& t) {
  const auto ticks = (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(ticks) * 100);
}

// The system clock moves in steps of about this much.
constexpr std::chrono::milliseconds kTick(16);
// How long the files are waited for to be quiet, in all, before reading begins.
constexpr std::chrono::milliseconds kMostSettling(2500);

// Opens each file sharing reading only (to read) or nothing (to replace): a sharing
// violation means another program has it open as that forbids; while the handles are
// open, no program can start to. Files changed a moment ago are let go, and opened again
// once they have been quiet long enough: held, a writer could not finish what it began.
class SharingWatch : public FileWatch {
 public:
  SharingWatch(const std::vector<std::string>& paths, HoldPurpose purpose)
      : paths_(paths), share_(purpose == HoldPurpose::kRead ? FILE_SHARE_READ : 0) {
    // Opened sharing nothing, the files cannot change while a restore holds them, and it
    // reads nothing of them.
    if (purpose != HoldPurpose::kRead) {
      Open();
      written_.clear();
      return;
    }
    std::chrono::nanoseconds waited{0};
    for (;;) {
      const std::vector<std::chrono::nanoseconds> before = std::move(written_);
      const auto settle = Open();
      if (!start_.holders.empty() || !settle) return;
      // One that changed meanwhile is being written: it counts as changed.
      if (waited.count() > 0 && written_ != before) break;
      if (waited + *settle > kMostSettling) break;
      Close();
      waited += *settle;
      ::Sleep(static_cast<DWORD>(
          std::chrono::duration_cast<std::chrono::milliseconds>(*settle).count() + 1));
    }
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    for (std::size_t i = 0; i < written_.size(); ++i) {
      if (UntilQuiet(written_[i], Since(now), kTick, kQuietBeforeReading))
        recent_.push_back(opened_[i]);
    }
  }
  ~SharingWatch() override { Close(); }
  SharingWatch(const SharingWatch&) = delete;
  SharingWatch& operator=(const SharingWatch&) = delete;

  const HoldFindings& AtStart() const override { return start_; }
  // Nobody could open the files held against it since the start; what was not held
  // then still is not. What was not yet quiet counts as changed.
  HoldFindings Again() override { return {start_.holders, recent_}; }

 private:
  // Opens the files; how long until the most recent change among them is quiet, where
  // it is not yet.
  std::optional<std::chrono::nanoseconds> Open() {
    std::optional<std::chrono::nanoseconds> longest;
    written_.clear();
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    for (const std::string& path : paths_) {
      const HANDLE handle = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, share_, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        handles_.push_back(handle);
        FILETIME written{};
        if (::GetFileTime(handle, nullptr, nullptr, &written)) {
          written_.push_back(Since(written));
          opened_.push_back(path);
          const auto settle = UntilQuiet(written_.back(), Since(now), kTick, kQuietBeforeReading);
          if (settle && (!longest || *settle > *longest)) longest = settle;
        }
        continue;
      }
      const DWORD error = ::GetLastError();
      if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) continue;
      std::vector<FileHolder> named = NamedHolders(path);
      if (named.empty()) named.push_back({path});
      start_.holders.insert(start_.holders.end(), named.begin(), named.end());
    }
    return longest;
  }

  void Close() {
    for (const HANDLE handle : handles_) ::CloseHandle(handle);
    handles_.clear();
    opened_.clear();
  }

  std::vector<std::string> paths_;
  DWORD share_;
  std::vector<HANDLE> handles_;
  // The files opened whose last write time could be read, and those times.
  std::vector<std::string> opened_;
  std::vector<std::chrono::nanoseconds> written_;
  std::vector<std::string> recent_;
  HoldFindings start_;
};

class SharingFileHolders : public FileHolders {
 public:
  std::unique_ptr<FileWatch> Watch(const std::vector<std::string>& paths,
                                   HoldPurpose purpose) override {
    return std::make_unique<SharingWatch>(paths, purpose);
  }
};

}  // namespace

FileHolders& FileHolders::Default() {
  static SharingFileHolders holders;
  return holders;
}

}  // namespace mero
