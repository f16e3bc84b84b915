#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "common/platform/run_lock.h"
#include "common/platform/text_win32.h"

namespace mero {

RunLock::~RunLock() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}

// A folder cannot be locked here; a hidden file that nobody else may open while a run
// holds it stands in, and goes away when the run closes it.
bool RunLock::TryTake(const std::string& program_dir) {
  const std::wstring path = WidePath(program_dir + "Merolinta.lck");
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_SHARING_VIOLATION;
  handle_ = handle;
  return true;
}

}  // namespace mero
