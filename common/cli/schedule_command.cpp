/*
 * Builds the command lines of the daily backup and the weekly check, has the scheduler take or
 * drop them, and tells the result in Polish. ScheduleCommand picks between installing and
 * removing. ScheduleDailyBackup gets its run from ScheduledBackup, refuses unsuitable folders
 * before anything is installed, installs the run, and goes on to the weekly check only once the
 * backup is active. The folder tests and ScheduledCheck read the paths out of the command by
 * position, so the order in which ScheduledBackup writes its first arguments must stay in step
 * with them.
 */
#include "common/cli/schedule_command.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "common/platform/io_error.h"
#include "common/platform/machine.h"
#include "common/platform/paths.h"
#include "common/run/rclone.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

// Only the minutes are padded: 425 gives 425 / 60 = 7 and 425 % 60 = 5, shown as "7:05".
std::string Clock(int minutes) {
  const std::string m = std::to_string(minutes % 60);
  return std::to_string(minutes / 60) + ":" + (m.size() < 2 ? "0" : "") + m;
}

std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ", ";
    text += item;
  }
  return text;
}

// Full stops go along with blanks and line ends because the callers put their own after the text:
// "Access is denied.\r\n" becomes "Access is denied".
std::string Trimmed(std::string text) {
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

// What the user must do where the scheduler did not take the change.
void TellNextSteps(const ScheduleResult& result, std::ostream& out) {
  out << "Polecenie " << result.tool << " nie powiodło się"
      << (result.tool_output.empty() ? "" : ": " + Trimmed(result.tool_output)) << ".\n";
#ifndef _WIN32
  out << "Menedżer usług użytkownika (systemd --user) zapewne nie działa w tej sesji. "
         "Po zalogowaniu się uruchom:\n";
#endif
  for (const std::string& step : result.next_steps) out << "  " << step << '\n';
}

// The restore program beside the backup's program file, with its file name's ending.
std::string RestoreProgramBeside(const std::string& program_file) {
  // The dot is looked for in the file name alone, so one in a folder's name is not taken for an
  // ending: "/opt/a.b/Zabezpiecz" gives "/opt/a.b/Odtworz", and "Zabezpiecz.exe" gives
  // "Odtworz.exe".
  const auto cut = program_file.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? "" : program_file.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? program_file : program_file.substr(cut + 1);
  const auto dot = name.rfind('.');
  return folder + "Odtworz" + (dot == std::string::npos ? "" : name.substr(dot));
}

// Beside the daily backup: the weekly check of the sets it keeps, which tells the user
// of a damaged one. Said, never failing the schedule of the backup.
void ScheduleWeeklyCheck(const DailyRun& backup, FileSystem& fs, const SchedulerAccess& context,
                         std::ostream& out) {
  const std::string program = context.check_program.empty()
                                  ? RestoreProgramBeside(context.program_file)
                                  : context.check_program;
  if (!fs.FileExists(program)) {
    out << "Nie ma programu Odtworz (" << program
        << "), więc cotygodniowe sprawdzenie kopii nie zostało zaplanowane.\n";
    return;
  }
  const DailyRun check = ScheduledCheck(backup, program);
  const ScheduleResult result = InstallDailyRun(check, context.config_dir, fs, context.tool);
  if (!result.saved || !result.active) {
    // The first reason present wins: a refusal, then what could not be verified, then the failed
    // tool. With none of them the sentence just ends.
    const std::string why = !result.refusal.empty()      ? result.refusal
                            : !result.unverified.empty() ? result.unverified
                            : !result.tool.empty()
                                ? "polecenie " + result.tool + " nie powiodło się"
                                : "";
    // A reason that already ends in a full stop gets no second one; why.back() is reached only
    // when `why` is not empty.
    out << "Nie udało się zaplanować cotygodniowego sprawdzenia kopii"
        << (why.empty() ? "." : ": " + why) << (why.empty() || why.back() == '.' ? "" : ".")
        << '\n';
    return;
  }
  out << "Zaplanowano też sprawdzenie każdej kopii w tym folderze, co tydzień w niedzielę o "
      << Clock(check.hour * 60 + check.minute)
      << "; o uszkodzonej kopii powie powiadomienie na pulpicie.\n";
}

}  // namespace

