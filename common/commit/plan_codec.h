#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mero {

// What a replacement is for; a recovery names it to the user.
enum class ReplaceKind : char { kRestore = 'R', kBackup = 'B', kUndo = 'U' };

// One file of a set replaced in one folder; all three are bare names in that folder (the
// aside one in the folder of KeepAside, when given).
struct Replacement {
  std::string name;   // the file replaced, as the folder stores it; it may not exist yet
  std::string temp;   // the new file, already written and flushed beside it
  std::string aside;  // where the current file waits until the whole set is in place
};

// Where a replacement keeps the earlier files instead of removing them: they go aside
// into `parent`/`assembling` (sub-folders of the replacement's folder, made and flushed
// before), and once every new file is in place that folder is renamed `parent`/`kept`,
// so that the earlier set appears under that name whole or not at all. All three are
// bare names.
struct KeepAside {
  std::string parent;
  std::string assembling;
  std::string kept;
};

// Where the new files of a replacement come from when they do not wait beside their
// names: the folder `parent`/`name` of the replacement's folder, whose files a restore kept
// aside and its undo puts back. Bare names. An entry of such a plan may have no new file
// ("" for its temp): the file at its name only goes aside.
struct TakeFrom {
  std::string parent;
  std::string name;
};

// One file of a plan: its names, and whether a file stood at its name before.
struct PlanEntry {
  Replacement names;
  bool had_file = false;
};

// The plan of one replacement, as its journal holds it.
struct Plan {
  ReplaceKind kind = ReplaceKind::kRestore;
  std::vector<PlanEntry> entries;
  bool undone = false;  // undone by its own run, which only could not remove it
  std::optional<KeepAside> keep;
  std::optional<TakeFrom> from;
};

// The plan as its journal's bytes, ending in a check line over all before it.
std::string EncodePlan(const Plan& plan);

// Reads what EncodePlan wrote; nothing when the text is cut short, damaged or names
// anything but bare names.
std::optional<Plan> DecodePlan(const std::string& text);

}  // namespace mero
