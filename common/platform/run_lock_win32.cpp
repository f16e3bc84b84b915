#include <windows.h>

#include <string>

#include "common/platform/run_lock.h"

namespace mero {
namespace {

// The lock file's full name in one case, so that two spellings of a folder compare equal.
std::string LockFileKey(const std::string& dir) {
  const std::string path = dir + "Merolinta.lck";
  char full[MAX_PATH];
  const DWORD length = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  std::string key = length > 0 && length < MAX_PATH ? std::string(full, length) : path;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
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
  const std::string path = dir + "Merolinta.lck";
  // Not through a link: the lock file must not create or take a file elsewhere.
  HANDLE handle = ::CreateFileA(
      path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_SHARING_VIOLATION;
  handle_ = handle;
  return true;
}

}  // namespace mero
