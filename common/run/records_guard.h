#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/file_holders.h"
#include "common/run/run_support.h"
#include "common/ui/user_interface.h"

namespace mero {

// The sentence that says who holds the files: "Plik … jest otwarty do zapisu przez
// program merolinta (proces 4242)." for a backup, which only a writer stops; "… jest
// otwarty przez …" for a restore, which any holder stops.
std::string HoldersText(const std::vector<FileHolder>& holders, HoldPurpose purpose);
// One holder as the history records it: "program merolinta (proces 4242): /p/Ferno.db";
// "inny program: …" where the system does not name it.
std::string HolderLine(const FileHolder& holder);

// Keeps a run's records to one moment: a backup reads them while no other program writes
// them, a restore replaces them while no other program has them. Another program in the
// way is named with what to do; the user is asked whether to try again (a window),
// the run waits for it (a scheduled run, --wait) or stops, writing nothing.
//
// A backup packs in a loop: Begin, the reads, then Settled; a change or a new writer seen
// by Settled packs again, up to three times in a row, after which Begin names the file
// that kept changing and asks, waits or refuses as for a holder. A restore calls Begin
// before it writes anything, and Settled and then Begin until Settled holds, right before
// its renames; the first change stops it.
class RecordsGuard {
 public:
  RecordsGuard(HoldPurpose purpose, FileHolders& holders, UserInterface& ui, RunWait& wait);

  // Starts watching `paths` once no other program holds them as the purpose forbids.
  // False, after telling the user, when the run must not go on.
  bool Begin(const std::vector<std::string>& paths);
  // Since Begin nobody started to hold the files and none of them changed. Lets the
  // files go either way (on Windows they stay opened until then).
  bool Settled();

  // Who was in the way when the run was stopped; empty when it was not.
  const std::vector<FileHolder>& refused_for() const { return refused_for_; }

 private:
  // Says `situation`; true once the run may try again.
  bool MayRetry(const std::string& situation);

  HoldPurpose purpose_;
  FileHolders& holders_;
  UserInterface& ui_;
  RunWait& wait_;
  int tries_left_;
  std::unique_ptr<FileWatch> watch_;
  std::vector<std::string> paths_;
  // What stopped the last tries, to be said by the next Begin.
  std::optional<std::string> pending_;
  std::vector<FileHolder> seen_;
  bool said_waiting_ = false;
  std::vector<FileHolder> refused_for_;
};

}  // namespace mero
