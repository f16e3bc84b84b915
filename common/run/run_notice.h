#pragma once

#include <optional>
#include <string>

#include "common/platform/notifier.h"
#include "common/run/history.h"
#include "common/run/run_support.h"

namespace mero {

// What the end of a run nobody watched means for the user's desktop: one notice when it
// did not succeed (failed, refused, or stopped at a question nobody could answer), saying
// what failed, why and what to do; nothing after a success. `record` says which run it was.
std::optional<Notice> NoticeForRun(const RunRecord& record, const RunOutcome& outcome);

// The notice that an earlier run over `program_dir`, started at `started` (as the history
// writes the time), was interrupted before it ended: killed, or the machine went off.
Notice InterruptedRunNotice(const HistoryEntry& started, const std::string& program_dir);

}  // namespace mero
