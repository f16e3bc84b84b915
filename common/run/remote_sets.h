#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/format/set_info.h"
#include "common/format/set_sums.h"
#include "common/run/rclone.h"
#include "common/run/retention.h"

namespace mero {

// A remote holds each set in a folder of its own below the path the user gave, named as
// a backup folder's generations are (2026-12-16_1530), with the names of a folder set's
// files. Files are put there one at a time and nothing binds them, so the sums file goes
// last: a set counts only once its sums file is there and matches what lies beside it.

// A folder of such a remote, as its listing shows it.
struct RemoteFolder {
  std::string name;
  std::optional<std::int64_t> index;  // the sizes of its files, where they are there
  std::optional<std::int64_t> volume;
  std::optional<std::int64_t> sums;
};

// The folders of `entries` (a listing of the remote's path) named as sets, newest first.
std::vector<RemoteFolder> SetFolders(const std::vector<RemoteEntry>& entries);

// The sums of the set in `folder` when `sums_bytes`, its sums file, make it complete: a
// folder set's sums that read, whose index and volume lie beside them at the lengths they
// record. Nothing otherwise.
std::optional<SetSums> CompleteSet(const RemoteFolder& folder, std::string_view sums_bytes);

// One set of a remote.
struct RemoteSet {
  std::string name;
  bool complete = false;
  SetSums sums{};  // when complete
};

// The sets of `remote`, newest first, each read as far as it takes to tell whether it is
// complete: the listing, then the sums file of each folder that has one.
RemoteCall ReadRemoteSets(Rclone& rclone, const std::string& remote, std::vector<RemoteSet>& sets);

// The complete sets that retention drops once a new set of `ours` is the newest: of the
// same program folder and machine only (a set that says nothing of itself counts as
// ours, made when its name says), those `keep` keeps no more, as in a backup folder; with
// no policy, all but the newest. `sets` newest first; what is dropped, oldest first.
std::vector<std::string> RemoteSetsBeyondKept(const std::vector<RemoteSet>& sets,
                                              const SetInfo& ours,
                                              const std::optional<RetentionPolicy>& keep);

}  // namespace mero
