#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/cli/command_line.h"
#include "common/platform/schedule.h"
#include "common/run/retention_settings.h"
#include "common/window/window_env.h"
#include "common/window/window_view.h"

namespace mero {

// What the daily backup set up now does, as the scheduler gives its command back: its
// time, and where that command can be read, the folder, the older sets it keeps and the
// second copy, which is the settings' `second_copy` ("" for none) where the command names
// none: "Zaplanowana jest codzienna archiwizacja o 18:00 do foldera …; …". A sentence
// saying there is none when there is none.
std::string DescribeSchedule(const std::optional<DailyRun>& schedule,
                             const std::string& second_copy);
// The same, the time and the folder only, for the window's note; "" when there is none.
std::string ScheduleNote(const std::optional<DailyRun>& schedule);

// What the dialog first offers: what is set up now, where its command can be read; else
// 18:00, the rules and the second copy the settings give, the rules a backup keeps when
// they give none.
ScheduleEntries EntriesOf(const std::optional<DailyRun>& schedule, const RetentionRules& rules,
                          const std::string& second_copy);

// The request --schedule takes for the entries, the program folder and the backup
// folder; nothing, with the reason in Polish in `error`, for a wrong entry. No rule at
// all keeps no older set.
std::optional<CommandLineArgs> ScheduleRequestOf(const ScheduleEntries& entries,
                                                 const std::string& program_dir,
                                                 const std::string& folder, std::string& error);

// "Harmonogram…": the dialog with what is set up now, until the user sets one up into
// `folder`, removes it, or closes it; what was done is said in a plain box, after
// `changed` has run, why not in an error box, and the dialog comes back with the entries
// kept after an error.
void RunScheduleDialog(const WindowEnv& env, WindowView& view, const std::string& program_dir,
                       const std::string& folder, const std::string& box_caption,
                       const std::function<void()>& changed);

}  // namespace mero
