/*
 * Picks which dated sets a retention policy keeps, and makes and words such policies. KeptByPolicy
 * walks the sets from newest to oldest, turns each moment into a local calendar period and
 * compares it, as one integer key per rule, with the period that rule kept last. It only returns
 * flags in the caller's order and removes nothing.
 */
#include "common/run/retention.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>

namespace mero {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Where a set falls in the local calendar.
struct Period {
  year_month_day date;
  int iso_year;
  unsigned iso_week;
};

Period PeriodOf(const DatedSet& set) {
  const std::int64_t local = set.made + std::int64_t{set.utc_offset_minutes} * 60;
  // The offset is added before rounding down to days, so a set made at 23:30 UTC with an offset of
  // 60 minutes belongs to the next day.
  const sys_days day =
      std::chrono::floor<days>(std::chrono::sys_seconds{std::chrono::seconds{local}});
  // An ISO week belongs to the year of its Thursday and counts from the first week that
  // holds one.
  const unsigned from_monday = std::chrono::weekday{day}.iso_encoding() - 1;
  // For Friday 2027-01-01 from_monday is 4 and the Thursday is 2026-12-31, 364 days after 1
  // January 2026: 364 / 7 + 1 makes it week 53 of 2026.
  const sys_days thursday = day - days{from_monday} + days{3};
  const std::chrono::year iso_year = year_month_day{thursday}.year();
  const sys_days first_day = sys_days{iso_year / std::chrono::January / 1};
  const auto week = static_cast<unsigned>((thursday - first_day).count() / 7 + 1);
  return {year_month_day{day}, static_cast<int>(iso_year), week};
}

std::int64_t Year(const Period& p) {
  return static_cast<int>(p.date.year());
}
std::int64_t Month(const Period& p) {
  return Year(p) * 100 + static_cast<unsigned>(p.date.month());
}
std::int64_t Day(const Period& p) {
  return Month(p) * 100 + static_cast<unsigned>(p.date.day());
}
// Takes the ISO year, not that of the date: 2026-12-31 and 2027-01-01 both give 202653, so New
// Year does not split a week in two.
std::int64_t Week(const Period& p) {
  return std::int64_t{p.iso_year} * 100 + p.iso_week;
}

}  // namespace

RetentionPolicy OlderSetsPolicy(int older) {
  RetentionPolicy policy;
  // The latest set takes one place itself: 7 older sets need `last` 8.
  policy.last = older + 1;
  return policy;
}

RetentionPolicy DefaultRetention() {
  return {.last = 8, .daily = 7, .weekly = 4, .monthly = 12};
}

std::string DescribePolicy(const RetentionPolicy& policy) {
  std::string text;
  const auto add = [&](const char* name, int count) {
    if (count <= 0) return;
    if (!text.empty()) text += ", ";
    text += name + (" " + std::to_string(count));
  };
  add("ostatnie", policy.last);
  add("dzienne", policy.daily);
  add("tygodniowe", policy.weekly);
  add("miesięczne", policy.monthly);
  add("roczne", policy.yearly);
  return text;
}

std::vector<bool> KeptByPolicy(const std::vector<DatedSet>& sets, const RetentionPolicy& policy) {
  std::vector<std::size_t> newest_first(sets.size());
  std::iota(newest_first.begin(), newest_first.end(), std::size_t{0});
  std::sort(newest_first.begin(), newest_first.end(), [&](std::size_t a, std::size_t b) {
    // Equal moments fall back to the index, since std::sort alone promises no order among them.
    return sets[a].made != sets[b].made ? sets[a].made > sets[b].made : a > b;
  });
  // Each rule has its count left and the period it last kept a set of; a set of a period
  // it has not seen yet is the newest of that period.
  struct Rule {
    int left;
    std::int64_t (*period)(const Period&);
    std::int64_t last_kept = -1;
  };
  std::array<Rule, 4> by_age{
      {{policy.daily, Day}, {policy.weekly, Week}, {policy.monthly, Month}, {policy.yearly, Year}}};
  std::vector<bool> kept(sets.size(), false);
  int last_left = policy.last;
  for (std::size_t nr = 0; nr < newest_first.size(); ++nr) {
    const std::size_t index = newest_first[nr];
    // Holds even when every count is 0.
    bool keep = nr == 0;
    if (last_left > 0) {
      --last_left;
      keep = true;
    }
    const Period period = PeriodOf(sets[index]);
    // Each rule counts for itself, also on a set already kept. With daily 2 and sets from
    // Wednesday evening, Wednesday morning and Tuesday, the daily rule keeps the first and third.
    for (Rule& rule : by_age) {
      if (rule.left <= 0) continue;
      const std::int64_t value = rule.period(period);
      if (value == rule.last_kept) continue;
      rule.last_kept = value;
      --rule.left;
      keep = true;
    }
    kept[index] = keep;
  }
  return kept;
}

}  // namespace mero
