#pragma once

#include <string>

#include "common/ui/program.h"

namespace mero {

// What a replacement of a set of files and the recovery of its plan tell the user.
// Folders end in a separator, or are "" for the current one; `journal` is the plan's path.

// One line of a file a replacement left not as it was: `at_name` whether a file stands at
// `name`, `temp` whether the new one waits beside it as `temp_name`, `aside` the name the
// earlier one waits under, "" where it does not. Names come printable.
std::string ReplacedFileLine(const std::string& name, bool at_name, bool temp,
                             const std::string& aside, const std::string& temp_name);

// A replacement that failed and whose undo failed too; `state_lines` are ReplacedFileLines.
std::string UndoFailedText(const std::string& first_error, const std::string& undo_error,
                           const std::string& dir, const std::string& state_lines,
                           const std::string& journal);

// What a recovery did with an interrupted run of `program` in `dir`.
std::string RecoveryCompletedText(Program program, const std::string& dir);
std::string RecoveryRolledBackText(Program program, const std::string& dir);
// The earlier run failed and was undone, only its plan stayed.
std::string EarlierRunUndoneText(Program program, const std::string& dir);

// Something that is no file stands at the plan's name, for `reason`.
std::string PlanUnusableText(const std::string& journal, const std::string& reason);
// The plan can be neither completed nor rolled back with the files as they stand.
std::string RecoveryRefusedText(const std::string& dir, const std::string& state_lines,
                                const std::string& journal);
// A file call of the recovery failed with `error`; `state_lines` may be empty.
std::string RecoveryFailedText(const std::string& dir, const std::string& error,
                               const std::string& state_lines, const std::string& journal);

}  // namespace mero
