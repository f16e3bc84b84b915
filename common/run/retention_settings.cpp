/*
 * Reads retention rules from the settings and turns them into a policy, or into nothing when no
 * generations are wanted.
 */
#include "common/run/retention_settings.h"

#include <algorithm>

namespace mero {

bool RetentionRules::AnyPositiveRule() const {
  for (const auto* rule : {&last, &daily, &weekly, &monthly, &yearly}) {
    if (rule->value_or(0) > 0) return true;
  }
  return false;
}

std::optional<RetentionPolicy> PolicyOf(const RetentionRules& rules) {
  // Rules given only as 0 come here too: `last` 0 with no count of older sets yields the default
  // policy, not an empty one.
  if (!rules.AnyPositiveRule()) {
    if (!rules.older) return DefaultRetention();
    if (*rules.older == 0) return std::nullopt;
    return OlderSetsPolicy(*rules.older);
  }
  RetentionPolicy policy{.last = rules.last.value_or(0),
                         .daily = rules.daily.value_or(0),
                         .weekly = rules.weekly.value_or(0),
                         .monthly = rules.monthly.value_or(0),
                         .yearly = rules.yearly.value_or(0)};
  // The larger demand wins: `older` 3 beside `last` 2 gives 4, and `older` 0 beside `daily` 7
  // still gives 1.
  if (rules.older) policy.last = std::max(policy.last, *rules.older + 1);
  return policy;
}

RetentionRules LoadRetentionRules(FileSystem& fs, const SettingsLocation& where) {
  const std::string file = SettingsFileToRead(fs, where);
  const auto count = [&](const char* key) {
    return ParseKeptGenerations(ReadIniString(fs, file, "Config", key, ""));
  };
  // Filled by position, so the keys must stay in the order of the fields of RetentionRules.
  return {count("Pokolenia"),          count("ZachowajOstatnie"),   count("ZachowajDzienne"),
          count("ZachowajTygodniowe"), count("ZachowajMiesieczne"), count("ZachowajRoczne")};
}

}  // namespace mero
