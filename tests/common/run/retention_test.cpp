/*
 * Checks which backup sets a retention policy keeps and how that policy comes about. Settings text
 * is read into rules, each of them a number or absent; the rules are joined into one policy, or
 * into none when no generations are wanted; and the policy marks each dated set as kept or not.
 * The marks come back in the order in which the sets were given, so callers match them by index.
 * The tests take these steps one by one, beginning with the marking.
 */
#include "common/run/retention.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/format/set_info.h"
#include "common/platform/paths.h"
#include "common/run/retention_settings.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FaultyFileSystem;
using test::TempDir;
using test::WriteFile;

// Sets as their local times with offsets, "2026-01-05T10:00:00+01:00", in the order given.
std::vector<DatedSet> Dated(const std::vector<std::string>& times) {
  std::vector<DatedSet> sets;
  for (const std::string& time : times) {
    const auto parsed = ParseLocalText(time);
    EXPECT_TRUE(parsed.has_value()) << time;
    // An unreadable time fails the test but still adds an entry, because the marks are matched to
    // the texts by index.
    sets.push_back(parsed ? DatedSet{parsed->first, parsed->second} : DatedSet{});
  }
  return sets;
}

TEST(Retention, EachRuleKeepsTheNewestSetOfEachOfItsLastPeriodsThatHoldOne) {
  // Sets are taken from the newest moment back, and each rule counts for itself, keeping a set
  // when its period differs from the one the rule kept last. With two daily sets, 9 March keeps
  // 20:00 and passes over 12:00 and 07:00, then 5 March keeps 18:00; the rule is now full, so 1
  // March goes. With monthly 2 and yearly 3, January 2026 and December 2025 satisfy both rules,
  // and the yearly one adds the last set of 2024.
  const struct Row {
    const char* name;
    std::vector<std::string> sets;
    RetentionPolicy policy;
    std::vector<std::string> kept;
  } rows[] = {
      {.name = "the newest by count, the latest among them",
       .sets = {"2026-03-01T10:00:00+01:00", "2026-03-01T11:00:00+01:00",
                "2026-03-01T12:00:00+01:00", "2026-03-01T13:00:00+01:00"},
       .policy = {.last = 2},
       .kept = {"2026-03-01T12:00:00+01:00", "2026-03-01T13:00:00+01:00"}},
      {.name = "daily: the newest of a day, days without a set not counted",
       .sets = {"2026-03-01T09:00:00+01:00", "2026-03-05T08:00:00+01:00",
                "2026-03-05T18:00:00+01:00", "2026-03-09T07:00:00+01:00",
                "2026-03-09T12:00:00+01:00", "2026-03-09T20:00:00+01:00"},
       .policy = {.daily = 2},
       .kept = {"2026-03-05T18:00:00+01:00", "2026-03-09T20:00:00+01:00"}},
      {.name = "the local day of the offset the set was made with",
       .sets = {"2026-03-01T23:30:00+01:00", "2026-03-01T23:50:00+01:00",
                "2026-03-02T00:10:00+03:00", "2026-03-02T00:30:00+01:00"},
       // The third is 21:10 UTC of 1 March, yet of 2 March where it was made; taken by
       // moments it comes first, and each rule compares a set with the period it kept last,
       // so a day met again after another counts again.
       .policy = {.daily = 5},
       .kept = {"2026-03-01T23:50:00+01:00", "2026-03-02T00:10:00+03:00",
                "2026-03-02T00:30:00+01:00"}},
      {.name = "weekly: ISO weeks, Monday to Sunday",
       .sets = {"2026-01-03T10:00:00+01:00", "2026-01-04T23:00:00+01:00",
                "2026-01-05T01:00:00+01:00"},
       .policy = {.weekly = 2},
       .kept = {"2026-01-04T23:00:00+01:00", "2026-01-05T01:00:00+01:00"}},
      {.name = "weekly: a week across the new year is one week",
       .sets = {"2026-12-28T10:00:00+01:00", "2026-12-31T10:00:00+01:00",
                "2027-01-03T10:00:00+01:00", "2027-01-04T10:00:00+01:00"},
       .policy = {.weekly = 2},
       .kept = {"2027-01-03T10:00:00+01:00", "2027-01-04T10:00:00+01:00"}},
      {.name = "weekly: the week of 30 December 2024 is the first of 2025",
       .sets = {"2024-12-29T10:00:00+01:00", "2024-12-30T10:00:00+01:00",
                "2025-01-05T10:00:00+01:00"},
       .policy = {.weekly = 3},
       .kept = {"2024-12-29T10:00:00+01:00", "2025-01-05T10:00:00+01:00"}},
      {.name = "monthly and yearly",
       .sets = {"2024-06-01T10:00:00+02:00", "2024-12-31T10:00:00+01:00",
                "2025-11-30T10:00:00+01:00", "2025-12-01T10:00:00+01:00",
                "2025-12-24T10:00:00+01:00", "2026-01-01T10:00:00+01:00"},
       .policy = {.monthly = 2, .yearly = 3},
       .kept = {"2024-12-31T10:00:00+01:00", "2025-12-24T10:00:00+01:00",
                "2026-01-01T10:00:00+01:00"}},
      {.name = "a set stays when any rule keeps it",
       .sets = {"2026-01-10T10:00:00+01:00", "2026-02-10T10:00:00+01:00",
                "2026-03-09T10:00:00+01:00", "2026-03-10T09:00:00+01:00",
                "2026-03-10T10:00:00+01:00"},
       .policy = {.last = 2, .monthly = 2},
       .kept = {"2026-02-10T10:00:00+01:00", "2026-03-10T09:00:00+01:00",
                "2026-03-10T10:00:00+01:00"}},
      {.name = "the sets in any order: by their moments",
       .sets = {"2026-03-10T10:00:00+01:00", "2026-03-08T10:00:00+01:00",
                "2026-03-09T10:00:00+01:00"},
       .policy = {.last = 2},
       .kept = {"2026-03-10T10:00:00+01:00", "2026-03-09T10:00:00+01:00"}},
      {.name = "the latest, also by a policy that keeps nothing",
       .sets = {"2026-03-09T10:00:00+01:00", "2026-03-10T10:00:00+01:00"},
       .policy = {},
       .kept = {"2026-03-10T10:00:00+01:00"}},
      {.name = "no sets", .sets = {}, .policy = {.last = 3}, .kept = {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<bool> kept = KeptByPolicy(Dated(row.sets), row.policy);
    ASSERT_EQ(kept.size(), row.sets.size());
    std::vector<std::string> names;
    // Names are gathered in the order given, not by moment, so the expected lists follow the order
    // of the input.
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (kept[i]) names.push_back(row.sets[i]);
    }
    EXPECT_EQ(names, row.kept);
  }
}

// Backups made within one second: the one given later is the newer.
TEST(Retention, OfSetsMadeAtOneMomentTheOneGivenLaterIsTheNewer) {
  const std::vector<DatedSet> sets(4, DatedSet{1'800'000'000, 60});
  // All four sets share one moment and one offset, so only the position can decide: the last two
  // are kept by count. They also share one day, so the daily rule keeps just the last one, though
  // it has room for three.
  EXPECT_EQ(KeptByPolicy(sets, {.last = 2}), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(KeptByPolicy(sets, {.daily = 3}), (std::vector<bool>{false, false, false, true}));
}

TEST(Retention, TheDefaultKeepsSevenOlderSetsAndTheDaysWeeksAndMonthsBeyondThem) {
  EXPECT_EQ(DefaultRetention(),
            (RetentionPolicy{.last = 8, .daily = 7, .weekly = 4, .monthly = 12}));
  // The count of older sets leaves out the latest one, so 3 older sets become last = 4, just as
  // the 7 of the default become 8.
  EXPECT_EQ(OlderSetsPolicy(3), RetentionPolicy{.last = 4});
  EXPECT_EQ(DescribePolicy(DefaultRetention()),
            "ostatnie 8, dzienne 7, tygodniowe 4, miesięczne 12");
  // Rules that are not set are left out of the text.
  EXPECT_EQ(DescribePolicy({.weekly = 2, .yearly = 5}), "tygodniowe 2, roczne 5");
}

TEST(Retention, TheRulesGivenMakeOnePolicy) {
  // A count of older sets becomes a last rule one higher, and the larger of the two wins: older 2
  // with last 1 gives 3, older 1 with last 5 stays 5. Older 0 gives no policy only when no other
  // rule is above 0; beside yearly 2 it becomes last 1. A rule of 0 counts as not given, so if
  // nothing else is given the default applies. No policy is thus different from the default.
  const struct Row {
    const char* name;
    RetentionRules rules;
    std::optional<RetentionPolicy> policy;
  } rows[] = {
      {"nothing given: the default", {}, DefaultRetention()},
      {"a count of older sets: one more with the latest", {.older = 7}, RetentionPolicy{.last = 8}},
      {"no older sets: no generations at all", {.older = 0}, std::nullopt},
      {"rules alone", {.daily = 7, .weekly = 4}, RetentionPolicy{.daily = 7, .weekly = 4}},
      {"a count beside rules counts as one of them",
       {.older = 2, .last = 1, .monthly = 6},
       RetentionPolicy{.last = 3, .monthly = 6}},
      {"a count below the last rule", {.older = 1, .last = 5}, RetentionPolicy{.last = 5}},
      {"no older sets beside a rule: the rule",
       {.older = 0, .yearly = 2},
       RetentionPolicy{.last = 1, .yearly = 2}},
      {"rules of 0 are no rules", {.daily = 0, .weekly = 0}, DefaultRetention()},
      {"rules of 0 beside no older sets", {.older = 0, .daily = 0}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PolicyOf(row.rules), row.policy);
  }
}

TEST(Retention, TheSettingsGiveEachRuleAsAWholeNumberOrNotAtAll) {
  // Names of sections and keys match in either case, and spaces around the equals sign do not
  // matter. For Pokolenia 0 and 999 are taken, while 1000, a negative number, a word or nothing
  // leaves the rule absent, not 0; this matters because older 0 switches generations off. One
  // broken value does not spoil the others.
  const struct Row {
    const char* label;
    std::optional<std::string> content;
    RetentionRules rules;
  } rows[] = {
      {"no file", std::nullopt, {}},
      {"no key", "[Config]\nBackupDir=D:\\\n", {}},
      {"a count", "[Config]\nPokolenia=3\n", {.older = 3}},
      {"none kept", "[config]\npokolenia = 0\n", {.older = 0}},
      {"the most", "[Config]\nPokolenia=999\n", {.older = 999}},
      {"too many", "[Config]\nPokolenia=1000\n", {}},
      {"negative", "[Config]\nPokolenia=-2\n", {}},
      {"no number", "[Config]\nPokolenia=wszystkie\n", {}},
      {"empty", "[Config]\nPokolenia=\n", {}},
      {"every rule",
       "[Config]\nZachowajOstatnie=2\nZachowajDzienne=7\nZachowajTygodniowe=4\n"
       "ZachowajMiesieczne=12\nZachowajRoczne=3\n",
       {.last = 2, .daily = 7, .weekly = 4, .monthly = 12, .yearly = 3}},
      {"a rule beside the count, one broken",
       "[Config]\nPokolenia=1\nzachowajdzienne = 5\nZachowajRoczne=x\n",
       {.older = 1, .daily = 5}},
  };
  TempDir temp;
  const std::string config = temp.path() + "config";
  const std::string file = config + kSeparator + "MeroBackRes.Ini";
  FaultyFileSystem fs;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The folder is removed for each row, so the row without a file cannot find one left by an
    // earlier row.
    std::filesystem::remove_all(config);
    if (row.content) {
      std::filesystem::create_directories(config);
      WriteFile(file, *row.content);
    }
    EXPECT_EQ(LoadRetentionRules(fs, {file, ""}), row.rules);
  }
}

}  // namespace
}  // namespace mero
