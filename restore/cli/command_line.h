#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mero {

// Odtworz without its window: after the warning (skipped with --yes) reads the archive
// from a folder or from removable media and recreates its files, talking on `err` and
// reading answers from `in`. `args` are the arguments after the program name. Returns
// the exit code: 0 when the data is restored, 1 after a No, a reported failure or an
// I/O error, 2 after a usage error.
int RunRestoreCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                      std::ostream& err, bool err_is_terminal);

// The same on the process's own streams.
int RestoreCommandLine(int argc, char** argv);

// The warning asked before anything is touched.
extern const char* const kRestoreWarning;

}  // namespace mero
