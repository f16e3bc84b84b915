#include "common/commit/replace_files.h"

#include <cerrno>
#include <optional>

#include "common/commit/folder_flush.h"
#include "common/commit/plan_file.h"
#include "common/commit/plan_state.h"
#include "common/platform/io_error.h"
#include "common/ui/replace_texts.h"

namespace mero {
namespace {

// The renames of one replacement, undone last first when a step fails.
class Commit {
 public:
  Commit(const std::string& dir, const Plan& plan, FileSystem& fs)
      : dir_(dir),
        aside_dir_(AsideDir(dir, plan, fs)),
        take_dir_(TakeDir(dir, plan)),
        plan_(plan),
        fs_(fs) {}

  void Run() {
    try {
      for (std::size_t i = 0; i < plan_.entries.size(); ++i) {
        const Replacement& names = plan_.entries[i].names;
        if (plan_.entries[i].had_file) Move(i, dir_ + names.name, aside_dir_ + names.aside);
      }
      for (std::size_t i = plan_.entries.size(); i-- > 0;) {
        const Replacement& names = plan_.entries[i].names;
        if (!names.temp.empty()) Move(i, take_dir_ + names.temp, dir_ + names.name);
      }
      failing_ = std::nullopt;
      // A file moved between folders is on the medium once both folders are flushed. The
      // folder it went into goes first: flushed the other way round, a cut between the
      // two may keep the new file over the earlier one's name while the earlier one's
      // entry in the kept set's folder is lost, and with it the earlier file.
      if (plan_.keep) fs_.SyncDir(aside_dir_);
      fs_.SyncDir(dir_);
      if (plan_.from) fs_.SyncDir(take_dir_);
      if (plan_.keep) {
        fs_.Rename(KeepFolder(dir_, *plan_.keep, plan_.keep->assembling),
                   KeepFolder(dir_, *plan_.keep, plan_.keep->kept));
      }
    } catch (const IoError& error) {
      Undo(error);
    }
    if (plan_.keep) {
      // The kept set is whole under its name; the plan may go once that is on the medium.
      TrySyncDir(PlanSubDir(dir_, plan_.keep->parent), fs_);
    } else {
      for (const PlanEntry& entry : plan_.entries) {
        if (entry.had_file) fs_.Delete(aside_dir_ + entry.names.aside);
      }
    }
    fs_.Delete(dir_ + kJournalName);
    TrySyncDir(dir_, fs_);
  }

 private:
  struct Step {
    std::size_t entry;
    std::string from;
    std::string to;
  };

  void Move(std::size_t entry, const std::string& from, const std::string& to) {
    failing_ = entry;
    fs_.Rename(from, to);
    done_.push_back({entry, from, to});
  }

  [[noreturn]] void Undo(const IoError& error) {
    std::optional<IoError> undo_error;
    // Once a file's new version could not be moved off its name, putting the earlier
    // one back there would destroy the new one too: that file stays as it is.
    std::vector<bool> stuck(plan_.entries.size(), false);
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      if (stuck[it->entry]) continue;
      try {
        fs_.Rename(it->to, it->from);
      } catch (const IoError& e) {
        stuck[it->entry] = true;
        if (!undo_error) undo_error = e;
      }
    }
    if (undo_error) {
      throw ReplaceError(UndoFailedText(DescribeIoError(error), DescribeIoError(*undo_error), dir_,
                                        StateLines(dir_, plan_, fs_), dir_ + kJournalName));
    }
    TrySyncDir(dir_, fs_);
    if (plan_.keep) TrySyncDir(aside_dir_, fs_);
    if (plan_.from) TrySyncDir(take_dir_, fs_);
    DropUndonePlan(dir_, plan_, fs_);
    // The user knows the files by their own names, not by those of the working files.
    if (failing_)
      throw IoError(dir_ + plan_.entries[*failing_].names.name, error.code(), error.reason());
    throw error;
  }

  const std::string& dir_;
  const std::string aside_dir_;
  const std::string take_dir_;
  const Plan& plan_;
  FileSystem& fs_;
  std::vector<Step> done_;
  std::optional<std::size_t> failing_;
};

// The journal at `path` is removed, or was never made.
bool PlanGone(const std::string& path, FileSystem& fs) {
  return fs.Delete(path) || fs.Examine(path) == ENOENT;
}

// What may stand at each name before the plan starts: the set-aside name free, and the
// new file given the current one's permission bits and owner. Files taken from a folder
// are earlier files a restore kept, with their own.
std::vector<PlanEntry> Prepare(const std::string& dir, const std::string& aside_dir,
                               const std::vector<Replacement>& set, bool taken, FileSystem& fs) {
  std::vector<PlanEntry> entries;
  for (const Replacement& names : set) {
    PlanEntry entry{names, fs.FileExists(dir + names.name)};
    if (entry.had_file) {
      if (const int code = taken ? 0 : fs.CopyAccess(dir + names.name, dir + names.temp)) {
        throw IoError(dir + names.temp, code);
      }
      if (const int code = fs.ClearWorkingName(aside_dir + names.aside)) {
        throw IoError(aside_dir + names.aside, code);
      }
    }
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

void ReplaceFiles(const std::string& dir, ReplaceKind kind, const std::vector<Replacement>& set,
                  FileSystem& fs, const KeepAside* keep, const TakeFrom* from) {
  const std::string journal = dir + kJournalName;
  Plan plan;
  plan.kind = kind;
  if (keep != nullptr) plan.keep = *keep;
  if (from != nullptr) plan.from = *from;
  try {
    // A plan left by an earlier run is for the recovery to settle, never to be lost here.
    if (const int there = fs.Examine(journal); there != ENOENT) {
      throw IoError(journal, there == 0 ? EEXIST : there);
    }
    plan.entries = Prepare(dir, AsideDir(dir, plan, fs), set, from != nullptr, fs);
    WritePlan(journal, plan, fs);
    // The journal's entry and those of the new files reach the medium together.
    fs.SyncDir(dir);
  } catch (const IoError&) {
    // Nothing was moved yet. A plan that stays must say it was undone; where it cannot,
    // the new files stay beside their names, so that the next run sees a plan that never
    // began, rather than one whose new files are all in place.
    if (!plan.entries.empty() && !PlanGone(journal, fs) && !MarkPlanUndone(journal, plan, fs)) {
      throw;
    }
    // Files taken from a folder stay there, as they were.
    if (from == nullptr) {
      for (const Replacement& names : set) fs.Delete(dir + names.temp);
    }
    if (keep != nullptr) {
      fs.RemoveDir(KeepFolder(dir, *keep, keep->assembling));
      TrySyncDir(PlanSubDir(dir, keep->parent), fs);
    }
    throw;
  }
  Commit(dir, plan, fs).Run();
}

void ReplaceFile(const std::string& dir, const std::string& name, const std::string& temp,
                 FileSystem& fs) {
  try {
    if (fs.FileExists(dir + name)) {
      if (const int code = fs.CopyAccess(dir + name, dir + temp)) throw IoError(dir + temp, code);
    }
    fs.Rename(dir + temp, dir + name);
  } catch (const IoError&) {
    fs.Delete(dir + temp);
    throw;
  }
  // The file is replaced whole by then and cannot be put back; were the flush to fail,
  // a power cut could only bring back the earlier file, whole as well.
  TrySyncDir(dir, fs);
}

}  // namespace mero
