/*
 * Matches start lines in the history against one program folder and closes each that has no end
 * with a failure line, after trying a desktop notice. RecordedRun creates the HistoryRun first,
 * since the teller needs its mark to leave out the current run, then hands the run the teller in
 * place of the plain interface. Nothing is told until the run calls RunStarted.
 */
#include "common/run/interrupted_runs.h"

#include "common/run/backup_status.h"
#include "common/run/error_text.h"
#include "common/run/run_notice.h"

namespace mero {

std::vector<HistoryEntry> InterruptedRuns(const std::vector<HistoryEntry>& history,
                                          const std::string& program_dir,
                                          const std::string& own_run) {
  std::vector<HistoryEntry> interrupted;
  for (const HistoryEntry& entry : history) {
    // Lines of an earlier version name no program folder and never start a run.
    if (entry.result == HistoryResult::kStarted && !entry.run.empty() && entry.run != own_run &&
        entry.mode != kModeListing && !entry.program_dir.empty() &&
        entry.program_dir == program_dir) {
      interrupted.push_back(entry);
    }
  }
  return interrupted;
}

HistoryEntry InterruptedRunEnd(const HistoryEntry& started, const std::string& now) {
  // Copying the start entry keeps its mark, so readers pair the new line with it and drop the
  // start line.
  HistoryEntry end = started;
  end.time = now;
  end.result = HistoryResult::kFailure;
  end.message = "Przerwane przed końcem (program zamknięto albo komputer wyłączono); rozpoczęte " +
                started.time + ".";
  return end;
}

void InterruptedRunsTeller::RunStarted() {
  inner().RunStarted();
  // The flag is set before the work, so a repeated call or an exception midway brings no second
  // attempt within this run.
  if (std::exchange(told_, true)) return;
  try {
    for (const HistoryEntry& started :
         InterruptedRuns(ReadHistory(env_.fs, where_), program_dir_, own_run_)) {
      HistoryEntry end = InterruptedRunEnd(started, LocalTimeOf(env_.machine));
      if (const std::string why = env_.notifier.Show(InterruptedRunNotice(started, program_dir_));
          !why.empty()) {
        end.SetNamed(kNoticeField, "nie zostało pokazane: " + why);
      }
      // Appended even when the notice failed, with the reason in the entry.
      AppendToHistory(env_.fs, where_, end);
    }
  } catch (...) {
    // What cannot be told now is told by the next run.
  }
}

RunOutcome RecordedRun(const RunRecord& record, UserInterface& ui, Env& env,
                       const std::function<RunOutcome(UserInterface&)>& run) {
  HistoryRun history(record, ui);
  InterruptedRunsTeller teller(history.ui(), record.where, record.program_dir, history.mark(), env);
  RunOutcome outcome;
  try {
    outcome = run(teller);
  } catch (const std::exception&) {
    history.End(OutcomeOfError(std::current_exception()));
    throw;
  }
  history.End(outcome);
  return outcome;
}

}  // namespace mero
