/*
 * Guards a set of files while a run reads or replaces them: Begin opens a watch on the paths, and
 * Settled asks that watch what happened and closes it. Trouble found by either is put into words
 * in pending_ and dealt with by the next pass through Begin, where MayRetry asks, waits or
 * refuses. A caller therefore has to return to Begin after a false Settled, which itself tells the
 * user nothing. seen_ carries the files and programs behind that text and becomes refused_for_ on
 * a refusal.
 */
#include "common/run/records_guard.h"

#include <utility>

namespace mero {
namespace {

// A backup packs this many times in a row before it says which file kept changing.
constexpr int kPackings = 3;
// Named one by one up to this many; the rest are counted.
constexpr std::size_t kNamed = 5;

const char* const kCloseAndRetry = " Zamknij program Merolinta i spróbuj ponownie.";

std::string Who(const FileHolder& holder) {
  const std::string number = std::to_string(holder.process);
  if (!holder.program.empty() && holder.process > 0) {
    return "program " + holder.program + " (proces " + number + ")";
  }
  if (holder.process > 0) return "proces " + number;
  if (!holder.program.empty()) return "program " + holder.program;
  return "inny program";
}

std::string ChangedText(const std::vector<std::string>& changed, HoldPurpose purpose) {
  const bool one = changed.size() == 1;
  std::string text = one ? "Plik " : "Pliki ";
  for (std::size_t i = 0; i < changed.size() && i < kNamed; ++i) {
    text += (i == 0 ? "" : ", ") + changed[i];
  }
  // With 7 changed files, 5 are named and " i jeszcze 2" follows.
  if (changed.size() > kNamed) text += " i jeszcze " + std::to_string(changed.size() - kNamed);
  if (purpose == HoldPurpose::kRead) {
    return text + (one ? " zmieniał" : " zmieniały") + " się podczas archiwizacji, " +
           std::to_string(kPackings) + " razy z rzędu: inny program zapisuje dane.";
  }
  return text + (one ? " zmienił" : " zmieniły") +
         " się podczas odtwarzania: inny program zapisuje dane.";
}

}  // namespace

std::string HoldersText(const std::vector<FileHolder>& holders, HoldPurpose purpose) {
  const bool read = purpose == HoldPurpose::kRead;
  if (holders.size() == 1) {
    const FileHolder& holder = holders.front();
    const char* how = holder.locked ? (read ? "zablokowany do zapisu" : "zablokowany")
                                    : (read ? "otwarty do zapisu" : "otwarty");
    return "Plik " + holder.path + " jest " + how + " przez " + Who(holder) + ".";
  }
  std::string text = std::string("Pliki są ") + (read ? "otwarte do zapisu" : "otwarte") +
                     " przez inne programy: ";
  for (std::size_t i = 0; i < holders.size() && i < kNamed; ++i) {
    if (i > 0) text += ", ";
    text += holders[i].path + " (" + Who(holders[i]) + ")";
  }
  if (holders.size() > kNamed) text += " i jeszcze " + std::to_string(holders.size() - kNamed);
  return text + ".";
}

std::string HolderLine(const FileHolder& holder) {
  return Who(holder) + ": " + holder.path;
}

RecordsGuard::RecordsGuard(HoldPurpose purpose, FileHolders& holders, UserInterface& ui,
                           RunWait& wait)
    : purpose_(purpose),
      holders_(holders),
      ui_(ui),
      wait_(wait),
      tries_left_(purpose == HoldPurpose::kRead ? kPackings : 1) {}

bool RecordsGuard::Begin(const std::vector<std::string>& paths) {
  paths_ = paths;
  for (;;) {
    // Set by the last Settled or by the previous pass of this loop, so a holder that is still
    // there leads to a new question or pause each time round.
    if (pending_) {
      if (!MayRetry(*pending_)) return false;
      pending_.reset();
      tries_left_ = purpose_ == HoldPurpose::kRead ? kPackings : 1;
    }
    watch_ = holders_.Watch(paths_, purpose_);
    const HoldFindings& start = watch_->AtStart();
    if (start.holders.empty()) return true;
    // `start` is a reference obtained from the watch, so the holders are copied before the watch
    // is released.
    seen_ = start.holders;
    watch_.reset();
    pending_ = HoldersText(seen_, purpose_);
  }
}

bool RecordsGuard::Settled() {
  // With no watch open, as on a second call in a row, there is nothing to compare.
  if (!watch_) return true;
  const HoldFindings found = watch_->Again();
  watch_.reset();
  if (found.Clear()) return true;
  // For a backup the count goes from 3 to 2, 1, 0: the first two disturbances leave pending_
  // empty, so Begin starts over silently, and the third records the reason. A restore starts at 1,
  // so its first disturbance is recorded.
  if (--tries_left_ > 0) return false;
  if (!found.holders.empty()) {
    seen_ = found.holders;
    pending_ = HoldersText(seen_, purpose_);
  } else {
    seen_ = {FileHolder{found.changed.front()}};
    pending_ = ChangedText(found.changed, purpose_);
  }
  return false;
}

bool RecordsGuard::MayRetry(const std::string& situation) {
  if (wait_.asks()) {
    if (ui_.AskRetry(situation + kCloseAndRetry)) return true;
    refused_for_ = seen_;
    return false;
  }
  if (wait_.Left()) {
    // The waiting message is shown once per guard, however many pauses follow.
    if (!std::exchange(said_waiting_, true)) {
      ui_.ShowMessage(situation + " Czekam na zamknięcie programu Merolinta (najwyżej " +
                      std::to_string(wait_.MinutesLeft()) + " min).");
    }
    // A pause that returns false falls through to the refusal below.
    if (wait_.Pause()) return true;
  }
  refused_for_ = seen_;
  ui_.ShowMessage(situation + kCloseAndRetry +
                  (purpose_ == HoldPurpose::kRead ? " Nic nie zostało zapisane."
                                                  : " Nic nie zostało zmienione."));
  return false;
}

}  // namespace mero
