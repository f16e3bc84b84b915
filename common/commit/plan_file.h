#pragma once

#include <optional>
#include <string>

#include "common/commit/plan_codec.h"
#include "common/platform/file_system.h"

namespace mero {

// The plan of an unfinished replacement, beside the files it replaces.
inline constexpr const char* kJournalName = "Merolinta#.jrn";

// Writes `plan` to a new journal at `path` and flushes it. Raises the IoError of the
// failing step.
void WritePlan(const std::string& path, const Plan& plan, FileSystem& fs);

// The plan in the journal at `path`; nothing when what stands there is no whole plan
// (cut short while it was written, damaged, or far too large). Raises an IoError when it
// cannot be read.
std::optional<Plan> ReadPlan(const std::string& path, FileSystem& fs);

// Writes `plan` marked as undone over the journal at `path`, in place: the mark changes
// one letter and the check line, so the file keeps its length. False when the journal
// cannot be written.
bool MarkPlanUndone(const std::string& path, Plan plan, FileSystem& fs);

// Once every file is as before the plan: the plan goes, then the new files and the
// emptied folder the earlier ones were to be kept in. A plan that cannot go is first
// marked as undone: found later beside no new files it would look like a replacement
// that was finished. Where it cannot be marked either, the new files stay, and the next
// run finds the plan as one that never began.
void DropUndonePlan(const std::string& dir, const Plan& plan, FileSystem& fs);

}  // namespace mero
