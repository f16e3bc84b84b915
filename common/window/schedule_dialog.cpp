/*
 * Turns a scheduled daily backup into text and editable fields, and the fields back into a backup
 * request. The dialog's loop looks up the current schedule, describes it and fills the fields from
 * it, then shows the window until the user closes it or an action succeeds. Setting parses the
 * fields into the same arguments a command line yields; reading a schedule parses its stored
 * command back into them, so both directions share one form. What the user typed is carried from
 * round to round, while the description is looked up again after a failed action.
 */
#include "common/window/schedule_dialog.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "common/cli/schedule_command.h"
#include "common/run/retention.h"
#include "common/settings/settings.h"
#include "common/ui/program.h"

namespace mero {
namespace {

// The backup's options in the command the scheduler runs; nothing where it cannot be
// read back or is no backup into a folder.
std::optional<CommandLineArgs> RequestOf(const DailyRun& run) {
  // The first element is the program itself, so a command of one element or none has no options to
  // parse.
  if (run.command.size() < 2) return std::nullopt;
  std::string error;
  // The parser's message is dropped: callers treat an unreadable command as a schedule whose
  // details can't be told, not as an error.
  auto args =
      ParseCommandLine({run.command.begin() + 1, run.command.end()}, Program::kBackup, error);
  if (!args || !args->folder) return std::nullopt;
  return args;
}

// Zero and unset both give an empty field, while 7 gives "7". ScheduleRequestOf reads an empty
// field as no rule, so showing a policy and setting it again keeps the same counts.
std::string Count(const std::optional<int>& value) {
  return value && *value > 0 ? std::to_string(*value) : "";
}

// One rule's entry: nothing for an empty one, else a count from 0 to the most kept.
bool TakeRule(const std::string& text, const char* name, std::optional<int>& rule,
              std::string& error) {
  // The rule stays unset here, which differs from a typed 0; both count as keeping nothing when
  // the request is put together.
  if (text.empty()) return true;
  rule = ParseKeptGenerations(text);
  if (!rule) {
    error = std::string("Liczba kopii ") + name + " musi być liczbą całkowitą od 0 do " +
            std::to_string(kMaxKeptGenerations) + ", a nie \"" + text + "\".";
  }
  return rule.has_value();
}

// Strips spaces and tabs at both ends, so " 18:00 " becomes "18:00" and a field of blanks becomes
// empty, which the callers take as not filled in.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  return text.substr(start);
}

}  // namespace

std::string ShownText(const ScheduleDialog& dialog, const DialogControl& control) {
  // EntryOf needs entries it may change, so it gets a copy. Its pointer leads into that copy and
  // must not outlive this call; the text is returned by value.
  ScheduleEntries entries = dialog.entries;
  if (const std::string* entry = EntryOf(entries, control.field)) return *entry;
  if (control.field == ScheduleField::kCurrent) return dialog.current;
  if (control.field == ScheduleField::kFolder) return dialog.folder;
  return control.text;
}

// The one mapping from a dialog field to its entry, for reading and writing alike. Null means the
// field is no edit, so a new edit needs a case here, or ShownText falls back to the layout's text.
// The pointer is valid as long as the entries are.
std::string* EntryOf(ScheduleEntries& entries, ScheduleField field) {
  switch (field) {
    case ScheduleField::kTime:
      return &entries.time;
    case ScheduleField::kKeepLast:
      return &entries.keep_last;
    case ScheduleField::kKeepDaily:
      return &entries.keep_daily;
    case ScheduleField::kKeepWeekly:
      return &entries.keep_weekly;
    case ScheduleField::kKeepMonthly:
      return &entries.keep_monthly;
    case ScheduleField::kKeepYearly:
      return &entries.keep_yearly;
    case ScheduleField::kCopyTo:
      return &entries.copy_to;
    default:
      return nullptr;
  }
}

