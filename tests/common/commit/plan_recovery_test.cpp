/*
 * Sets up by hand the folder of an interrupted file replacement in several states, puts a fixed
 * plan beside the files and runs RecoverReplacement once. Whether it completes, rolls back or
 * reports nothing follows from which final names, .~odt files and .~old files exist, as the plan
 * holds no record of steps done. The result, the message and the folder's contents are then
 * compared.
 */
#include "common/commit/plan_recovery.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/commit/plan_file.h"
#include "tests/support/fake_ui.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FakeUi;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

// A restore's plan as the released version writes it: PLIK1.DBF replaced, NOWY.DBF added.
const char* const kReleasedPlan =
    "MEROLINTA-PLAN 1\nR\n2\n"
    "9:PLIK1.DBF14:PLIK1.DBF.~odt14:PLIK1.DBF.~old1\n"
    "8:NOWY.DBF13:NOWY.DBF.~odt13:NOWY.DBF.~old0\n"
    "END e5386a5af6b0d885\n";

// The released version's plan, found by the next run wherever its run was cut short.
TEST(PlanRecovery, SettlesThePlansOfTheReleasedVersion) {
  // NOWY.DBF is absent here because the plan's last digit for it is 0, no earlier file; a
  // roll-back must not leave it behind.
  const Files before = {{"PLIK1.DBF", "stary 1"}};
  const Files after = {{"PLIK1.DBF", "nowy 1"}, {"NOWY.DBF", "nowy 2"}};
  const struct {
    const char* label;
    Files left;  // besides the plan
    Recovery recovery;
    const char* told;  // before the folder; "" for nothing
    Files settled;
  } rows[] = {
      {.label = "cut before the first rename",
       .left = {{"PLIK1.DBF", "stary 1"},
                {"PLIK1.DBF.~odt", "nowy 1"},
                {"NOWY.DBF.~odt", "nowy 2"}},
       .recovery = Recovery::kNone,
       .told = "",
       .settled = before},
      {.label = "the earlier file set aside",
       .left = {{"PLIK1.DBF.~old", "stary 1"},
                {"PLIK1.DBF.~odt", "nowy 1"},
                {"NOWY.DBF.~odt", "nowy 2"}},
       .recovery = Recovery::kCompleted,
       .told = "message: Dokończono przerwane odtwarzanie danych w folderze: ",
       .settled = after},
      {.label = "one new file in place",
       .left = {{"PLIK1.DBF.~old", "stary 1"},
                {"PLIK1.DBF.~odt", "nowy 1"},
                {"NOWY.DBF", "nowy 2"}},
       .recovery = Recovery::kCompleted,
       .told = "message: Dokończono przerwane odtwarzanie danych w folderze: ",
       .settled = after},
      {.label = "a new file lost",
       .left = {{"PLIK1.DBF.~old", "stary 1"}, {"NOWY.DBF.~odt", "nowy 2"}},
       .recovery = Recovery::kRolledBack,
       .told = "message: Przywrócono dane sprzed przerwanego odtwarzania w folderze: ",
       .settled = before},
  };
  // Completing needs each new file under its own name or its .~odt name. In the last row PLIK1.DBF
  // has neither, so its .~old file goes back and the unused NOWY.DBF.~odt is removed.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir dir;
    for (const auto& [name, bytes] : row.left) WriteFile(dir.path() + name, bytes);
    WriteFile(dir.path() + kJournalName, kReleasedPlan);
    FakeUi ui;
    EXPECT_EQ(RecoverReplacement(dir.path(), ui, FileSystem::Default()), row.recovery);
    if (*row.told == '\0') {
      EXPECT_TRUE(ui.Boxes().empty());
    } else {
      EXPECT_EQ(ui.Boxes(), std::vector<std::string>{row.told + dir.path()});
    }
    // The snapshot would also show the journal or a working file left behind, so the comparison
    // covers the clean-up too.
    EXPECT_EQ(Snapshot(dir.path()), row.settled);
  }
}

}  // namespace
}  // namespace mero
