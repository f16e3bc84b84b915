#pragma once

namespace mero {

// Zabezpiecz without its window: packs the backup set and writes it into a folder or
// onto removable media, talking on standard error and reading answers from standard
// input. Returns the exit code: 0 when the backup is done, 1 after a reported failure or
// an I/O error, 2 after a usage error.
int BackupCommandLine(int argc, char** argv);

}  // namespace mero
