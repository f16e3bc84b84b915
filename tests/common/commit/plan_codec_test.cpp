#include "common/commit/plan_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mero {
namespace {

// Plans as the released version writes them: a restore's, a backup's that keeps the
// earlier set as a generation, and a backup's marked as undone; then an undo's.
const char* const kRestorePlan =
    "MEROLINTA-PLAN 1\nR\n2\n"
    "9:PLIK1.DBF14:PLIK1.DBF.~odt14:PLIK1.DBF.~old1\n"
    "8:NOWY.DBF13:NOWY.DBF.~odt13:NOWY.DBF.~old0\n"
    "END e5386a5af6b0d885\n";
const char* const kKeepingPlan =
    "MEROLINTA-PLAN 2\nB\n2\n"
    "14:Merolinta#.00118:Merolinta#.001.tmp14:Merolinta#.0011\n"
    "13:Merolinta.00117:Merolinta.001.tmp13:Merolinta.0011\n"
    "KEEP 10:Poprzednie21:.nowa-2026-12-16_153415:2026-12-16_1534\n"
    "END c81a654f3605ff27\n";
const char* const kUndonePlan =
    "MEROLINTA-PLAN 1\nb\n2\n"
    "14:Merolinta#.00118:Merolinta#.001.tmp18:Merolinta#.001.old1\n"
    "13:Merolinta.00117:Merolinta.001.tmp17:Merolinta.001.old1\n"
    "END a5162fa0d260e227\n";

// An undo of a restore: the earlier files come back from the folder the restore kept
// them in, a file the restore made goes aside only, and the restore's files are kept in
// turn. Written since the released version, which does not read it.
const char* const kUndoPlan =
    "MEROLINTA-PLAN 3\nU\n3\n"
    "8:FERNO.DB8:FERNO.DB8:FERNO.DB1\n"
    "8:NOWY.DBF0:8:NOWY.DBF1\n"
    "9:STARY.DBF9:STARY.DBF9:STARY.DBF0\n"
    "KEEP 18:Przed odtworzeniem21:.nowa-2026-12-17_090015:2026-12-17_0900\n"
    "FROM 18:Przed odtworzeniem15:2026-12-16_1530\n"
    "END 281bd9e6dbef3bef\n";

Plan UndoPlan() {
  Plan plan;
  plan.kind = ReplaceKind::kUndo;
  plan.entries = {{{"FERNO.DB", "FERNO.DB", "FERNO.DB"}, true},
                  {{"NOWY.DBF", "", "NOWY.DBF"}, true},
                  {{"STARY.DBF", "STARY.DBF", "STARY.DBF"}, false}};
  plan.keep = KeepAside{"Przed odtworzeniem", ".nowa-2026-12-17_0900", "2026-12-17_0900"};
  plan.from = TakeFrom{"Przed odtworzeniem", "2026-12-16_1530"};
  return plan;
}

Plan RestorePlan() {
  Plan plan;
  plan.entries = {{{"PLIK1.DBF", "PLIK1.DBF.~odt", "PLIK1.DBF.~old"}, true},
                  {{"NOWY.DBF", "NOWY.DBF.~odt", "NOWY.DBF.~old"}, false}};
  return plan;
}

Plan KeepingPlan() {
  Plan plan;
  plan.kind = ReplaceKind::kBackup;
  plan.entries = {{{"Merolinta#.001", "Merolinta#.001.tmp", "Merolinta#.001"}, true},
                  {{"Merolinta.001", "Merolinta.001.tmp", "Merolinta.001"}, true}};
  plan.keep = KeepAside{"Poprzednie", ".nowa-2026-12-16_1534", "2026-12-16_1534"};
  return plan;
}

Plan UndonePlan() {
  Plan plan;
  plan.kind = ReplaceKind::kBackup;
  plan.undone = true;
  plan.entries = {{{"Merolinta#.001", "Merolinta#.001.tmp", "Merolinta#.001.old"}, true},
                  {{"Merolinta.001", "Merolinta.001.tmp", "Merolinta.001.old"}, true}};
  return plan;
}

void ExpectSamePlan(const Plan& got, const Plan& want) {
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.undone, want.undone);
  ASSERT_EQ(got.entries.size(), want.entries.size());
  for (std::size_t i = 0; i < got.entries.size(); ++i) {
    EXPECT_EQ(got.entries[i].names.name, want.entries[i].names.name);
    EXPECT_EQ(got.entries[i].names.temp, want.entries[i].names.temp);
    EXPECT_EQ(got.entries[i].names.aside, want.entries[i].names.aside);
    EXPECT_EQ(got.entries[i].had_file, want.entries[i].had_file);
  }
  ASSERT_EQ(got.keep.has_value(), want.keep.has_value());
  if (got.keep) {
    EXPECT_EQ(got.keep->parent, want.keep->parent);
    EXPECT_EQ(got.keep->assembling, want.keep->assembling);
    EXPECT_EQ(got.keep->kept, want.keep->kept);
  }
  ASSERT_EQ(got.from.has_value(), want.from.has_value());
  if (got.from) {
    EXPECT_EQ(got.from->parent, want.from->parent);
    EXPECT_EQ(got.from->name, want.from->name);
  }
}