// The values are matched to SchedulerAccess by position, and three of them are strings, so a
// changed field order would still compile.
SchedulerAccess SchedulerOf(const CommandContext& context) {
  return {context.config_dir, context.program_file, context.tool, context.check_program};
}

// The command's layout is relied on elsewhere: index 2 is the program folder, 4 the backup folder
// and, with --copy-to, 6 the second copy. New arguments belong after these. A time of 870 minutes
// becomes hour 14, minute 30.
DailyRun ScheduledBackup(const CommandLineArgs& args, const std::string& program_file) {
  const int minutes = args.schedule_minutes.value_or(0);
  DailyRun run{
      minutes / 60,
      minutes % 60,
      {program_file, "--program-dir", WithTrailingSeparator(ScheduledPath(ChosenProgramDir(args))),
       "--folder", ScheduledPath(args.folder.value_or(""))}};
  if (args.copy_to) {
    run.command.push_back("--copy-to");
    // A remote is named as rclone's configuration names it, wherever the run starts.
    run.command.push_back(IsRemoteTarget(*args.copy_to) ? *args.copy_to
                                                        : AbsolutePath(*args.copy_to));
  }
  // What the user asked of the backup holds for every scheduled one.
  const RetentionRules& keep = args.keep;
  for (const auto& [option, value] :
       {std::pair{"--keep", keep.older}, std::pair{"--keep-last", keep.last},
        std::pair{"--keep-daily", keep.daily}, std::pair{"--keep-weekly", keep.weekly},
        std::pair{"--keep-monthly", keep.monthly}, std::pair{"--keep-yearly", keep.yearly}}) {
    // This asks whether the rule was given, not whether it is above zero: --keep 0 is passed on as
    // "0", while a rule left out stays out.
    if (value) run.command.insert(run.command.end(), {option, std::to_string(*value)});
  }
  if (args.allow_other_source) run.command.push_back("--allow-other-source");
  run.command.push_back("--scheduled");
  return run;
}

// Needs a command laid out by ScheduledBackup, with at least five items, and takes its two folders
// over unchanged.
DailyRun ScheduledCheck(const DailyRun& backup, const std::string& restore_program) {
  DailyRun check;
  // The hour wraps at midnight: a backup at 23:30 gives a check at 0:30, which on a Sunday follows
  // Saturday's backup.
  check.hour = (backup.hour + 1) % 24;
  check.minute = backup.minute;
  check.weekly = true;
  check.command = {restore_program,   "--program-dir", backup.command[2], "--folder",
                   backup.command[4], "--list",        "--check",         "--scheduled"};
  return check;
}

int ScheduleCommand(const CommandLineArgs& args, FileSystem& fs, const CommandContext& context,
                    std::ostream& out, std::ostream& err) {
  if (args.unschedule) return UnscheduleDailyBackup(fs, SchedulerOf(context), out, err);
  const int code =
      ScheduleDailyBackup(args, fs, Machine::Default(), SchedulerOf(context), out, err);
  // Printed here and not in ScheduleDailyBackup, so the backup window, which calls that directly,
  // does not show a command-line hint.
  if (code == 0) out << "Jej przebieg pokazuje: Zabezpiecz --history\n";
  return code;
}

int UnscheduleDailyBackup(FileSystem& fs, const SchedulerAccess& context, std::ostream& out,
                          std::ostream& err) {
  // The result is read in order: not saved is a failure, saved without files means nothing was
  // scheduled, and saved with files is a removal.
  const ScheduleResult result = RemoveDailyRun(context.config_dir, fs, context.tool);
  if (!result.saved) {
    err << "Nie udało się usunąć zaplanowanej archiwizacji: "
        << DescribeIoError(IoError(Listed(result.files), result.code)) << '\n';
    if (!result.tool.empty()) TellNextSteps(result, err);
    return 1;
  }
  if (result.files.empty()) {
    out << "Nie było zaplanowanej archiwizacji; nic nie zostało zmienione.\n";
    return 0;
  }
  out << "Usunięto zaplanowaną archiwizację (" << Listed(result.files) << ").\n";
  // The removal stands even if the scheduler did not take the change; the user then gets the
  // commands left to run, and the exit code stays 0.
  if (!result.active) TellNextSteps(result, out);
  return 0;
}

