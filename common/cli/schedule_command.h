#pragma once

#include <iosfwd>

#include "common/cli/command_line.h"
#include "common/platform/file_system.h"

namespace mero {

// The command line a daily backup runs: this program, the program folder and the backup
// folder as absolute paths as a backup now would take them, --keep, the --keep-... rules
// and --allow-other-source as given, and --scheduled.
DailyRun ScheduledBackup(const CommandLineArgs& args, const CommandContext& context);

// The command line the weekly check of the kept sets runs: the restore program, the
// folders as the backup's, and --list --check --scheduled; on Sundays, an hour after the
// backup.
DailyRun ScheduledCheck(const DailyRun& backup, const std::string& restore_program);

// --schedule daily HH:MM --folder DIR and --unschedule: installs or removes the daily
// backup and the weekly check of the sets it keeps, and says what was done. Installing
// exits 1, saying why in Polish, unless the system's scheduler was seen to take the backup
// (the unit loaded and the timer active, or the task there with its trigger): the folders
// are not there, a name the scheduler cannot hold, no user service manager (the commands
// left to run are named), a scheduler that refused it. A weekly check that cannot be set
// up is said, and fails nothing. Removing exits 1 only when the files could not be removed.
int ScheduleCommand(const CommandLineArgs& args, FileSystem& fs, const CommandContext& context,
                    std::ostream& out, std::ostream& err);

}  // namespace mero
