#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/env.h"
#include "common/platform/schedule.h"
#include "common/run/history.h"
#include "common/run/retention_settings.h"
#include "common/run/run_support.h"
#include "common/settings/settings.h"
#include "common/ui/program.h"
#include "common/ui/user_interface.h"

namespace mero {

// What both programs take on the command line, as given.
struct CommandLineArgs {
  std::optional<std::string> program_dir;
  std::optional<std::string> folder;
  std::optional<char> drive;  // upper-case
  bool yes = false;
  bool check = false;
  bool list = false;               // list the sets of the folder
  std::optional<std::string> set;  // the set to restore or check, as given
  // The restore's: a new or empty folder the set is recreated in, beside the records.
  std::optional<std::string> into;
  bool undo = false;  // take the last restore back
  // The backup's: which older sets to keep (--keep N and the --keep-... rules), and
  // whether a folder holding another program folder's backup may take this one.
  RetentionRules keep;
  bool allow_other_source = false;
  // The backup's second copy, as given: a folder or "rclone:REMOTE:path".
  std::optional<std::string> copy_to;
  // The restore's source on a remote, as given: "rclone:REMOTE:path".
  std::optional<std::string> remote;
  bool without_sums = false;  // restore an earlier version's set over our sums unchecked
  bool help = false;
  bool version = false;
  // The backup's own: --history [N], --schedule daily HH:MM, --unschedule, --scheduled.
  std::optional<int> history;           // how many of the last runs to show
  std::optional<int> schedule_minutes;  // the time of the daily run, after midnight
  bool unschedule = false;
  bool scheduled = false;  // started by the system's scheduler
  // --wait MINUTES: how long to wait for a busy program folder and for records another
  // program holds, instead of stopping at once.
  std::optional<std::chrono::milliseconds> wait;
};

// Parses the arguments after the program name: --program-dir DIR, exactly one of
// --folder DIR and --drive LETTER (a letter, also as "A:" or "a:\"), and --yes, --check,
// --list, --set NAME and --into DIR (the last three with a folder or, the first two, a
// remote), --from TARGET (a remote "rclone:REMOTE:path" in place of --folder, or a folder
// as --folder takes it), or --undo alone, for the restore; --wait MINUTES; else --keep N,
// --keep-last, --keep-daily, --keep-weekly, --keep-monthly, --keep-yearly N (not all of
// them 0 unless --keep is given too), --allow-other-source and --copy-to TARGET (with a
// folder), --scheduled, --schedule daily HH:MM (with
// --folder), and --history [N] and --unschedule alone; "--name=value" works too; --help
// (also -h and /?) and --version need nothing else. On a usage error returns nothing and
// puts the reason, in Polish, in `error`.
std::optional<CommandLineArgs> ParseCommandLine(const std::vector<std::string>& args,
                                                Program program, std::string& error);

// "14:30" or "7:05", as minutes after midnight; nothing for another text.
std::optional<int> TimeOfDay(const std::string& text);

// The program folder to work in: the given one with its separator, else the folder
// of the running program.
std::string ChosenProgramDir(const CommandLineArgs& args);

// The folder or the drive the arguments name.
Location ChosenLocation(const CommandLineArgs& args);

// A drive that is there and is no removable drive (a fixed disk, a network or CD drive)
// is refused with the reason, before anything starts; a removable drive without its
// medium yet, or one the system does not know, is left to the run's prompts.
std::optional<std::string> RefuseDrive(char letter, DriveServices& drives);

// What a program says of itself on its command line.
struct CommandTexts {
  std::string usage;    // for --help and after a usage error
  std::string version;  // for --version, one line
};

// What a command line reaches besides the Env: the history, and what scheduling needs.
struct CommandContext {
  HistoryLocation history;
  std::string config_dir;    // where the per-user scheduler's files go, ending in a separator
  std::string program_file;  // the running program, which the scheduler starts
  ToolRunner tool;           // runs the scheduler's tools
  // How long a scheduled run waits for a program folder another run holds and for the
  // records another program holds, in all (Config/CzekajMinut).
  LockWait scheduled_wait = WaitUpTo(std::chrono::minutes(kDefaultWaitMinutes));
  // The address each good scheduled backup calls, for a service that watches them; "" for
  // none.
  std::string heartbeat_url = {};
  // The restore program the weekly check of the kept sets runs; "" for the one beside
  // `program_file`.
  std::string check_program = {};
  // How long the call of the heartbeat address may take.
  std::chrono::milliseconds heartbeat_limit{5000};
};

// Runs one program's command line: a usage error prints the reason and the usage
// (exit 2), --help prints the usage and --version the version (exit 0), --history the
// last runs and --schedule and --unschedule what they did; otherwise `run` runs through
// the terminal, and an error it raises is shown as the window's error box would show it,
// and the run is appended to the history either way. Exit 0 when it is done, else 1. A
// check (--check) writes its messages to `out`, its report. A scheduled run (--scheduled)
// asks nothing: every question is answered No, and it waits for a busy program folder;
// when it does not succeed the user gets one notice on the desktop, and a good scheduled
// backup calls the heartbeat address; what could not be sent is noted in its history line,
// and so is a scheduled backup that makes up for a time the machine was off. --history
// begins with the state of the backups.
using CommandRun =
    std::function<RunOutcome(const CommandLineArgs&, Env&, UserInterface&, const LockWait& wait)>;
int RunCommand(const std::vector<std::string>& args, Program program, const CommandTexts& texts,
               const CommandRun& run, Env& env, const CommandContext& context, std::istream& in,
               std::ostream& out, std::ostream& err, bool err_is_terminal, int columns = 80);

// RunCommand on the real machine and the process's own streams; the usage ends with where
// the settings file is.
int CommandLineMain(int argc, char** argv, Program program, const CommandTexts& texts,
                    const CommandRun& run);

}  // namespace mero
