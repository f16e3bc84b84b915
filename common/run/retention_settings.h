#pragma once

#include <optional>

#include "common/platform/file_system.h"
#include "common/run/retention.h"
#include "common/settings/settings.h"

namespace mero {

// The rules of a retention as the settings or the command line give them, each absent
// where it is not given.
struct RetentionRules {
  std::optional<int> older{};  // older sets beside the latest: Pokolenia, --keep
  std::optional<int> last{};   // ZachowajOstatnie, --keep-last
  std::optional<int> daily{};  // ZachowajDzienne, --keep-daily
  std::optional<int> weekly{};
  std::optional<int> monthly{};
  std::optional<int> yearly{};

  // Whether any rule is given beside the count of older sets, or a rule that keeps
  // anything.
  bool AnyRule() const { return last || daily || weekly || monthly || yearly; }
  bool AnyPositiveRule() const;
  bool operator==(const RetentionRules&) const = default;
};

// What the rules mean for a backup into a folder. Nothing given: DefaultRetention. A count
// of older sets N alone: the N newest beside the latest, and with 0 no generations at all
// (nothing, the earlier set removed and the generations there left as they are). Rules:
// each as given, the count of older sets N among them as `last` N+1; a rule of 0 keeps
// nothing and counts as not given.
std::optional<RetentionPolicy> PolicyOf(const RetentionRules& rules);

// The keys Pokolenia, ZachowajOstatnie, ZachowajDzienne, ZachowajTygodniowe,
// ZachowajMiesieczne and ZachowajRoczne of [Config] in the settings at `where`; one that
// is no whole number from 0 to kMaxKeptGenerations counts as not given.
RetentionRules LoadRetentionRules(FileSystem& fs, const SettingsLocation& where);

}  // namespace mero
