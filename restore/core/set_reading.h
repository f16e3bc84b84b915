#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/format/set_info.h"
#include "restore/core/set_check.h"

namespace mero {

// The readers check a set that carries sums as they read it, and refuse what does not
// match them before the staging pair is complete; a set without sums is read as
// before, after a note. On true, `reading`, when given, says what was read.

// What to do with a set that an earlier version, which writes no sums, most likely wrote
// over a set of ours, leaving our sums file beside it: its index and volume agree with
// each other, both differ from the sums, and the sums file is older than both. Ask (the
// window), refuse saying how to go on (a command line without --without-sums) or read
// it as a set without sums.
enum class WithoutSums { kAsk, kRefuse, kAllow };

// What reading a set found out about it.
struct SetReading {
  bool checked = false;  // the set carried sums, and everything read matched them
  // Every file the index lists, with the checksum of its bytes as read.
  std::vector<FileSum> files;
  // What the set is, where its sums record it.
  std::optional<SetInfo> info;
  std::string identity{};  // the set's, from its sums; "" for a set without them
  // The program folder had no room for what was read, which the user was told; set on
  // false too.
  bool no_room = false;
};

}  // namespace mero
