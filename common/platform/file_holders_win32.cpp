#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// After windows.h, which it needs.
#include <restartmanager.h>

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

// Opens each file sharing reading only (to read) or nothing (to replace): a sharing
// violation means another program has it open as that forbids; while the handles are
// open, no program can start to.
class SharingWatch : public FileWatch {
 public:
  SharingWatch(const std::vector<std::string>& paths, HoldPurpose purpose) {
    const DWORD share = purpose == HoldPurpose::kRead ? FILE_SHARE_READ : 0;
    for (const std::string& path : paths) {
      const HANDLE handle = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, share, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        handles_.push_back(handle);
        continue;
      }
      const DWORD error = ::GetLastError();
      if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) continue;
      std::vector<FileHolder> named = NamedHolders(path);
      if (named.empty()) named.push_back({path});
      start_.holders.insert(start_.holders.end(), named.begin(), named.end());
    }
  }
  ~SharingWatch() override {
    for (const HANDLE handle : handles_) ::CloseHandle(handle);
  }
  SharingWatch(const SharingWatch&) = delete;
  SharingWatch& operator=(const SharingWatch&) = delete;

  const HoldFindings& AtStart() const override { return start_; }
  // Nobody could open the files held against it since the start; what was not held
  // then still is not.
  HoldFindings Again() override { return start_; }

 private:
  std::vector<HANDLE> handles_;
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
