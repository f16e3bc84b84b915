#pragma once

namespace mero {

// Odtworz without its window: after the warning (skipped with --yes) reads the archive
// from a folder or from removable media and recreates its files, talking on standard
// error and reading answers from standard input. Returns the exit code: 0 when the data
// is restored, 1 after a No, a reported failure or an I/O error, 2 after a usage error.
// With --check it writes its report to standard output instead and exits 0 only when
// the set is whole and the program folder matches it, 1 otherwise.
int RestoreCommandLine(int argc, char** argv);

}  // namespace mero