struct Released {
  const char* label;
  std::string bytes;
  Plan plan;
};

std::vector<Released> ReleasedPlans() {
  return {{"a restore", kRestorePlan, RestorePlan()},
          {"a backup keeping the earlier set", kKeepingPlan, KeepingPlan()},
          {"a backup undone", kUndonePlan, UndonePlan()},
          {"the undo of a restore", kUndoPlan, UndoPlan()}};
}

TEST(PlanCodec, ReadsAndWritesThePlansOfTheReleasedVersion) {
  for (const Released& row : ReleasedPlans()) {
    SCOPED_TRACE(row.label);
    const auto read = DecodePlan(row.bytes);
    ASSERT_TRUE(read.has_value());
    ExpectSamePlan(*read, row.plan);
    EXPECT_EQ(EncodePlan(row.plan), row.bytes);
  }
}

// A plan that lost or changed any byte is never taken for a good one: it would move the
// user's files by names it does not hold.
TEST(PlanCodec, RefusesEveryCutAndEveryChangedByte) {
  for (const Released& row : ReleasedPlans()) {
    SCOPED_TRACE(row.label);
    const std::string& bytes = row.bytes;
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      EXPECT_FALSE(DecodePlan(bytes.substr(0, length))) << "cut to " << length;
    }
    EXPECT_FALSE(DecodePlan(bytes + "\n")) << "a byte after the end";
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      for (const int flip : {0x01, 0x20, 0x80, 0xff}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(static_cast<unsigned char>(changed[at]) ^ flip);
        EXPECT_FALSE(DecodePlan(changed)) << "byte " << at << " changed by " << flip;
      }
    }
  }
}

// A plan of the released versions names a new file for every entry, and no undo.
TEST(PlanCodec, OnlyAPlanThatTakesFromAFolderMayNameNoNewFile) {
  Plan plan = KeepingPlan();
  plan.entries[1].names.temp = "";
  EXPECT_FALSE(DecodePlan(EncodePlan(plan)));
  plan = RestorePlan();
  plan.kind = ReplaceKind::kUndo;
  EXPECT_FALSE(DecodePlan(EncodePlan(plan)));
  plan = UndoPlan();
  plan.keep.reset();
  const auto read = DecodePlan(EncodePlan(plan));
  ASSERT_TRUE(read.has_value());
  ExpectSamePlan(*read, plan);
}

// Whole and sealed, a plan still moves files only within its own folder.
TEST(PlanCodec, RefusesNamesThatAreNoBareNames) {
  const struct {
    const char* label;
    std::string name;
  } rows[] = {{"empty", ""},
              {"the folder itself", "."},
              {"the parent", ".."},
              {"a path", "../PLIK1.DBF"},
              {"a Windows path", "..\\PLIK1.DBF"},
              {"a drive", "C:PLIK1.DBF"},
              {"a NUL inside", std::string("PLIK1\0.DBF", 10)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    for (const int field : {0, 1, 2, 3}) {
      Plan plan = KeepingPlan();
      std::string* names[] = {&plan.entries[1].names.name, &plan.entries[1].names.temp,
                              &plan.entries[1].names.aside, &plan.keep->kept};
      *names[field] = row.name;
      EXPECT_FALSE(DecodePlan(EncodePlan(plan))) << "field " << field;
    }
    // Of an undo's, its new file may be empty, no other name.
    for (const int field : {0, 1, 2, 3, 4}) {
      Plan plan = UndoPlan();
      std::string* names[] = {&plan.entries[0].names.name, &plan.entries[0].names.aside,
                              &plan.entries[0].names.temp, &plan.from->parent, &plan.from->name};
      *names[field] = row.name;
      if (field == 2 && row.name.empty()) continue;
      EXPECT_FALSE(DecodePlan(EncodePlan(plan))) << "undo field " << field;
    }
  }
}

}  // namespace
}  // namespace mero
