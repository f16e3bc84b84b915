#include "common/commit/plan_recovery.h"

#include <optional>
#include <vector>

#include "common/commit/folder_flush.h"
#include "common/commit/plan_file.h"
#include "common/commit/plan_state.h"
#include "common/platform/io_error.h"
#include "common/ui/replace_texts.h"

namespace mero {
namespace {

Program ProgramOf(ReplaceKind kind) {
  return kind == ReplaceKind::kBackup ? Program::kBackup : Program::kRestore;
}

// The earlier files of a completed plan that keeps them: every one of them in the
// assembling folder, flushed there, and that folder renamed to its final name. A set
// that lost one of its files on the way is no set worth keeping: its files go instead.
void FinishKeeping(const std::string& dir, const Plan& plan, FileSystem& fs) {
  const KeepAside& keep = *plan.keep;
  const std::string parent = PlanSubDir(dir, keep.parent);
  const std::string assembling = PlanSubDir(parent, keep.assembling);
  if (!fs.DirExists(assembling)) return;
  bool whole = true;
  for (const PlanEntry& entry : plan.entries) {
    if (entry.had_file && !fs.FileExists(assembling + entry.names.aside)) whole = false;
  }
  if (whole) {
    fs.SyncDir(assembling);
    fs.Rename(KeepFolder(dir, keep, keep.assembling), KeepFolder(dir, keep, keep.kept));
  } else {
    for (const PlanEntry& entry : plan.entries) fs.Delete(assembling + entry.names.aside);
    fs.RemoveDir(KeepFolder(dir, keep, keep.assembling));
  }
  // Renamed, the set is kept; were this flush lost with the plan's removal, the next
  // run's clean-up finds the whole set under the assembling name and renames it.
  TrySyncDir(parent, fs);
}

class Recoverer {
 public:
  Recoverer(const std::string& dir, const Plan& plan, FileSystem& fs)
      : dir_(dir),
        aside_dir_(AsideDir(dir, plan, fs)),
        take_dir_(TakeDir(dir, plan)),
        plan_(plan),
        fs_(fs) {
    for (const PlanEntry& entry : plan_.entries) {
      states_.push_back(LookAt(dir_, take_dir_, aside_dir_, entry, fs_));
    }
  }

  bool Untouched() const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      if (!mero::Untouched(plan_.entries[i], states_[i])) return false;
    }
    return true;
  }

  // A plan that keeps the earlier set and finds neither a new file beside its name, nor
  // an earlier one aside, nor the folder they go aside into, never moved a file: that
  // folder stands from before the plan until the earlier set is kept in it. Its run
  // failed before the first rename and could remove the new files but not the plan.
  bool NeverBegan() const {
    if (!plan_.keep || fs_.DirExists(aside_dir_)) return false;
    for (const FileState& state : states_) {
      if (state.temp || state.aside) return false;
    }
    return true;
  }

