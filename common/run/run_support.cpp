/*
 * Shared groundwork of the runs: waiting, locks, the check of a given folder and the memory of the
 * last error. RunPreamble joins these at the start of a run: program folder present, lock taken,
 * interrupted commit recovered, and only then ready. Its RunWait sets one deadline, so time spent
 * on the lock is no longer there for later waits.
 */
#include "common/run/run_support.h"

#include <algorithm>

#include "common/platform/paths.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

const char* const kNotAFolder = "Podana ścieżka wskazuje plik, a nie folder: ";

}  // namespace

LockWait WaitUpTo(std::chrono::milliseconds limit) {
  using std::chrono::milliseconds;
  // A twentieth of the limit, within bounds: 60 s gives a step of 3 s, 1 s is raised to 100 ms and
  // 10 minutes are cut to 5 s.
  return {limit, std::clamp<milliseconds>(limit / 20, milliseconds(100), milliseconds(5000))};
}

RunWait::RunWait(const LockWait& wait, Machine& machine)
    : wait_(wait), machine_(machine), until_(machine.Monotonic() + wait.limit) {}

bool RunWait::Left() const {
  return machine_.Monotonic() < until_;
}

std::int64_t RunWait::MinutesLeft() const {
  const auto left = until_ - machine_.Monotonic();
  // 61 seconds left show as 2 minutes; past the deadline the result is held at 0.
  return std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::minutes>(left).count());
}

bool RunWait::Pause() {
  if (StopRequested() || !Left()) return false;
  // The last step is cut short at the deadline and still returns true, so the caller gets one more
  // try when the time is up.
  const std::chrono::nanoseconds end =
      std::min<std::chrono::nanoseconds>(until_, machine_.Monotonic() + wait_.step);
  // In short slices, so that Ctrl+C ends the wait at once.
  constexpr std::chrono::nanoseconds kSlice = std::chrono::milliseconds(100);
  for (auto now = machine_.Monotonic(); now < end; now = machine_.Monotonic()) {
    machine_.Sleep(std::min(kSlice, end - now));
    if (StopRequested()) return false;
  }
  return true;
}

bool TakeRunLock(RunLock& lock, const std::string& program_dir, UserInterface& ui, RunWait& wait,
                 Locks& locks) {
  // Tried once before any waiting, so a free folder brings no message and a limit of 0 still gets
  // its one try.
  if (locks.TryTake(lock, program_dir)) return true;
  if (wait.Left()) {
    ui.ShowMessage(std::string(kRunBusy) + " Czekam na jej koniec (najwyżej " +
                   std::to_string(wait.MinutesLeft()) + " min).");
    while (wait.Pause()) {
      if (locks.TryTake(lock, program_dir)) return true;
    }
  }
  ui.ShowMessage(kRunBusy);
  return false;
}

bool TakeRunLock(RunLock& lock, const std::string& program_dir, UserInterface& ui,
                 const LockWait& wait, Locks& locks) {
  // Starts a deadline of its own; a caller that waits for other things too should pass its RunWait
  // instead.
  RunWait run_wait(wait);
  return TakeRunLock(lock, program_dir, ui, run_wait, locks);
}

bool MediumLock::Take(const std::string& root, const std::string& program_dir, UserInterface& ui) {
  // Replaces the lock held so far before the new medium is tried, so after a failure neither is
  // held.
  lock_.emplace();
  if (locks_.TryTake(*lock_, root, program_dir)) return true;
  lock_.reset();
  ui.ShowMessage(kTransferBusy + root);
  return false;
}

bool TakeFolder(const std::string& given, const char* empty_text, const char* missing_text,
                UserInterface& ui, FileSystem& fs, RunOutcome& outcome) {
  if (given.empty()) {
    ui.ShowMessage(empty_text);
    return false;
  }
  // Recorded before the folder is looked for, so that a notice can name it even when it is
  // missing.
  outcome.folder = WithTrailingSeparator(given);
  if (!fs.DirExists(outcome.folder)) {
    // "Does not exist" would send the user looking for a folder that is there as a file.
    const std::string bare = outcome.folder.substr(0, outcome.folder.size() - 1);
    ui.ShowMessage(fs.FileExists(bare)
                       ? kNotAFolder + given
                       : missing_text + (kNoSuchFolder + given) + "." + kNoSuchFolderNext);
    return false;
  }
  outcome.folder_usable = true;
  return true;
}

// Each early return leaves ready_ false and clean_up_ empty, so clean_up() may be called only once
// ready() is true.
RunPreamble::RunPreamble(const std::string& program_dir, Env& env, UserInterface& ui,
                         const LockWait& wait)
    : wait_(wait, env.machine) {
  // Without this, the first file tried would be named instead of the folder, or the
  // lock would be taken for another run's.
  if (!env.fs.DirExists(program_dir)) {
    ui.ShowMessage(kProgramDirMissing + program_dir);
    return;
  }
  if (!TakeRunLock(lock_, program_dir, ui, wait_, env.locks)) return;
  // A folder left half restored must never be saved as a backup, nor restored over.
  if (!RecoverInterruptedCommit(program_dir, FolderRole::kProgram, env, ui)) return;
  // Members are destroyed in reverse order: the run is reported ended, then the working files are
  // cleaned up, and only then does lock_ go, so the clean-up happens while the folder is still
  // held.
  clean_up_.emplace(env.fs);
  clean_up_->Watch(program_dir, FolderRole::kProgram);
  running_.emplace(ui);
  ready_ = true;
}

void RememberingUi::ShowMessage(const std::string& text) {
  last_error_ = text;
  inner().ShowMessage(text);
}

void RememberingUi::ShowErrorBox(const std::string& text) {
  last_error_ = text;
  inner().ShowErrorBox(text);
}

bool RememberingUi::AskYesNo(const std::string& text) {
  return Remember(text, inner().AskYesNo(text));
}

bool RememberingUi::AskCaution(const std::string& text) {
  return Remember(text, inner().AskCaution(text));
}

bool RememberingUi::PromptForMedium(const std::string& text) {
  const bool inserted = inner().PromptForMedium(text);
  // The prompt alone would read as a request, so the note that no medium was inserted is added.
  if (!inserted) last_error_ = text + " - nośnika nie włożono.";
  return inserted;
}

bool RememberingUi::AskRetry(const std::string& text) {
  const bool again = inner().AskRetry(text);
  if (!again) last_error_ = text;
  return again;
}

bool RememberingUi::Remember(const std::string& text, bool yes) {
  if (!yes) {
    // "Brak gotowości stacji: A - powtórzyć?" answered No: the drive was not ready.
    std::string said = text;
    // The example above becomes "Brak gotowości stacji: A"; a question without that word loses
    // only trailing spaces and hyphens.
    if (const auto at = said.rfind("powtórzyć?"); at != std::string::npos) said.resize(at);
    while (!said.empty() && (said.back() == ' ' || said.back() == '-')) said.pop_back();
    last_error_ = said;
  }
  return yes;
}

}  // namespace mero
