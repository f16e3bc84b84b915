#pragma once

namespace mero {

// Runs the backup window on the real machine until it is closed; the exit code.
int RunBackupWindow();

}  // namespace mero