  // Every new file is still whole, beside its name or at it.
  bool CanComplete() const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      const FileState& state = states_[i];
      if (!NoNewFile(i) && !state.temp && !state.name) return false;
    }
    return true;
  }

  // Every earlier file is still there, aside or at its name before the new one came.
  bool CanRollBack() const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      const FileState& state = states_[i];
      if (plan_.entries[i].had_file && !state.aside &&
          !(state.name && (state.temp || NoNewFile(i)))) {
        return false;
      }
    }
    return true;
  }

  // What the recovery does with the files as they stand: kNone for a plan that changed
  // nothing yet, which is dropped without a word.
  Recovery Way() const {
    // Undone by its own run already: only the plan and what waits aside go.
    if (plan_.undone) return Recovery::kRolledBack;
    if (Untouched() || NeverBegan()) return Recovery::kNone;
    if (CanComplete()) return Recovery::kCompleted;
    if (CanRollBack()) return Recovery::kRolledBack;
    return Recovery::kRefused;
  }

  void Complete() {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      const Replacement& names = plan_.entries[i].names;
      if (!states_[i].temp && !NoNewFile(i)) continue;
      if (states_[i].name && !states_[i].aside) {
        fs_.Rename(dir_ + names.name, aside_dir_ + names.aside);
      }
      if (!NoNewFile(i)) fs_.Rename(take_dir_ + names.temp, dir_ + names.name);
    }
    // The earlier files' folder first, as the commit does: were the names flushed alone,
    // a power cut could keep a new file over a name whose earlier file's move was lost.
    if (plan_.keep) fs_.SyncDir(aside_dir_);
    fs_.SyncDir(dir_);
    // The folder the new files came from may be gone already, with the plan left.
    if (plan_.from && fs_.DirExists(take_dir_)) fs_.SyncDir(take_dir_);
    if (plan_.keep) {
      FinishKeeping(dir_, plan_, fs_);
    } else {
      for (const PlanEntry& entry : plan_.entries) fs_.Delete(dir_ + entry.names.aside);
    }
    Finish();
  }

  void RollBack() {
    for (std::size_t i = states_.size(); i-- > 0;) {
      const Replacement& names = plan_.entries[i].names;
      if (!NoNewFile(i) && states_[i].name && !states_[i].temp) {
        fs_.Rename(dir_ + names.name, take_dir_ + names.temp);
      }
      if (states_[i].aside) fs_.Rename(aside_dir_ + names.aside, dir_ + names.name);
    }
    SyncBoth();
    DropUndonePlan(dir_, plan_, fs_);
  }

  // A plan undone by its own run, or one that changed nothing: a file at its name is the
  // earlier one, whether or not a new one waits beside it; only an earlier file still
  // aside has to go back.
  void DropUndone() {
    for (std::size_t i = states_.size(); i-- > 0;) {
      const Replacement& names = plan_.entries[i].names;
      if (states_[i].aside && !states_[i].name) {
        fs_.Rename(aside_dir_ + names.aside, dir_ + names.name);
      }
    }
    SyncBoth();
    DropUndonePlan(dir_, plan_, fs_);
  }

 private:
  // An entry whose file only goes aside.
  bool NoNewFile(std::size_t i) const { return plan_.entries[i].names.temp.empty(); }
  void Finish() {
    fs_.Delete(dir_ + kJournalName);
    TrySyncDir(dir_, fs_);
  }
  // Files put back from the folder they were kept in are back once both folders are
  // flushed; a kept set's folder may already have been renamed, and then holds the set.
  void SyncBoth() {
    fs_.SyncDir(dir_);
    if (plan_.keep && fs_.DirExists(aside_dir_)) fs_.SyncDir(aside_dir_);
    if (plan_.from && fs_.DirExists(take_dir_)) fs_.SyncDir(take_dir_);
  }

  const std::string& dir_;
  const std::string aside_dir_;
  const std::string take_dir_;
  const Plan& plan_;
  FileSystem& fs_;
  std::vector<FileState> states_;
};

}  // namespace

Recovery RecoverReplacement(const std::string& dir, UserInterface& ui, FileSystem& fs) {
  const std::string journal = dir + kJournalName;
  const int there = fs.Examine(journal);
  if (TakenByNoFile(there)) {
    ui.ShowMessage(PlanUnusableText(journal, SystemReason(there)));
    return Recovery::kRefused;
  }
  if (there != 0) return Recovery::kNone;
  std::optional<Plan> plan;
  try {
    plan = ReadPlan(journal, fs);
    // Cut short while it was written: no file had been moved yet.
    if (!plan) {
      fs.ClearWorkingName(journal);
      return Recovery::kNone;
    }
    Recoverer recoverer(dir, *plan, fs);
    switch (recoverer.Way()) {
      case Recovery::kNone:
        recoverer.DropUndone();
        return Recovery::kNone;
      case Recovery::kCompleted:
        recoverer.Complete();
        ui.ShowMessage(RecoveryCompletedText(ProgramOf(plan->kind), dir));
        return Recovery::kCompleted;
      case Recovery::kRolledBack:
        if (plan->undone) {
          recoverer.DropUndone();
          ui.ShowMessage(EarlierRunUndoneText(ProgramOf(plan->kind), dir));
        } else {
          recoverer.RollBack();
          ui.ShowMessage(RecoveryRolledBackText(ProgramOf(plan->kind), dir));
        }
        return Recovery::kRolledBack;
      case Recovery::kRefused:
        break;
    }
    ui.ShowMessage(RecoveryRefusedText(dir, StateLines(dir, *plan, fs), journal));
  } catch (const IoError& error) {
    ui.ShowMessage(RecoveryFailedText(dir, DescribeIoError(error),
                                      plan ? StateLines(dir, *plan, fs) : "", journal));
  }
  return Recovery::kRefused;
}

ForeseenRecovery ForeseeRecovery(const std::string& dir, FileSystem& fs) {
  const std::string journal = dir + kJournalName;
  const int there = fs.Examine(journal);
  if (TakenByNoFile(there)) return {Recovery::kRefused, true, ReplaceKind::kRestore};
  if (there != 0) return {};
  try {
    const auto plan = ReadPlan(journal, fs);
    if (!plan) return {Recovery::kNone, true, ReplaceKind::kRestore};
    return {Recoverer(dir, *plan, fs).Way(), true, plan->kind};
  } catch (const IoError&) {
    return {Recovery::kRefused, true, ReplaceKind::kRestore};
  }
}

}  // namespace mero
