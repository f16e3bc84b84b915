#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>

#include "common/platform/errors_win32.h"
#include "common/platform/run_lock.h"
#include "common/platform/text_win32.h"

namespace mero {
namespace {

// The lock file's full name in one case, so that two spellings of a folder compare equal.
std::wstring LockFileKey(const std::string& dir) {
  const std::wstring path = WidePath(dir + "Merolinta.lck");
  std::wstring full(::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD length =
      full.empty()
          ? 0
          : ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  std::wstring key = length > 0 && length < full.size() ? full.substr(0, length) : path;
  if (!key.empty()) ::CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace

RunLock::~RunLock() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}

// A folder cannot be locked here; a hidden file that nobody else may open while a run
// holds it stands in, and goes away when the run closes it.
bool RunLock::TryTake(const std::string& dir, const std::string& held) {
  // The lock file admits no second opening, not even from this process.
  if (!held.empty() && LockFileKey(dir) == LockFileKey(held)) return true;
  const std::wstring path = WidePath(dir + "Merolinta.lck");
  // Not through a link: the lock file must not create or take a file elsewhere.
  HANDLE handle = ::CreateFileW(
      path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_SHARING_VIOLATION;
  handle_ = handle;
  return true;
}

int RunLock::TakeFile(const std::string& path, std::chrono::milliseconds limit) {
  const std::wstring wide = WidePath(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ELOOP;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  }
  const auto until = std::chrono::steady_clock::now() + limit;
  auto pause = std::chrono::milliseconds(1);
  while (true) {
    // Kept when let go, as on other systems: one being deleted would refuse the next taker.
    HANDLE handle =
        ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      if (handle_ != nullptr) ::CloseHandle(handle_);
      handle_ = handle;
      return 0;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION) return ErrnoFromWin32(error);
    if (std::chrono::steady_clock::now() >= until) return EWOULDBLOCK;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace mero
