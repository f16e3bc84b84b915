/*
 * Turns the arguments of the backup or the restore program into one run and an exit code.
 * CommandLineMain gathers the settings, the paths and the system services and hands them to
 * RunCommand, which has ParseCommandLine check the arguments before it acts on them. Help,
 * version, history and schedule requests are answered there and return early. Other requests go to
 * the program's own `run` callback, wrapped in a history entry that is opened before the callback
 * and ended after it. The outcome that comes back decides the notice, the heartbeat and the exit
 * code.
 */
#include "common/cli/command_line.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <sstream>
#include <utility>

#include "common/cli/history_report.h"
#include "common/cli/schedule_command.h"
#include "common/cli/terminal_ui.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/platform/process.h"
#include "common/platform/program_path.h"
#include "common/platform/stop_request.h"
#include "common/platform/terminal.h"
#include "common/run/backup_status.h"
#include "common/run/error_text.h"
#include "common/run/interrupted_runs.h"
#include "common/run/rclone.h"
#include "common/run/run_notice.h"
#include "common/run/system_env.h"
#include "common/settings/settings.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "A", "A:", "a:\" and "A:/" all name drive A, as a Windows user types it.
std::optional<char> DriveLetter(const std::string& value) {
  // The size limit comes first, so the index reads below stay within the text: "A:\" has the
  // longest accepted size, 3, and "A:\x" with 4 is refused.
  if (value.empty() || value.size() > 3 || !IsLetter(value[0])) return std::nullopt;
  if (value.size() >= 2 && value[1] != ':') return std::nullopt;
  if (value.size() == 3 && value[2] != '\\' && value[2] != '/') return std::nullopt;
  const char letter = value[0];
  // Lower-case letters come after the upper-case ones in ASCII, so the one comparison tells them
  // apart: 'c' - 'a' + 'A' gives 'C', while 'C' is returned as it is.
  return letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// The Polish name of a kind of drive that cannot take diskettes. The null for other kinds is an
// answer too: RefuseDrive reads it as no objection to the kind, so a new case here also refuses
// that kind.
const char* DriveKind(DriveType type) {
  switch (type) {
    case DriveType::Fixed:
      return "dysk stały";
    case DriveType::Remote:
      return "dysk sieciowy";
    case DriveType::CdRom:
      return "napęd CD/DVD";
    case DriveType::RamDisk:
      return "dysk w pamięci";
    default:
      return nullptr;
  }
}

// The limit of 4 digits keeps std::stoi in the callers from overflowing or throwing, as 9999 is
// the largest number that passes. An empty text is no number.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 4 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// The backup's options that are no run over a folder or a drive; false, with `error`
// set, for a wrong value. `i` moves past the values taken.
bool TakeBackupOption(const std::vector<std::string>& args, std::size_t& i, CommandLineArgs& parsed,
                      std::string& error) {
  // A reference to the element, not to the position: it still names the option after `i` has moved
  // on to its values.
  const std::string& name = args[i];
  // True when the option was not given before; otherwise it sets the error, so its result can be
  // returned directly.
  const auto once = [&](bool given) {
    if (given) error = "Opcja podana więcej niż raz: " + name;
    return !given;
  };
  // "--history" has 9 characters, so a longer name here has the "=" form and its count starts at
  // 10. The separate form takes the next argument only when that is a number: "--history 5" uses
  // both, while "--history --help" leaves "--help" to the main loop.
  if (name == "--history" || name.rfind("--history=", 0) == 0) {
    if (!once(parsed.history.has_value())) return false;
    std::string count = name.size() > 9 ? name.substr(10) : "";
    if (name.size() == 9 && i + 1 < args.size() && AllDigits(args[i + 1])) count = args[++i];
    // Only the "=" form can fail here, for instance "--history=" with nothing after it, since the
    // separate form took nothing but digits.
    if (name.size() > 9 && !AllDigits(count)) {
      error = "Niepoprawna liczba wpisów historii: " + count;
      return false;
    }
    // No count means the last 20 entries. A given zero is refused just below rather than read as
    // no limit.
    parsed.history = count.empty() ? 20 : std::stoi(count);
    if (*parsed.history == 0) {
      error = "Niepoprawna liczba wpisów historii: " + count;
      return false;
    }
    return true;
  }
  if (name == "--schedule") {
    if (!once(parsed.schedule_minutes.has_value())) return false;
    // The bound is tested first, because both the word and the time must exist before they are
    // read.
    if (i + 2 >= args.size() || (args[i + 1] != "daily" && args[i + 1] != "codziennie")) {
      error = "Po --schedule podaj daily i godzinę, np. --schedule daily 14:30";
      return false;
    }
    parsed.schedule_minutes = TimeOfDay(args[i + 2]);
    if (!parsed.schedule_minutes) {
      error = "Niepoprawna godzina: " + args[i + 2] + " (podaj GG:MM, np. 14:30)";
      return false;
    }
    // Steps over the word and the time; the loop in ParseCommandLine then steps over the option
    // itself.
    i += 2;
    return true;
  }
  // The exchange sets the flag and yields its old value, so a second use of the option is seen as
  // a repeat.
  if (name == "--unschedule") return once(std::exchange(parsed.unschedule, true));
  // Whatever reaches this line is taken as --scheduled. A name added to IsBackupOption therefore
  // needs its own branch above.
  return once(std::exchange(parsed.scheduled, true));
}

// The rule an option of the backup's retention sets; none for another option.
std::optional<int>* KeepRule(RetentionRules& rules, const std::string& name) {
  // The pointer leads into `rules` itself, so the caller can test for a repeat and store the
  // number through it without knowing which rule it is.
  if (name == "--keep") return &rules.older;
  if (name == "--keep-last") return &rules.last;
  if (name == "--keep-daily") return &rules.daily;
  if (name == "--keep-weekly") return &rules.weekly;
  if (name == "--keep-monthly") return &rules.monthly;
  if (name == "--keep-yearly") return &rules.yearly;
  return nullptr;
}

// The weekly check of the kept sets runs unattended too.
bool IsScheduledCheck(const CommandLineArgs& parsed) {
  return parsed.list && parsed.check;
}

// Asked before the main loop splits an argument at "=", which is why the "--history=" form is
// matched by its prefix. "--schedule=x" is not matched, and the main loop then refuses it as an
// option that takes no value.
bool IsBackupOption(const std::string& name) {
  return name == "--history" || name.rfind("--history=", 0) == 0 || name == "--schedule" ||
         name == "--unschedule" || name == "--scheduled";
}

}  // namespace

