#pragma once

namespace mero {

// Odtworz without its window: after the warning (skipped with --yes) reads the archive
// from a folder or from removable media and recreates its files, talking on standard
// error and reading answers from standard input. Returns the exit code: 0 when the data
// is restored, 1 after a No, a reported failure or an I/O error, 2 after a usage error.
int RestoreCommandLine(int argc, char** argv);

}  // namespace mero
