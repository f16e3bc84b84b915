#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/commit/plan_codec.h"
#include "common/format/set_info.h"
#include "common/platform/file_system.h"
#include "common/run/generation_folders.h"
#include "common/ui/user_interface.h"

namespace mero {

// What a backup into folder `backup_dir` does with the older sets there: makes the
// generation the latest set goes into, and drops the generations of its own program
// folder, oldest first, to make room for the new set or beyond the count kept. Sets of
// another program folder or machine are never dropped.
class GenerationPolicy {
 public:
  // `info` says what the new set is, where the run knows it; `keep` is how many older
  // sets of the program folder stay.
  GenerationPolicy(const std::string& backup_dir, const std::optional<SetInfo>& info, int keep,
                   UserInterface& ui, FileSystem& fs);

  // The generations of this program folder, oldest first: only those may go to make
  // room or by the count kept. One that does not say what it is counts as this one's.
  std::vector<Generation> OursOldestFirst();

  // Drops the oldest generation of this program folder and says so; false when none is
  // left to drop. Raises the IoError of DropGeneration.
  bool DropOldestForRoom();

  // Where the folder tells its free room, the oldest generations go before the writing
  // of `need` bytes that would not fit; where it does not, the writing finds out.
  void MakeRoom(std::int64_t need);

  // Once the new set is in place: the generations beyond the count kept, oldest first.
  // The backup is done by then; one that cannot go is said, and its leftover, if any,
  // goes with the next run.
  void DropBeyondKept();

  // The folder the latest set (what `latest_info` says it is, if anything) is assembled
  // in, made and on the medium before the plan names it; the generations folder too,
  // when this is its first set. Raises the IoError of the failing step.
  KeepAside PrepareGeneration(const std::optional<SetInfo>& latest_info);

  // The generations folder PrepareGeneration made, when nothing came of it.
  void RemoveEmptyGenerations();

 private:
  std::string backup_dir_;
  std::string generations_;
  std::optional<SetInfo> info_;
  int keep_;
  UserInterface& ui_;
  FileSystem& fs_;
  bool made_generations_ = false;
};

}  // namespace mero