ScheduleAction ActionOf(ScheduleField button) {
  if (button == ScheduleField::kSet) return ScheduleAction::kSet;
  if (button == ScheduleField::kRemove) return ScheduleAction::kRemove;
  // Whatever is neither of the two other buttons closes the dialog, so an unexpected field changes
  // no schedule.
  return ScheduleAction::kClose;
}

std::string DescribeSchedule(const std::optional<DailyRun>& schedule,
                             const std::string& second_copy) {
  if (!schedule) return "Nie ma teraz zaplanowanej archiwizacji.";
  std::string text = "Zaplanowana jest codzienna archiwizacja o " + TimeOfDay(*schedule);
  const auto args = RequestOf(*schedule);
  // The time comes from the schedule itself, so it can be told even where the command can't be
  // read.
  if (!args) return text + " (harmonogram nie pokazuje, dokąd).";
  text += " do foldera " + *args->folder + ";";
  // Neither an explicit count of older sets nor a rule in the command: the settings decide. An
  // explicit 0 is not this case; it goes on to the branches below.
  if (!args->keep.older && !args->keep.AnyRule()) {
    text += " starsze kopie: jak w ustawieniach;";
  } else if (const auto policy = PolicyOf(args->keep); policy && policy->KeepsAny()) {
    text += " zachowuje starsze kopie: " + DescribePolicy(*policy) + ";";
  } else {
    text += " bez starszych kopii;";
  }
  // A scheduled backup, like any, makes the settings' second copy where it names none.
  if (args->copy_to) return text + " druga kopia: " + *args->copy_to + ".";
  if (!second_copy.empty()) return text + " druga kopia (z ustawień): " + second_copy + ".";
  return text + " bez drugiej kopii.";
  return text;
}

// Gives the short form, one sentence with the time and, where the command can be read, the folder.
// It is empty without a schedule.
std::string ScheduleNote(const std::optional<DailyRun>& schedule) {
  if (!schedule) return "";
  const auto args = RequestOf(*schedule);
  return "Codzienna archiwizacja o " + TimeOfDay(*schedule) +
         (args ? " do foldera " + *args->folder : std::string()) + ".";
}

ScheduleEntries EntriesOf(const std::optional<DailyRun>& schedule, const RetentionRules& rules,
                          const std::string& second_copy) {
  // Empty both without a schedule and with one whose command can't be read; the rules and the
  // second copy then come from the settings, though the time still comes from the schedule.
  const std::optional<CommandLineArgs> now = schedule ? RequestOf(*schedule) : std::nullopt;
  // The rules a scheduled backup keeps: its own, else what the settings say.
  const RetentionRules& kept = now && (now->keep.older || now->keep.AnyRule()) ? now->keep : rules;
  // Rules that make no policy leave the count fields empty.
  const RetentionPolicy policy = PolicyOf(kept).value_or(RetentionPolicy{});
  // A readable schedule without a second copy leaves that field empty, even if the settings name
  // one; DescribeSchedule tells of that one instead.
  return {.time = schedule ? TimeOfDay(*schedule) : "18:00",
          .keep_last = Count(policy.last),
          .keep_daily = Count(policy.daily),
          .keep_weekly = Count(policy.weekly),
          .keep_monthly = Count(policy.monthly),
          .keep_yearly = Count(policy.yearly),
          .copy_to = now ? now->copy_to.value_or("") : second_copy};
}

