#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/commit/plan_codec.h"
#include "common/format/set_info.h"
#include "common/platform/file_system.h"
#include "common/run/generation_folders.h"
#include "common/run/retention.h"
#include "common/ui/user_interface.h"

namespace mero {

// What a backup into folder `backup_dir` does with the older sets there: makes the
// generation the latest set goes into, and drops the generations of its own program
// folder, oldest first, to make room for the new set or beyond the count kept. Sets of
// another program folder or machine are never dropped.
class GenerationPolicy {
 public:
  // `info` says what the new set is, where the run knows it; `keep` says which sets of
  // the program folder stay, the new one counted as the latest (none: no generations).
  GenerationPolicy(const std::string& backup_dir, const std::optional<SetInfo>& info,
                   const std::optional<RetentionPolicy>& keep, UserInterface& ui, FileSystem& fs);

  // The generations of this program folder, oldest first: only those may go to make
  // room or by the count kept. One that does not say what it is counts as this one's.
  std::vector<Generation> OursOldestFirst();

  // Drops the oldest generation of this program folder and says so; false when none is
  // left to drop. Raises the IoError of DropGeneration.
  bool DropOldestForRoom();

  // Where the folder tells its free room, the oldest generations go before the writing
  // of `need` bytes that would not fit; where it does not, the writing finds out.
  void MakeRoom(std::int64_t need);

  // Once the new set is in place: the generations that the policy keeps no more, oldest
  // first, each named in a note as it goes. The backup is done by then; one that cannot
  // go is said, and its leftover, if any, goes with the next run.
  void DropBeyondKept();

  // The folders of the generations dropped so far, by either way.
  const std::vector<std::string>& dropped_sets() const { return dropped_; }

  // The folder the latest set (what `latest_info` says it is, if anything) is assembled
  // in, made and on the medium before the plan names it; the generations folder too,
  // when this is its first set. Raises the IoError of the failing step.
  KeepAside PrepareGeneration(const std::optional<SetInfo>& latest_info);

  // The generations folder PrepareGeneration made, when nothing came of it.
  void RemoveEmptyGenerations();

 private:
  // When a generation was made, for the rules by age: as its sums say, or for one that
  // does not say, the local time its name gives, when it was put aside.
  DatedSet DatedOf(const Generation& generation) const;

  std::string backup_dir_;
  std::string generations_;
  std::optional<SetInfo> info_;
  std::optional<RetentionPolicy> keep_;
  UserInterface& ui_;
  FileSystem& fs_;
  bool made_generations_ = false;
  std::vector<std::string> dropped_;
};

}  // namespace mero
