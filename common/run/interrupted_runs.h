#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/platform/env.h"
#include "common/run/history.h"
#include "common/ui/user_interface.h"

namespace mero {

// The earlier runs over `program_dir` that the history shows started and never ended,
// but `own_run`: killed midway, or the machine went off. Only runs that hold the program
// folder count (a listing does not), and only a run that holds it can tell them from one
// under way.
std::vector<HistoryEntry> InterruptedRuns(const std::vector<HistoryEntry>& history,
                                          const std::string& program_dir,
                                          const std::string& own_run);

// The line that ends such a run in the history, at `now`, so that it is told once: a
// failure that says the run was interrupted.
HistoryEntry InterruptedRunEnd(const HistoryEntry& started, const std::string& now);

// Once the run holds `program_dir` (as it tells the user interface that it is under way,
// after settling what an interrupted run left there): each earlier run over that folder
// that never ended is told once, by a notice on the desktop and its end line in the
// history (which also says when the notice could not be shown). `own_run` is the mark of
// the run's own start line. Every other call passes on unchanged.
class InterruptedRunsTeller : public ForwardingUi {
 public:
  InterruptedRunsTeller(UserInterface& inner, HistoryLocation where, std::string program_dir,
                        std::string own_run, Env& env)
      : ForwardingUi(inner),
        where_(std::move(where)),
        program_dir_(std::move(program_dir)),
        own_run_(std::move(own_run)),
        env_(env) {}

  void RunStarted() override;

 private:
  HistoryLocation where_;
  std::string program_dir_;
  std::string own_run_;
  Env& env_;
  bool told_ = false;
};

// RecordedRun, the run told of the interrupted runs over its program folder
// (record.program_dir) once it holds it, as InterruptedRunsTeller does.
RunOutcome RecordedRun(const RunRecord& record, UserInterface& ui, Env& env,
                       const std::function<RunOutcome(UserInterface&)>& run);

}  // namespace mero
