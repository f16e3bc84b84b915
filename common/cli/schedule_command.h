#pragma once

#include <iosfwd>

#include "common/cli/command_line.h"
#include "common/platform/file_system.h"

namespace mero {

// The command line a daily backup runs: this program, the program folder and the backup
// folder as absolute paths, and --scheduled.
DailyRun ScheduledBackup(const CommandLineArgs& args, const CommandContext& context);

// The command line the weekly check of the kept sets runs: the restore program, the
// folders as the backup's, and --list --check --scheduled; on Sundays, an hour after the
// backup.
DailyRun ScheduledCheck(const DailyRun& backup, const std::string& restore_program);

// --schedule daily HH:MM --folder DIR and --unschedule: installs or removes the daily
// backup and the weekly check of the sets it keeps, and says what was done, and what the
// user still has to do where the system's scheduler could not take it at once. Exit 1
// only when nothing could be saved, or the folders to back up are not there.
int ScheduleCommand(const CommandLineArgs& args, FileSystem& fs, const CommandContext& context,
                    std::ostream& out, std::ostream& err);

}  // namespace mero
