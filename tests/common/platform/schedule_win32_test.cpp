/*
 * Runs InstallDailyRun against a fake scheduler that records each command line and plays back a
 * chosen answer. Each row sets up the fake, installs the same run and then compares both the
 * result and the recorded calls, whose order matters: create, query, and delete where the check
 * fails. A last case shows a run that is turned down before the first call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/platform/schedule.h"
#include "tests/support/fake_scheduler.h"

namespace mero {
namespace {

// The task is made through schtasks, then looked up there: only a task that holds its
// daily trigger and the program counts as scheduled; anything else is deleted again.
TEST(ScheduleWin32, TheTaskIsCheckedWithItsTriggerOnceMade) {
  const DailyRun run{
      14, 30, {"C:\\Merolinta\\Zabezpiecz.exe", "--folder", "D:\\Kopie\\", "--scheduled"}};
  // Only the beginning is compared, because the path of the XML file follows it.
  const std::string create = "schtasks.exe /Create /TN Merolinta - archiwizacja danych /XML ";
  const struct {
    const char* name;
    std::function<void(test::FakeScheduler&)> script;
    bool active;
    std::string unverified;
    bool deleted;
  } rows[] = {
      {"the task is there with its trigger", nullptr, true, "", false},
      {"the task cannot be found", [](test::FakeScheduler& s) { s.echo_task = false; }, false,
       "Harmonogram zadań nie pokazuje zadania \"Merolinta - archiwizacja danych\".", true},
      {"the task has no trigger",
       [](test::FakeScheduler& s) {
         s.echo_task = false;
         // The right program is shown here, so the missing trigger is the only thing left to
         // report.
         s.task_shown =
             "<Task><Actions><Exec><Command>C:\\Merolinta\\Zabezpiecz.exe</Command>"
             "</Exec></Actions></Task>";
       },
       false, "Zadanie \"Merolinta - archiwizacja danych\" nie ma codziennego wyzwalacza o 14:30.",
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new fake for each row, so that its calls count from zero.
    test::FakeScheduler scheduler;
    if (row.script) row.script(scheduler);
    const ScheduleResult made = InstallDailyRun(run, "", FileSystem::Default(), scheduler.Runner());
    // Saved stays true even where the task is deleted again; active and unverified tell how the
    // check went.
    EXPECT_TRUE(made.saved);
    EXPECT_EQ(made.active, row.active);
    EXPECT_EQ(made.unverified, row.unverified);
    ASSERT_GE(scheduler.calls.size(), 2u);
    EXPECT_EQ(scheduler.calls[0].rfind(create, 0), 0u) << scheduler.calls[0];
    EXPECT_EQ(scheduler.calls[1], "schtasks.exe /Query /TN Merolinta - archiwizacja danych /XML");
    EXPECT_EQ(scheduler.calls.size(), row.deleted ? 3u : 2u);
    if (row.deleted) {
      EXPECT_EQ(scheduler.calls[2], "schtasks.exe /Delete /TN Merolinta - archiwizacja danych /F");
    }
  }
  // A '%' would be taken for a variable: refused before anything is asked.
  test::FakeScheduler scheduler;
  const ScheduleResult refused =
      InstallDailyRun({1, 2, {"C:\\Merolinta\\Zabezpiecz.exe", "--folder", "D:\\100%\\"}}, "",
                      FileSystem::Default(), scheduler.Runner());
  EXPECT_FALSE(refused.saved);
  EXPECT_FALSE(refused.refusal.empty());
  EXPECT_TRUE(scheduler.calls.empty());
}

}  // namespace
}  // namespace mero
