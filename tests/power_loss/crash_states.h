#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "tests/support/recording_file_system.h"

namespace mero::test {

// Folder key (a watched folder's, or one below it as TreeOf keys it) to name to contents:
// every folder there, the empty ones too.
using Folders = std::map<std::string, std::map<std::string, std::string>>;

// How finely the crash states of each cut are chosen.
struct CrashStateChoice {
  // Besides every file's unflushed bytes lost, kept or torn together: each such file
  // alone lost, torn or kept while the others are not.
  bool each_file_alone = true;
  // The combinations of the folders' surviving operations tried in full up to this
  // many; past it, each folder's choices with the others' all lost or all kept.
  std::size_t max_folder_combinations = 4096;
  // Of the states a cut leaves that no earlier cut left, this many are run, evenly
  // chosen among them; the rest only counted.
  std::size_t max_per_cut = static_cast<std::size_t>(-1);
};

struct CrashStateCounts {
  std::size_t cuts = 0;      // moments the power went: before the first change and after each
  std::size_t built = 0;     // states built over all cuts
  std::size_t distinct = 0;  // states that differ in what the folders hold
  std::size_t run = 0;       // of those, visited
};

// The states the watched folders may be left in by a power cut after each change of
// `recording` (see the model in power_loss_test.cpp). Calls `visit` once for each
// distinct state chosen to run (see CrashStateChoice), with the first cut that leaves it;
// the count of changes done by then is `cut`.
CrashStateCounts ForEachCrashState(
    const Recording& recording, const CrashStateChoice& choice,
    const std::function<void(const Folders& state, std::size_t cut)>& visit);

}  // namespace mero::test
