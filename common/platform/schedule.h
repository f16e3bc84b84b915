#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/file_system.h"

namespace mero {

// A command line the system's scheduler runs for this user every day at one time: the
// backup; or, `weekly`, on Sundays only: the check of the kept sets.
struct DailyRun {
  int hour = 0;
  int minute = 0;
  std::vector<std::string> command;  // the program's absolute path first
  bool weekly = false;
};

// Its time of day, "HH:MM".
std::string TimeOfDay(const DailyRun& run);

// Runs a system tool to its end, with no input, and gives its exit code (-1 when it
// could not be started), its standard output and error in `output`.
using ToolRunner = std::function<int(const std::vector<std::string>& command, std::string& output)>;
// The platform's: the tool's arguments are handed over as they are, through no shell.
int RunTool(const std::vector<std::string>& command, std::string& output);

// What installing or removing the daily run did.
struct ScheduleResult {
  bool saved = false;   // the unit files were written or removed, the task made or deleted
  int code = 0;         // the system's error code when they were not
  std::string refusal;  // why nothing was tried, when so
  std::vector<std::string> files;  // the unit files written or removed
  bool active = false;             // the scheduler took the change at once, as checked after
  bool no_manager = false;         // no user service manager runs to take it
  // What the scheduler showed of the unit or the task when it did not take them, although
  // it said it did; all that was set up is removed again then.
  std::string unverified;
  std::string tool;         // the tool's command line that failed, when one did
  std::string tool_output;  // what it said
  // Commands the user still has to run to make the scheduler take the change.
  std::vector<std::string> next_steps;
};

// On Linux a per-user systemd service and timer in `config_dir`/systemd/user/, then
// reloaded and enabled through systemctl where the user's service manager runs, and
// checked: the service loaded, the timer active. On Windows a task of the Task Scheduler,
// through schtasks.exe, and checked: the task there with its trigger. A check that fails
// removes what was set up. A word the scheduler cannot hold is refused first, with
// nothing written. Replaces the run of the same kind (daily or weekly) installed before.
ScheduleResult InstallDailyRun(const DailyRun& run, const std::string& config_dir, FileSystem& fs,
                               const ToolRunner& tool);
// Removes both, the daily backup and the weekly check.
ScheduleResult RemoveDailyRun(const std::string& config_dir, FileSystem& fs,
                              const ToolRunner& tool);
// The daily backup installed, with its time and, where it can be read back, its command
// (else empty); nothing when none is, or its time cannot be read.
std::optional<DailyRun> FindDailyRun(const std::string& config_dir, FileSystem& fs,
                                     const ToolRunner& tool);
// The time of a timer's OnCalendar, or of a task definition's StartBoundary; nothing for
// another text.
std::optional<DailyRun> TimeOfTimer(const std::string& timer_unit);
std::optional<DailyRun> TimeOfTask(const std::string& task_definition);
// The words of a service's ExecStart line, as ServiceUnit writes them; nothing for a unit
// without one or a word it cannot have written.
std::optional<std::vector<std::string>> CommandOfService(const std::string& service_unit);
// The program and its arguments in a task's definition, as TaskDefinition writes them
// and the C runtime would split them; nothing where it holds none.
std::optional<std::vector<std::string>> CommandOfTask(const std::string& task_definition);

// The plain texts both platforms' installers are made of.
inline constexpr const char* kServiceName = "merolinta-kopia.service";
inline constexpr const char* kTimerName = "merolinta-kopia.timer";
inline constexpr const char* kTaskName = "Merolinta - archiwizacja danych";
inline constexpr const char* kCheckServiceName = "merolinta-sprawdzenie.service";
inline constexpr const char* kCheckTimerName = "merolinta-sprawdzenie.timer";
inline constexpr const char* kCheckTaskName = "Merolinta - sprawdzenie kopii danych";

// The folder `given` names, as an absolute path, as a run given `given` now would take
// it: each ".." where the system takes it (after the link before it, on Linux), the rest
// as given, so that a link named last is still followed at each run.
std::string ScheduledPath(const std::string& given);

// What is wrong in the states `systemctl show --property=LoadState,ActiveState` gives
// for the service and then the timer named, "" when the service is loaded and the timer
// active.
std::string SystemdStateProblem(const std::string& shown, const std::string& service,
                                const std::string& timer);
// What is wrong in the task's definition as `schtasks /Query /XML` gives it back for `run`,
// "" when it holds the run's trigger at its time and the program.
std::string TaskProblem(const std::string& shown, const DailyRun& run);
// The word of `run` that is no valid UTF-8, which systemd refuses in a unit; none when
// there is none.
std::optional<std::string> NotUtf8Word(const DailyRun& run);
// `text` with each byte that is no part of valid UTF-8 written as \xHH.
std::string Utf8Shown(const std::string& text);

// One word of an ExecStart line: quoted, with systemd's escapes, so that no character of
// it (a blank, a quote, a backslash, '%' or '$', a control character) splits it, starts
// a specifier or names a variable.
std::string SystemdWord(const std::string& text);
std::string ServiceUnit(const DailyRun& run);
std::string TimerUnit(const DailyRun& run);

// One argument of a Windows command line, as the C runtime's parsing of it gives it back.
std::string WindowsArgument(const std::string& text);
// The task's definition for schtasks /XML: the program and its arguments apart.
std::string TaskDefinition(const DailyRun& run);

}  // namespace mero
