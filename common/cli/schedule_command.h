#pragma once

#include <iosfwd>

#include "common/cli/command_line.h"
#include "common/platform/file_system.h"
#include "common/platform/machine.h"

namespace mero {

// What setting up the daily backup reaches besides the files: the scheduler's tools and
// the program it starts. The command line and the backup window both hold one.
struct SchedulerAccess {
  std::string config_dir;    // where the per-user scheduler's files go, ending in a separator
  std::string program_file;  // the running program, which the scheduler starts
  ToolRunner tool;           // runs the scheduler's tools
  // The restore program the weekly check of the kept sets runs; "" for the one beside
  // `program_file`.
  std::string check_program = {};
};
SchedulerAccess SchedulerOf(const CommandContext& context);

// The command line a daily backup runs: this program, the program folder and the backup
// folder as absolute paths as a backup now would take them, --keep, the --keep-... rules
// and --allow-other-source as given, and --scheduled.
DailyRun ScheduledBackup(const CommandLineArgs& args, const std::string& program_file);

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

// The two halves of it, which the backup window calls too: installing the daily backup
// `args` describe (the time, the folders, --copy-to and the --keep rules), refusing a
// folder that is not there or is the program folder as `machine` tells them; and removing
// it. Each says what it did in `out` and why it failed in `err`; 0 when done, else 1.
int ScheduleDailyBackup(const CommandLineArgs& args, FileSystem& fs, Machine& machine,
                        const SchedulerAccess& scheduler, std::ostream& out, std::ostream& err);
int UnscheduleDailyBackup(FileSystem& fs, const SchedulerAccess& scheduler, std::ostream& out,
                          std::ostream& err);

}  // namespace mero