// Checks the time, then the folder, then the counts, and stops at the first problem, so `error`
// holds one message about one field. With nothing returned, the caller shows that message and
// leaves the schedule alone.
std::optional<CommandLineArgs> ScheduleRequestOf(const ScheduleEntries& entries,
                                                 const std::string& program_dir,
                                                 const std::string& folder, std::string& error) {
  CommandLineArgs args;
  const std::string time = Trimmed(entries.time);
  args.schedule_minutes = TimeOfDay(time);
  if (!args.schedule_minutes) {
    error = "Niepoprawna godzina: \"" + time + "\". Podaj godzinę i minuty, np. 18:00.";
    return std::nullopt;
  }
  if (folder.empty()) {
    error = "Folder docelowy musi być podany.";
    return std::nullopt;
  }
  args.program_dir = program_dir;
  args.folder = folder;
  RetentionRules& keep = args.keep;
  // The chain stops at the first bad count. With "7" for the daily sets and the rest blank,
  // `keep.daily` becomes 7 and the others stay unset.
  if (!TakeRule(Trimmed(entries.keep_last), "ostatnich", keep.last, error) ||
      !TakeRule(Trimmed(entries.keep_daily), "dziennych", keep.daily, error) ||
      !TakeRule(Trimmed(entries.keep_weekly), "tygodniowych", keep.weekly, error) ||
      !TakeRule(Trimmed(entries.keep_monthly), "miesięcznych", keep.monthly, error) ||
      !TakeRule(Trimmed(entries.keep_yearly), "rocznych", keep.yearly, error)) {
    return std::nullopt;
  }
  // No rule that keeps anything: only the newest set, as --keep 0 says it.
  if (!keep.AnyPositiveRule()) keep = RetentionRules{.older = 0};
  // A blank field leaves `copy_to` unset rather than empty, since DescribeSchedule takes an unset
  // one as leaving the choice to the settings.
  if (const std::string copy = Trimmed(entries.copy_to); !copy.empty()) args.copy_to = copy;
  return args;
}

void RunScheduleDialog(const WindowEnv& env, WindowView& view, const std::string& program_dir,
                       const std::string& folder, const std::string& box_caption,
                       const std::function<void()>& changed) {
  std::optional<DailyRun> schedule = FindSchedule(env);
  // Read once for the whole dialog, as are the retention rules; neither is changed here.
  const std::string second_copy = LoadSecondCopy(env.env.fs, env.settings);
  ScheduleDialog dialog{
      .caption = "Harmonogram archiwizacji",
      .current = DescribeSchedule(schedule, second_copy),
      .folder = folder.empty() ? "(nie podano)" : folder,
      .can_remove = schedule.has_value(),
      .entries = EntriesOf(schedule, LoadRetentionRules(env.env.fs, env.settings), second_copy)};
  while (true) {
    const ScheduleAnswer answer = view.ShowSchedule(dialog);
    // Kept before anything can fail, so that the dialog comes back with what the user typed, not
    // with the old values.
    dialog.entries = answer.entries;
    std::ostringstream said;
    std::ostringstream failed;
    int code = 0;
    if (answer.action == ScheduleAction::kClose) return;
    if (answer.action == ScheduleAction::kRemove) {
      code = UnscheduleDailyBackup(env.env.fs, env.scheduler, said, failed);
    } else {
      std::string error;
      const auto request = ScheduleRequestOf(answer.entries, program_dir, folder, error);
      if (!request) {
        view.ShowBox(BoxKind::kError, box_caption, error);
        // Nothing has been attempted yet, so the schedule needs no new lookup before the dialog
        // shows again.
        continue;
      }
      code =
          ScheduleDailyBackup(*request, env.env.fs, env.env.machine, env.scheduler, said, failed);
    }
    // The messages end with a line break each, as on the command line.
    std::string text = code == 0 ? said.str() : failed.str() + said.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Called before the box, so the caller has caught up with the new schedule while the user
    // still reads the message. An empty callback is allowed.
    if (code == 0 && changed) changed();
    view.ShowBox(code == 0 ? BoxKind::kPlain : BoxKind::kError, box_caption, text);
    if (code == 0) return;
    // After a failure the dialog stays open; it looks again so that the description and the remove
    // button match what is scheduled now.
    schedule = FindSchedule(env);
    dialog.current = DescribeSchedule(schedule, second_copy);
    dialog.can_remove = schedule.has_value();
  }
}

}  // namespace mero
