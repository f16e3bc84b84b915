#pragma once

namespace mero {

// Runs the restore window on the real machine until it is closed; the exit code.
int RunRestoreWindow();

}  // namespace mero
