#pragma once

#include <functional>
#include <string>

#include "common/platform/io_error.h"

namespace mero {

// Every Win32 error code is translated here and only here. IoError and SystemReason
// speak errno; the drive check speaks the codes of DriveServices.

// The errno code the file layer reports for a Win32 error code.
int ErrnoFromWin32(unsigned long error);

// The exception of a raising operation on `path` that failed with a Win32 error code.
// A used-up disk quota counts as no space, as on a full medium, with its own reason.
IoError Win32IoError(const std::string& path, unsigned long error);

// The drive check's code for a Win32 error code: kDriveNotReady for a drive without a
// medium, kDriveUnformatted for each code drivers give for a medium with no file system
// they know, any other code as it is.
int DriveCodeFromWin32(unsigned long error);

// Calls `call` (true on success) again while it fails because another program holds
// the file, for about a second at most: a virus scanner opens a fresh file for a moment.
// With `denied_too` a refused access is retried as well: a rename or delete meets it
// while the scanner holds the file, or while a file deleted a moment ago is still
// open there. GetLastError() tells the last failure afterwards.
bool RetryWhileShared(const std::function<bool()>& call, bool denied_too = false);

}  // namespace mero
