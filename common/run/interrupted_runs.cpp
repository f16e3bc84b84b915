#include "common/run/interrupted_runs.h"

#include "common/platform/run_lock.h"
#include "common/run/backup_status.h"
#include "common/run/run_notice.h"

namespace mero {

std::vector<HistoryEntry> InterruptedRuns(const std::vector<HistoryEntry>& history,
                                          const std::string& program_dir) {
  std::vector<HistoryEntry> interrupted;
  for (const HistoryEntry& entry : history) {
    // Lines of an earlier version name no program folder and never start a run.
    if (entry.result == HistoryResult::kStarted && !entry.run.empty() &&
        !entry.program_dir.empty() && entry.program_dir == program_dir) {
      interrupted.push_back(entry);
    }
  }
  return interrupted;
}

HistoryEntry InterruptedRunEnd(const HistoryEntry& started, const std::string& now) {
  HistoryEntry end = started;
  end.time = now;
  end.result = HistoryResult::kFailure;
  end.message = "Przerwane przed końcem (program zamknięto albo komputer wyłączono); rozpoczęte " +
                started.time + ".";
  return end;
}

void TellInterruptedRuns(const HistoryLocation& where, const std::string& program_dir, Env& env) {
  try {
    // A run under way over the folder holds it, and its start line stands for it.
    RunLock free;
    if (!free.TryTake(program_dir)) return;
    for (const HistoryEntry& started : InterruptedRuns(ReadHistory(env.fs, where), program_dir)) {
      HistoryEntry end = InterruptedRunEnd(started, LocalTimeOf(env.machine));
      if (const std::string why = env.notifier.Show(InterruptedRunNotice(started, program_dir));
          !why.empty()) {
        end.SetNamed(kNoticeField, "nie zostało pokazane: " + why);
      }
      AppendToHistory(env.fs, where, end);
    }
  } catch (...) {
    // What cannot be told now is told by the next run.
  }
}

}  // namespace mero