// Minutes since midnight, or none for a text that is no time. "14:30" gives 14 * 60 + 30 = 870 and
// "7:05" gives 425; "7:5" fails the length test and "24:00" the range test.
std::optional<int> TimeOfDay(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3) {
    return std::nullopt;
  }
  const std::string hours = text.substr(0, colon);
  const std::string minutes = text.substr(colon + 1);
  if (!AllDigits(hours) || !AllDigits(minutes)) return std::nullopt;
  const int h = std::stoi(hours);
  const int m = std::stoi(minutes);
  if (h > 23 || m > 59) return std::nullopt;
  return h * 60 + m;
}

// Works in two passes: the loop reads the options one by one, then the checks after it judge the
// combination, whatever order the options came in. None is returned with `error` set, and the
// first problem found is the one told.
std::optional<CommandLineArgs> ParseCommandLine(const std::vector<std::string>& args,
                                                Program program, std::string& error) {
  const bool restore_options = program == Program::kRestore;
  CommandLineArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!restore_options && IsBackupOption(args[i])) {
      if (!TakeBackupOption(args, i, parsed, error)) return std::nullopt;
      continue;
    }
    std::string name = args[i];
    std::optional<std::string> value;
    // Only the first "=" splits, so "--folder=/a=b" gives the folder "/a=b". The value must be
    // copied before the name is cut short.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    std::optional<int>* rule = restore_options ? nullptr : KeepRule(parsed.keep, name);
    // An option that belongs to the other program is left out here, so it ends among the unknown
    // options or those that take no value. A new option with a value must be listed here as well
    // as handled below.
    const bool takes_value = name == "--program-dir" || name == "--folder" || name == "--drive" ||
                             name == "--wait" ||
                             ((name == "--set" || name == "--into") && restore_options) ||
                             (name == "--from" && restore_options) ||
                             (name == "--copy-to" && !restore_options) || rule != nullptr;
    if (!takes_value) {
      if (value) {
        error = "Opcja nie przyjmuje wartości: " + name;
        return std::nullopt;
      }
      if (name == "--help" || name == "-h" || name == "/?") {
        parsed.help = true;
      } else if (name == "--version") {
        parsed.version = true;
      } else if (name == "--yes" && restore_options) {
        parsed.yes = true;
      } else if (name == "--check" && restore_options) {
        parsed.check = true;
      } else if (name == "--undo" && restore_options) {
        parsed.undo = true;
      } else if (name == "--list" && restore_options) {
        parsed.list = true;
      } else if (name == "--scheduled" && restore_options) {
        parsed.scheduled = true;
      } else if (name == "--without-sums" && restore_options) {
        parsed.without_sums = true;
      } else if (name == "--allow-other-source" && !restore_options) {
        parsed.allow_other_source = true;
      } else {
        error = "Nieznana opcja: " + name;
        return std::nullopt;
      }
      continue;
    }
    if (!value) {
      if (i + 1 == args.size()) {
        error = "Brak wartości opcji: " + name;
        return std::nullopt;
      }
      // The next argument is taken as it stands, even when it begins with "--", and the loop does
      // not look at it again.
      value = args[++i];
    }
    if (rule != nullptr) {
      // The inner optional tells whether the rule was already given, so a rule set to 0 also
      // counts as given.
      if (*rule) {
        error = "Opcja podana więcej niż raz: " + name;
        return std::nullopt;
      }
      *rule = ParseKeptGenerations(*value);
      if (!*rule) {
        error = "Niepoprawna liczba zachowanych kopii: " + *value + " (podaj od 0 do " +
                std::to_string(kMaxKeptGenerations) + ")";
        return std::nullopt;
      }
    } else if (name == "--wait") {
      if (parsed.wait) {
        error = "Opcja podana więcej niż raz: " + name;
        return std::nullopt;
      }
      parsed.wait = ParseWaitMinutes(*value);
      if (!parsed.wait) {
        error = "Niepoprawny czas czekania: " + *value + " (podaj liczbę minut od 0 do " +
                std::to_string(kMaxWaitMinutes) + ")";
        return std::nullopt;
      }
    } else if (name == "--program-dir") {
      if (parsed.program_dir || value->empty()) {
        error = parsed.program_dir ? "Opcja podana więcej niż raz: " + name
                                   : "Pusta wartość opcji: " + name;
        return std::nullopt;
      }
      parsed.program_dir = *value;
    } else if (name == "--into") {
      if (parsed.into || value->empty()) {
        error =
            parsed.into ? "Opcja podana więcej niż raz: " + name : "Pusta wartość opcji: " + name;
        return std::nullopt;
      }
      parsed.into = *value;
    } else if (name == "--set") {
      if (parsed.set || value->empty()) {
        error =
            parsed.set ? "Opcja podana więcej niż raz: " + name : "Pusta wartość opcji: " + name;
        return std::nullopt;
      }
      parsed.set = *value;
    } else if (name == "--copy-to" || name == "--from") {
      // --from fills one of two fields: a remote target goes to `remote`, another path to
      // `folder`, as if given with --folder. Either field being set therefore counts as a repeat,
      // and --folder makes the same test.
      if ((name == "--copy-to" ? parsed.copy_to.has_value()
                               : parsed.remote.has_value() || parsed.folder.has_value()) ||
          value->empty()) {
        error = value->empty() ? "Pusta wartość opcji: " + name
                               : "Opcja podana więcej niż raz: " + name;
        return std::nullopt;
      }
      // The error text for a malformed remote target is the one RemoteOf sets.
      if (IsRemoteTarget(*value) && !RemoteOf(*value, error)) return std::nullopt;
      if (name == "--copy-to") {
        parsed.copy_to = *value;
      } else if (IsRemoteTarget(*value)) {
        parsed.remote = *value;
      } else {
        parsed.folder = *value;
      }
    } else if (name == "--folder") {
      if (parsed.folder || parsed.remote) {
        error = "Opcja podana więcej niż raz: " + name;
        return std::nullopt;
      }
      parsed.folder = *value;
    } else {
      // By elimination this is --drive, the one name in `takes_value` with no branch above.
      if (parsed.drive) {
        error = "Opcja podana więcej niż raz: " + name;
        return std::nullopt;
      }
      parsed.drive = DriveLetter(*value);
      if (!parsed.drive) {
        error = "Niepoprawna litera stacji dysków: " + *value + " (podaj np. A albo A:)";
        return std::nullopt;
      }
    }
  }
  // These two work on no folder or drive, so they return before the count of sources below would
  // demand one.
  if (parsed.history || parsed.unschedule) {
    if (parsed.folder || parsed.drive || parsed.program_dir || parsed.schedule_minutes ||
        parsed.scheduled || parsed.copy_to || (parsed.history && parsed.unschedule)) {
      error = parsed.history ? "Opcja --history nie łączy się z innymi."
                             : "Opcja --unschedule nie łączy się z innymi.";
      return std::nullopt;
    }
    return parsed;
  }
  // With a drive ruled out here, the count of sources below leaves --folder as the place a
  // schedule must name.
  if (parsed.schedule_minutes && (parsed.drive || parsed.scheduled)) {
    error = parsed.drive ? "Zaplanować można tylko kopię do foldera: podaj --folder."
                         : "Opcje --schedule i --scheduled wykluczają się.";
    return std::nullopt;
  }
  // An undo works on the program folder alone, so it too must return before a source is demanded.
  if (parsed.undo) {
    if (parsed.folder || parsed.drive || parsed.remote || parsed.yes || parsed.check ||
        parsed.list || parsed.set || parsed.into || parsed.without_sums) {
      error = "Opcja --undo łączy się tylko z --program-dir.";
      return std::nullopt;
    }
    return parsed;
  }
  // The flags add up as 0 or 1, so exactly one source passes: --folder with --drive makes 2 and is
  // refused, and so is none. Help and version need no source.
  const int sources =
      parsed.folder.has_value() + parsed.drive.has_value() + parsed.remote.has_value();
  if (!parsed.help && !parsed.version && sources != 1) {
    error = restore_options ? "Podaj jedną z opcji --folder, --from albo --drive."
                            : "Podaj jedną z opcji --folder albo --drive.";
    return std::nullopt;
  }
  if (parsed.copy_to && parsed.drive) {
    error = "Druga kopia (--copy-to) dotyczy tylko zapisu do foldera (--folder).";
    return std::nullopt;
  }
  if ((parsed.keep.older || parsed.keep.AnyRule() || parsed.allow_other_source) && parsed.drive) {
    error =
        "Opcje --keep, --keep-... i --allow-other-source dotyczą tylko zapisu do foldera "
        "(--folder).";
    return std::nullopt;
  }
  // Rules that are all 0 keep nothing older, so "--keep-daily 0" alone is refused, while adding
  // "--keep 0" states that wish openly and passes.
  if (parsed.keep.AnyRule() && !parsed.keep.AnyPositiveRule() && !parsed.keep.older) {
    error =
        "Podane zasady nie zachowują żadnej starszej kopii: podaj liczbę większą od 0 (albo "
        "--keep 0, aby zostawić tylko najnowszą kopię).";
    return std::nullopt;
  }
  if (parsed.yes && parsed.check) {
    error = "Opcje --yes i --check wykluczają się.";
    return std::nullopt;
  }
  if (parsed.without_sums && parsed.list) {
    error = "Opcje --list i --without-sums wykluczają się.";
    return std::nullopt;
  }
  if ((parsed.list || parsed.set) && parsed.drive) {
    error = std::string("Opcja ") + (parsed.list ? "--list" : "--set") +
            " dotyczy kopii w folderze: podaj --folder.";
    return std::nullopt;
  }
  if (parsed.into && (parsed.drive || parsed.check || parsed.list)) {
    error = parsed.drive ? std::string("Opcja --into dotyczy kopii w folderze: podaj --folder.")
                         : std::string("Opcje --into i ") + (parsed.check ? "--check" : "--list") +
                               " wykluczają się.";
    return std::nullopt;
  }
  // For the backup program --scheduled marks an unattended backup and is not limited here; a
  // restore must not run unattended.
  if (restore_options && parsed.scheduled && !IsScheduledCheck(parsed)) {
    error = "Opcja --scheduled dotyczy tu tylko sprawdzenia kopii: --list --check.";
    return std::nullopt;
  }
  if (parsed.list && (parsed.yes || parsed.set)) {
    error = std::string("Opcje --list i ") + (parsed.yes ? "--yes" : "--set") + " wykluczają się.";
    return std::nullopt;
  }
  return parsed;
}

