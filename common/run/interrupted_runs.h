#pragma once

#include <string>
#include <vector>

#include "common/platform/env.h"
#include "common/run/history.h"

namespace mero {

// The earlier runs over `program_dir` that the history shows started and never ended:
// killed midway, or the machine went off. Only while nothing holds the program folder can
// they be told from a run under way.
std::vector<HistoryEntry> InterruptedRuns(const std::vector<HistoryEntry>& history,
                                          const std::string& program_dir);

// The line that ends such a run in the history, at `now`, so that it is told once: a
// failure that says the run was interrupted.
HistoryEntry InterruptedRunEnd(const HistoryEntry& started, const std::string& now);

// Before a run over `program_dir`, when no other run holds that folder: each earlier run
// over it that never ended is told once, by a notice on the desktop and its end line in
// the history (which also says when the notice could not be shown). Never raises.
void TellInterruptedRuns(const HistoryLocation& where, const std::string& program_dir, Env& env);

}  // namespace mero
