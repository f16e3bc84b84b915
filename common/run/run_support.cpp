#include "common/run/run_support.h"

#include <algorithm>
#include <thread>

#include "common/platform/paths.h"
#include "common/ui/messages.h"

namespace mero {
namespace {

const char* const kNotAFolder = "Podana ścieżka wskazuje plik, a nie folder: ";

}  // namespace

bool TakeRunLock(RunLock& lock, const std::string& program_dir, UserInterface& ui,
                 const LockWait& wait) {
  if (lock.TryTake(program_dir)) return true;
  if (wait.limit.count() > 0) {
    const auto minutes = std::chrono::ceil<std::chrono::minutes>(wait.limit).count();
    ui.ShowMessage(std::string(kRunBusy) + " Czekam na jej koniec (najwyżej " +
                   std::to_string(minutes) + " min).");
    const auto until = std::chrono::steady_clock::now() + wait.limit;
    while (std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          wait.step, until - std::chrono::steady_clock::now()));
      if (lock.TryTake(program_dir)) return true;
    }
  }
  ui.ShowMessage(kRunBusy);
  return false;
}

bool MediumLock::Take(const std::string& root, const std::string& program_dir, UserInterface& ui) {
  lock_.emplace();
  if (lock_->TryTake(root, program_dir)) return true;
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

RunPreamble::RunPreamble(const std::string& program_dir, Env& env, UserInterface& ui,
                         const LockWait& wait) {
  // Without this, the first file tried would be named instead of the folder, or the
  // lock would be taken for another run's.
  if (!env.fs.DirExists(program_dir)) {
    ui.ShowMessage(kProgramDirMissing + program_dir);
    return;
  }
  if (!TakeRunLock(lock_, program_dir, ui, wait)) return;
  // A folder left half restored must never be saved as a backup, nor restored over.
  if (!RecoverInterruptedCommit(program_dir, FolderRole::kProgram, env, ui)) return;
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
  if (!inserted) last_error_ = text + " - nośnika nie włożono.";
  return inserted;
}

bool RememberingUi::Remember(const std::string& text, bool yes) {
  if (!yes) {
    // "Brak gotowości stacji: A - powtórzyć?" answered No: the drive was not ready.
    std::string said = text;
    if (const auto at = said.rfind("powtórzyć?"); at != std::string::npos) said.resize(at);
    while (!said.empty() && (said.back() == ' ' || said.back() == '-')) said.pop_back();
    last_error_ = said;
  }
  return yes;
}

std::int64_t SecondsSince(std::chrono::steady_clock::time_point start) {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::round<std::chrono::seconds>(elapsed).count();
}

}  // namespace mero
