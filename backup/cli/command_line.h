#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mero {

// Zabezpiecz without its window: packs the backup set and writes it into a folder or
// onto removable media, talking on `err` and reading answers from `in`. `args` are the
// arguments after the program name. Returns the exit code: 0 when the backup is done, 1
// after a reported failure or an I/O error, 2 after a usage error.
int RunBackupCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                     std::ostream& err, bool err_is_terminal);

// The same on the process's own streams.
int BackupCommandLine(int argc, char** argv);

}  // namespace mero