std::string ChosenProgramDir(const CommandLineArgs& args) {
  return args.program_dir ? WithTrailingSeparator(*args.program_dir) : ProgramDirectory();
}

// The letter A is a mere filler when no drive was given. An undo has neither folder nor remote and
// would look like a run over drive A, so RunCommand picks its mode and place separately.
Location ChosenLocation(const CommandLineArgs& args) {
  return {args.folder, args.drive.value_or('A'), args.remote.value_or("")};
}

// The reason a drive cannot be used, or none when it may be. A missing drive C is refused, but A
// and B pass even where the system reports no such root.
std::optional<std::string> RefuseDrive(char letter, DriveServices& drives) {
  const DriveType type = drives.GetDriveType(letter);
  const std::string drive = std::string(1, letter) + ":";
  if (const char* kind = DriveKind(type)) {
    return "Stacja " + drive + " nie jest stacją dysków wymiennych (to " + kind +
           "). Podaj literę stacji dyskietek, np. --drive A.";
  }
  // Only A and B stand for removable media where the system has no drive letters.
  if (type == DriveType::NoRoot && letter != 'A' && letter != 'B') {
    return "Nie ma stacji " + drive + " Podaj literę stacji dyskietek, np. --drive A.";
  }
  return std::nullopt;
}

// Returns 2 for wrong arguments or a refused drive, 1 for a run that was not done, and a code of
// its own for a backup whose second copy failed. The streams, the clock and the services come in
// as parameters, so nothing here reaches for the real console.
int RunCommand(const std::vector<std::string>& args, Program program, const CommandTexts& texts,
               const CommandRun& run, Env& env, const CommandContext& context, std::istream& in,
               std::ostream& out, std::ostream& err, bool err_is_terminal, int columns) {
  std::string error;
  const auto parsed = ParseCommandLine(args, program, error);
  if (!parsed) {
    err << error << '\n' << texts.usage;
    return 2;
  }
  if (parsed->help) {
    out << texts.usage;
    return 0;
  }
  if (parsed->version) {
    out << texts.version << '\n';
    return 0;
  }
  // Returns before a HistoryRun exists, so looking at the history adds no entry to it.
  if (parsed->history) {
    out << BackupStatusLine(ReadHistory(env.fs, context.history),
                            FindDailyRun(context.config_dir, env.fs, context.tool),
                            LocalTimeOf(env.machine))
        << '\n';
    return PrintHistory(env.fs, context.history, *parsed->history, out, err);
  }
  if (parsed->schedule_minutes || parsed->unschedule) {
    return ScheduleCommand(*parsed, env.fs, context, out, err);
  }
  if (parsed->drive) {
    if (const auto refused = RefuseDrive(*parsed->drive, env.drives)) {
      err << *refused << '\n';
      return 2;
    }
  }
  // Nobody is there to answer a scheduled run.
  std::istringstream nobody;
  // The empty stream is at its end from the first read, so a question cannot wait for an answer.
  // It is declared before `ui` so that it outlives it.
  TerminalUi ui(
      parsed->scheduled ? nobody : in, err, err_is_terminal,
      [&] { return env.machine.Monotonic(); }, columns);
  if (parsed->check || parsed->list) ui.ReportTo(out);
  const Location location = ChosenLocation(*parsed);
  // The order of the mode's cases matters: --list --check is recorded as a listing, and an undo is
  // caught before ModeOf sees its filler location.
  const RunRecord record{
      .fs = env.fs,
      .where = context.history,
      .program = program == Program::kRestore ? "Odtworz" : "Zabezpiecz",
      .mode = parsed->list    ? kModeListing
              : parsed->check ? "sprawdzenie"
              : parsed->undo  ? kModeUndo
                              : ModeOf(location),
      .front = parsed->scheduled ? kFrontScheduled : kFrontCommandLine,
      .place = parsed->undo ? ChosenProgramDir(*parsed) : PlaceOf(location),
      .unwritten = [&](const std::string& why) { err << "Uwaga: " << why << '\n'; },
      .program_dir = ChosenProgramDir(*parsed),
      .set_name = SetNameOf(location, parsed->set.value_or(""))};
  // Tested for presence, not for size: "--wait 0" on a scheduled run overrides the limit from the
  // settings.
  const LockWait wait = parsed->wait        ? WaitUpTo(*parsed->wait)
                        : parsed->scheduled ? context.scheduled_wait
                                            : LockWait{};
  // The restore program's scheduled check is left out, so the missed time and the heartbeat
  // concern backups only.
  const bool scheduled_backup = parsed->scheduled && program == Program::kBackup;
  // Read before this run's own start line is in the history.
  std::optional<std::string> missed;
  if (scheduled_backup) {
    if (const auto schedule = FindDailyRun(context.config_dir, env.fs, context.tool)) {
      missed = MissedScheduledTime(ReadHistory(env.fs, context.history), *schedule,
                                   LocalTimeOf(env.machine));
    }
  }
  // The interfaces are layered: the history wraps the terminal, the teller wraps the history's
  // interface, and the run talks to the teller. Each refers to the one before, so the order of
  // these declarations matters.
  HistoryRun history(record, ui);
  InterruptedRunsTeller teller(history.ui(), context.history, record.program_dir, history.mark(),
                               env);
  if (missed) history.Note(kCatchUpField, CatchUpNote(*missed));
  RunOutcome outcome;
  try {
    // An exception becomes an ordinary failed outcome instead of leaving the function, so the
    // notice, the end of the history entry and the exit code below still follow.
    outcome = run(*parsed, env, teller, wait);
  } catch (const std::exception&) {
    outcome = OutcomeOfError(std::current_exception());
    ui.ShowErrorBox(outcome.error);
  }
  // Must come before the history entry is ended, so that a notice or heartbeat that failed is
  // noted in the same entry. Neither failure changes the exit code.
  if (parsed->scheduled) {
    if (const auto notice = NoticeForRun(record, outcome)) {
      // An empty text from Show or Get means success; otherwise it is the reason for the failure.
      if (const std::string why = env.notifier.Show(*notice); !why.empty()) {
        history.Note(kNoticeField, "nie zostało pokazane: " + why);
      }
    } else if (scheduled_backup && !context.heartbeat_url.empty()) {
      if (const std::string why = env.http.Get(context.heartbeat_url, context.heartbeat_limit);
          !why.empty()) {
        history.Note(kHeartbeatField, "nie został wysłany (" + context.heartbeat_url + "): " + why);
      }
    }
  }
  history.End(outcome);
  if (!outcome.done()) return 1;
  // The backup itself succeeded by this point. A second copy that was asked for and failed gets
  // its own code, so a calling script can tell the two apart.
  return !outcome.second_copy.empty() && !outcome.second_copy_done
             ? backup_msg::kSecondCopyFailedExit
             : 0;
}

int CommandLineMain(int argc, char** argv, Program program, const CommandTexts& texts,
                    const CommandRun& run) {
  // From the start: a signal that comes before the run begins still only asks it to stop.
  const StopOnSignals stop_on_signals;
  SystemEnv system;
  // A copy, because the shared texts are constant and the usage gains the paths in force on this
  // machine.
  CommandTexts told = texts;
  told.usage += "Plik ustawień: " + SettingsFileToRead(system.env().fs, system.settings()) + "\n";
  CommandContext context{HistoryBeside(system.settings()), FolderOf(system.settings().shared),
                         ProgramFilePath(), RunTool,
                         WaitUpTo(LoadWaitLimit(system.env().fs, system.settings()))};
  if (program == Program::kBackup) {
    context.heartbeat_url = LoadHeartbeatUrl(system.env().fs, system.settings());
    told.usage += "Historia uruchomień: " + context.history.shared + "\n";
  }
  // The terminal test and the width are those of standard error, where TerminalUi writes its
  // progress and questions.
  return RunCommand(ProgramArguments(argc, argv), program, told, run, system.env(), context,
                    std::cin, StandardOutput(), StandardError(), StderrIsTerminal(),
                    StderrColumns());
}

}  // namespace mero
