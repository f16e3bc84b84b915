#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mero {

// Which sets of a backup folder stay, by count and by age. Each rule keeps the newest set
// of each of its last N periods that hold a set: local calendar days, ISO weeks (Monday
// to Sunday), months, years; `last` keeps the N newest sets, the latest among them. A set
// stays when any rule keeps it.
struct RetentionPolicy {
  int last = 0;
  int daily = 0;
  int weekly = 0;
  int monthly = 0;
  int yearly = 0;

  // Whether any rule keeps a set at all.
  bool KeepsAny() const { return last > 0 || daily > 0 || weekly > 0 || monthly > 0 || yearly > 0; }
  bool operator==(const RetentionPolicy&) const = default;
};

// `older` sets beside the latest, the meaning of a count of generations.
RetentionPolicy OlderSetsPolicy(int older);

// What a folder keeps when the settings name no rule: the 7 newest older sets, and beyond
// them the newest of each of 7 days, 4 weeks and 12 months, so that several backups on
// one day never push the earlier days out.
RetentionPolicy DefaultRetention();

// The rules as the user names them: "ostatnie 8, dzienne 7, tygodniowe 4, miesięczne 12",
// only those that keep anything.
std::string DescribePolicy(const RetentionPolicy& policy);

// When one set was made: the moment, and the offset of the local time where it was made,
// which places it in its day, week, month and year.
struct DatedSet {
  std::int64_t made = 0;  // seconds since 1970-01-01 00:00 UTC
  int utc_offset_minutes = 0;
};

// Which of `sets` `policy` keeps: true at the index of each one kept. The sets are taken
// newest first, by their moments; of sets made at the same moment, the one given later
// counts as the newer. The newest is always kept, also by a policy that keeps nothing.
std::vector<bool> KeptByPolicy(const std::vector<DatedSet>& sets, const RetentionPolicy& policy);

}  // namespace mero