int ScheduleDailyBackup(const CommandLineArgs& args, FileSystem& fs, Machine& machine,
                        const SchedulerAccess& context, std::ostream& out, std::ostream& err) {
  // Built before the tests, so that they look at the very paths the scheduled run will be given.
  const DailyRun run = ScheduledBackup(args, context.program_file);
  // Said now rather than at the first scheduled run, when nobody reads it.
  if (!fs.DirExists(run.command[2])) {
    err << kProgramDirMissing << run.command[2] << '\n';
    return 1;
  }
  if (!fs.DirExists(run.command[4])) {
    err << "Nie ma foldera kopii: " << run.command[4] << '\n';
    return 1;
  }
  // Every scheduled run would refuse it; a copy beside the records is lost with them.
  if (const auto folder = machine.IdentifyFolder(run.command[4]);
      folder && folder == machine.IdentifyFolder(run.command[2])) {
    // Reached when both paths yield the same identity, however they are spelled. A backup folder
    // that yields none is not refused here.
    err << backup_msg::kIntoProgramFolder << run.command[4] << backup_msg::kIntoProgramFolderNext
        << '\n';
    return 1;
  }
  // Index 6 exists only with --copy-to, so that test has to come first. A remote is no local
  // folder and is not looked for.
  if (args.copy_to && !IsRemoteTarget(*args.copy_to) && !fs.DirExists(run.command[6])) {
    err << "Nie ma foldera drugiej kopii: " << run.command[6] << '\n';
    return 1;
  }
  // `saved` and `active` are separate answers: below, a run that was not saved is explained first,
  // then one that was saved but is not running.
  const ScheduleResult result = InstallDailyRun(run, context.config_dir, fs, context.tool);
  if (!result.saved) {
    if (!result.refusal.empty()) {
      err << result.refusal << '\n';
    } else if (!result.tool.empty()) {
      err << "Nie udało się zaplanować archiwizacji.\n";
      TellNextSteps(result, err);
    } else {
      err << "Nie udało się zapisać harmonogramu: "
          << DescribeIoError(IoError(Listed(result.files), result.code)) << '\n';
    }
    return 1;
  }
  // Used in both the failure and the success text. The time is read without a fallback, so callers
  // must have set schedule_minutes.
  const std::string what =
      "codzienną archiwizację o " + Clock(*args.schedule_minutes) + " do foldera " + run.command[4];
  // All three cases exit 1, but they leave different things behind: without a service manager the
  // files stay and the user gets the commands to run, while the other two report that everything
  // set up was removed.
  if (!result.active) {
    err << "Nie włączono harmonogramu: " << what << " nie będzie się uruchamiać.\n";
    if (result.no_manager) {
      err << "Menedżer usług użytkownika (systemd --user) nie działa w tej sesji (tak bywa w "
             "powłoce roota albo w zadaniu bez sesji logowania). Pliki zapisano ("
          << Listed(result.files) << "); po zalogowaniu się uruchom:\n";
      for (const std::string& step : result.next_steps) err << "  " << step << '\n';
    } else if (!result.unverified.empty()) {
      err << result.unverified << " Wszystko, co zostało ustawione, usunięto.\n";
    } else {
      err << "Polecenie " << result.tool << " nie powiodło się"
          << (result.tool_output.empty() ? "" : ": " + Trimmed(result.tool_output))
          << ". Wszystko, co zostało ustawione, usunięto.\n";
    }
    return 1;
  }
#ifdef _WIN32
  out << "Zaplanowano " << what << " (zadanie \"" << kTaskName << "\" w Harmonogramie zadań).\n";
#else
  out << "Zapisano " << what << " w plikach: " << Listed(result.files) << ".\n";
  out << "Harmonogram jest włączony (" << kTimerName
      << "). Archiwizacja uruchamia się, gdy jesteś zalogowany; aby działała także bez "
         "logowania, uruchom: loginctl enable-linger\n";
#endif
  // Each failure above has returned by now, so no weekly check is set up for a backup that is not
  // active.
  ScheduleWeeklyCheck(run, fs, context, out);
  return 0;
}

}  // namespace mero
