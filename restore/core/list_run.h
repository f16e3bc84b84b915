#pragma once

#include <string>

#include "common/platform/env.h"
#include "common/platform/machine.h"
#include "common/run/run_support.h"
#include "common/run/stored_sets.h"
#include "common/ui/user_interface.h"
#include "restore/core/restore_request.h"

namespace mero {

// The sets of the backup folder the request names, newest first, one line each: its name for
// --set, when and where it was made, how much it holds and whether its sums check, quickly
// (the lengths) or, with `every_byte`, reading all of it. Holds the folder and changes
// nothing of its sets; reading every byte, it marks each set it finds damaged
// (kDamageMarkName) and removes a mark that no longer names its set. Not done, after
// telling the user, when the folder holds no set or cannot be used, or, reading every
// byte, when a set is damaged or cannot be read: the outcome's error names them.
RunOutcome RunList(const RestoreRequest& request, bool every_byte, Env& env, UserInterface& ui);
// One line of that listing.
std::string SetLine(const StoredSet& set, const std::string& program_dir, Machine& machine);

}  // namespace mero
