#pragma once

#include <string>

#include "common/commit/plan_codec.h"
#include "common/platform/file_system.h"
#include "common/ui/user_interface.h"

namespace mero {

enum class Recovery {
  kNone,        // no unfinished plan
  kCompleted,   // every new file is in place
  kRolledBack,  // every file is as before the plan
  kRefused,     // neither could be done; the user was told what to do
};

// Finds an unfinished plan in `dir` and completes it, or rolls it back where the new
// files are no longer whole; says which in one line through `ui`. A plan cut short
// before its first rename is dropped without a word, as nothing had changed. Where it
// can do neither, or a file call fails, shows what stands where and what to do.
Recovery RecoverReplacement(const std::string& dir, UserInterface& ui, FileSystem& fs);

// What RecoverReplacement would do in `dir` now, found without changing anything.
struct ForeseenRecovery {
  Recovery recovery = Recovery::kNone;  // kNone also for a plan that changed nothing yet
  bool plan = false;                    // something stands at the plan's name
  ReplaceKind kind = ReplaceKind::kRestore;
};
ForeseenRecovery ForeseeRecovery(const std::string& dir, FileSystem& fs);

}  // namespace mero
