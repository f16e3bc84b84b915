#include <windows.h>

#include "common/platform/run_lock.h"

namespace mero {

RunLock::~RunLock() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}

// A folder cannot be locked here; a hidden file that nobody else may open while a run
// holds it stands in, and goes away when the run closes it.
bool RunLock::TryTake(const std::string& program_dir) {
  const std::string path = program_dir + "Merolinta.lck";
  HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_SHARING_VIOLATION;
  handle_ = handle;
  return true;
}

}  // namespace mero
