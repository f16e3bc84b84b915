/*
 * Translates Win32 error codes into the two sets of codes the rest of the program uses: errno
 * values for file operations and the DriveServices codes for the drive check. The mapping to errno
 * loses detail, so the exception builder looks at the original code again to choose a more exact
 * reason. A separate helper repeats a call that fails because a file is held, and works through
 * the thread's last-error value.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include "common/platform/errors_win32.h"

#include <windows.h>

#include <cerrno>
#include <string>
#include <utility>

#include "common/platform/drive_services.h"
#include "common/platform/text_win32.h"

namespace mero {
namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which not every SDK's headers name.
constexpr unsigned long kDiskQuotaExceeded = 1295;

// The system's own words for a Win32 error code: in Polish where Windows has them, else
// in the user's language; empty when it has none.
std::string Win32Text(unsigned long error) {
  // Language 0 lets the system pick by its own order of preference, once Polish has given nothing.
  for (const DWORD language : {DWORD{MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT)}, DWORD{0}}) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to memory it allocates, hence the cast of
    // the pointer's address. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no
    // arguments are passed for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // On failure no buffer was allocated, so there is nothing to free.
    if (length == 0) continue;
    std::wstring text(buffer, length);
    ::LocalFree(buffer);
    // System messages usually end in a full stop and a line break; trimming them lets the text
    // stand inside a longer message.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
      text.pop_back();
    }
    if (!text.empty()) return Narrow(text);
  }
  return {};
}

}  // namespace

// Several Win32 codes share one errno value, and whatever is not listed becomes EIO. A caller that
// must tell an unlisted code from a drive that is not ready has to keep the original code, as
// Win32IoError does.
int ErrnoFromWin32(unsigned long error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_NOT_READY:  // no medium in the drive
    default:
      return EIO;
  }
}

IoError Win32IoError(const std::string& path, unsigned long error) {
  const int code = ErrnoFromWin32(error);
  // Tested before the general path because the quota code also maps to ENOSPC and would otherwise
  // lose its own reason.
  if (error == kDiskQuotaExceeded) return IoError(path, code, kQuotaExceededReason);
  // A code with no Polish text of ours is told in the system's words, not as a bare
  // device error.
  if (code == EIO && error != ERROR_NOT_READY) {
    if (std::string text = Win32Text(error); !text.empty()) {
      return IoError(path, code, std::move(text));
    }
  }
  return IoError(path, code);
}

// Unlisted codes pass through as Win32 numbers, not errno values: ERROR_PATH_NOT_FOUND comes back
// as 3. Call it only after a failure, since 0 would pass through and read as success.
int DriveCodeFromWin32(unsigned long error) {
  switch (error) {
    case ERROR_NOT_READY:
      return kDriveNotReady;
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_VOLUME:
      return kDriveUnformatted;
    default:
      return static_cast<int>(error);
  }
}

bool RetryWhileShared(const std::function<bool()>& call, bool denied_too) {
  // 10 + 20 + ... + 640 ms: about 1.3 s in all.
  for (DWORD pause = 10;; pause *= 2) {
    // The call is made up to eight times, with seven pauses between: the pause doubles to 1280
    // after the last sleep of 640, and the next failure ends the loop. The calling thread is
    // blocked meanwhile.
    if (call()) return true;
    // Read straight after the call, so `call` must not disturb the last error on its way out, for
    // example by cleaning up after the failure.
    const DWORD error = ::GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                      (denied_too && error == ERROR_ACCESS_DENIED);
    if (!held || pause > 640) {
      ::SetLastError(error);
      return false;
    }
    ::Sleep(pause);
  }
}

}  // namespace mero
