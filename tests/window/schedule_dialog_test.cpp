#include "common/window/schedule_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/window/backup_window.h"
#include "common/platform/schedule.h"
#include "common/run/history.h"
#include "common/ui/messages.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_scheduler.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"
#include "tests/window/fake_view.h"

namespace mero::test {
namespace {

// "Harmonogram…" of the backup window over a fake face and the fake scheduler: a program
// folder of its own, a backup folder and a second one, and the scheduler's files (on
// Linux) in a folder of their own.
class ScheduleDialogTest : public ::testing::Test {
 protected:
  ScheduleDialogTest() : drives(tmp.Sub("drives")) {}

  std::unique_ptr<BackupWindow> Open(const std::string& folder) {
    WindowEnv env{program_dir,
                  program_file,
                  {tmp.Sub("config") + "MeroBackRes.Ini", ""},
                  Env{FileSystem::Default(), drives, TestMachine(), FileHolders::Nobody()},
                  {kDefaultBackupDirBackup, kDefaultBackupDirRestore}};
    env.scheduler = {scheduler_dir, program_file, scheduler.Runner()};
    auto w = std::make_unique<BackupWindow>(env, view);
    w->Activated();
    view.SetChoice(1);
    w->ChoiceChanged();
    view.SetText(Control::kEdit, folder);
    return w;
  }
  // What the scheduler holds now, read back as the window reads it.
  std::optional<DailyRun> Scheduled() {
    return FindDailyRun(scheduler_dir, FileSystem::Default(), scheduler.Runner());
  }

  TempDir tmp;
  FakeDrives drives;
  FakeScheduler scheduler;
  FakeView view;
  std::string program_dir = tmp.Sub("program");
  std::string program_file = program_dir + "Zabezpiecz.exe";
  std::string scheduler_dir = tmp.Sub("scheduler");
  std::string dest = tmp.Sub("kopia");
  std::string second = tmp.Sub("druga");
};

// Set up from the dialog, the daily backup is what the scheduler runs, the dialog and the
// note show it, and it can be removed again.
TEST_F(ScheduleDialogTest, TheDailyBackupIsSetUpShownAndRemoved) {
  auto w = Open(dest);
  EXPECT_EQ(view.Text(Control::kNote), "");
  // The note follows before the box tells what was done.
  std::vector<std::string> notes_at_boxes;
  view.on_box = [&](const FakeView::Box&) { notes_at_boxes.push_back(view.Text(Control::kNote)); };
  view.schedule_steps.push_back({ScheduleAction::kSet, [&](ScheduleEntries& e) {
                                   e.time = "6:45";
                                   e.keep_daily = "5";
                                   e.keep_monthly = "";
                                   e.copy_to = second;
                                 }});
  w->ScheduleClicked();
  ASSERT_EQ(view.schedule_dialogs.size(), 1u);
  const ScheduleDialog& first = view.schedule_dialogs[0];
  EXPECT_EQ(first.current, "Nie ma teraz zaplanowanej archiwizacji.");
  EXPECT_EQ(first.folder, dest);
  EXPECT_FALSE(first.can_remove);
  // The rules a backup keeps when the settings name none.
  EXPECT_EQ(first.entries, (ScheduleEntries{.time = "18:00",
                                            .keep_last = "8",
                                            .keep_daily = "7",
                                            .keep_weekly = "4",
                                            .keep_monthly = "12",
                                            .keep_yearly = "",
                                            .copy_to = ""}));
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].kind, BoxKind::kPlain);
  EXPECT_NE(view.boxes[0].text.find("codzienną archiwizację o 6:45 do foldera " + dest),
            std::string::npos)
      << view.boxes[0].text;
  const auto scheduled = Scheduled();
  ASSERT_TRUE(scheduled);
  EXPECT_EQ(scheduled->hour, 6);
  EXPECT_EQ(scheduled->minute, 45);
  EXPECT_EQ(scheduled->command,
            (std::vector<std::string>{program_file, "--program-dir", program_dir, "--folder", dest,
                                      "--copy-to", second, "--keep-last", "8", "--keep-daily", "5",
                                      "--keep-weekly", "4", "--scheduled"}));
  EXPECT_NE(
      view.Text(Control::kNote).find("Codzienna archiwizacja o 06:45 do foldera " + dest + "."),
      std::string::npos)
      << view.Text(Control::kNote);

  // Opened again, it shows what is set up and offers its entries; then removes it.
  view.schedule_steps.push_back({ScheduleAction::kRemove});
  w->ScheduleClicked();
  ASSERT_EQ(view.schedule_dialogs.size(), 2u);
  const ScheduleDialog& second_look = view.schedule_dialogs[1];
  EXPECT_EQ(second_look.current,
            "Zaplanowana jest codzienna archiwizacja o 06:45 do foldera " + dest +
                "; zachowuje starsze kopie: ostatnie 8, dzienne 5, tygodniowe 4; druga kopia: " +
                second + ".");
  EXPECT_TRUE(second_look.can_remove);
  EXPECT_EQ(second_look.entries, (ScheduleEntries{.time = "06:45",
                                                  .keep_last = "8",
                                                  .keep_daily = "5",
                                                  .keep_weekly = "4",
                                                  .keep_monthly = "",
                                                  .keep_yearly = "",
                                                  .copy_to = second}));
  ASSERT_EQ(view.boxes.size(), 2u);
  EXPECT_EQ(view.boxes[1].kind, BoxKind::kPlain);
  EXPECT_EQ(view.boxes[1].text.rfind("Usunięto zaplanowaną archiwizację (", 0), 0u)
      << view.boxes[1].text;
  EXPECT_FALSE(Scheduled());
  EXPECT_EQ(view.Text(Control::kNote), "");
  ASSERT_EQ(notes_at_boxes.size(), 2u);
  EXPECT_NE(notes_at_boxes[0].find("Codzienna archiwizacja o 06:45"), std::string::npos);
  EXPECT_EQ(notes_at_boxes[1], "");

  // Closed without a change: nothing is said.
  w->ScheduleClicked();
  ASSERT_EQ(view.schedule_dialogs.size(), 3u);
  EXPECT_EQ(view.schedule_dialogs[2].current, "Nie ma teraz zaplanowanej archiwizacji.");
  EXPECT_FALSE(view.schedule_dialogs[2].can_remove);
  EXPECT_EQ(view.boxes.size(), 2u);
}

// What cannot be scheduled is said in an error box, and the dialog comes back with what
// the user typed; nothing is scheduled.
TEST_F(ScheduleDialogTest, AnEntryOrAFolderTheSchedulerCannotTakeIsSaidAndNothingIsSet) {
  const std::string missing = tmp.path() + "brak";
  const struct {
    const char* name;
    std::string folder;
    std::function<void(ScheduleEntries&)> edit;
    std::function<void(FakeScheduler&)> script;
    std::string said;  // how the error box begins
  } rows[] = {
      {"no time", dest, [](ScheduleEntries& e) { e.time = "25:00"; }, nullptr,
       "Niepoprawna godzina: \"25:00\". Podaj godzinę i minuty, np. 18:00."},
      {"a rule that is no count", dest, [](ScheduleEntries& e) { e.keep_daily = "dużo"; }, nullptr,
       "Liczba kopii dziennych musi być liczbą całkowitą od 0 do 999, a nie \"dużo\"."},
      {"no folder", "", nullptr, nullptr, "Folder docelowy musi być podany."},
      {"a folder that is not there", missing, nullptr, nullptr, "Nie ma foldera kopii: " + missing},
      {"the program folder itself", program_dir, nullptr, nullptr,
       backup_msg::kIntoProgramFolder + program_dir + backup_msg::kIntoProgramFolderNext},
      {"a second folder that is not there", dest, [&](ScheduleEntries& e) { e.copy_to = missing; },
       nullptr, "Nie ma foldera drugiej kopii: " + missing},
      {"the scheduler did not take it", dest, nullptr,
       [](FakeScheduler& s) {
         s.failing = {"enable"};
         s.echo_task = false;
       },
       "Nie włączono harmonogramu: codzienną archiwizację o 18:00 do foldera " + dest +
           " nie będzie się uruchamiać."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    scheduler = FakeScheduler();
    if (row.script) row.script(scheduler);
    view = FakeView();
    auto w = Open(row.folder);
    view.schedule_steps.push_back({ScheduleAction::kSet, row.edit});
    w->ScheduleClicked();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, BoxKind::kError);
    EXPECT_EQ(view.boxes[0].caption, "Zabezpiecz");
    EXPECT_EQ(view.boxes[0].text.substr(0, row.said.size()), row.said) << view.boxes[0].text;
    ASSERT_EQ(view.schedule_dialogs.size(), 2u);
    ScheduleEntries typed = view.schedule_dialogs[0].entries;
    if (row.edit) row.edit(typed);
    EXPECT_EQ(view.schedule_dialogs[1].entries, typed);
    EXPECT_FALSE(view.schedule_dialogs[1].can_remove);
    EXPECT_FALSE(Scheduled());
  }
}

// What the dialog says is set up: what the scheduled command does, and where it leaves
// the rules or the second copy to the settings, what they say; a command that is no
// backup into a folder still shows its time.
TEST(ScheduleDescription, WhatTheScheduledCommandDoesIsSaid) {
  const auto run = [](std::vector<std::string> options) {
    std::vector<std::string> command = {"/p/Zabezpiecz", "--program-dir", "/p/", "--folder", "/k/"};
    command.insert(command.end(), options.begin(), options.end());
    return DailyRun{7, 5, command};
  };
  const std::string head = "Zaplanowana jest codzienna archiwizacja o 07:05 do foldera /k/;";
  const struct {
    const char* name;
    DailyRun run;
    std::string second_copy;  // the settings'
    std::string said;
  } rows[] = {
      {"rules and a second copy of its own",
       run({"--copy-to", "/d/", "--keep-last", "3", "--scheduled"}), "/u/",
       head + " zachowuje starsze kopie: ostatnie 3; druga kopia: /d/."},
      {"only the newest set, the settings' second copy", run({"--keep", "0", "--scheduled"}), "/u/",
       head + " bez starszych kopii; druga kopia (z ustawień): /u/."},
      {"the settings' rules, no second copy", run({"--scheduled"}), "",
       head + " starsze kopie: jak w ustawieniach; bez drugiej kopii."},
      {"no command read back", DailyRun{7, 5, {}}, "",
       "Zaplanowana jest codzienna archiwizacja o 07:05 (harmonogram nie pokazuje, dokąd)."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DescribeSchedule(row.run, row.second_copy), row.said);
  }
  EXPECT_EQ(DescribeSchedule(std::nullopt, "/u/"), "Nie ma teraz zaplanowanej archiwizacji.");
  EXPECT_EQ(ScheduleNote(run({"--scheduled"})), "Codzienna archiwizacja o 07:05 do foldera /k/.");
  EXPECT_EQ(ScheduleNote(DailyRun{7, 5, {}}), "Codzienna archiwizacja o 07:05.");
  EXPECT_EQ(ScheduleNote(std::nullopt), "");
}

// With a daily backup set up the note names it below the last backup, and tells the
// state of the copies only when backups are overdue, which the lines above do not say.
TEST(ScheduleWindowNote, TheNoteNamesTheDailyBackupAndWarnsWhenBackupsAreOverdue) {
  const DailyRun daily{
      6, 45, {"/p/Zabezpiecz", "--program-dir", "/p/", "--folder", "/k/", "--scheduled"}};
  const HistoryEntry good{.time = "2026-12-18 14:30:05",
                          .program = "Zabezpiecz",
                          .mode = "folder",
                          .front = kFrontWindow,
                          .place = "/k/",
                          .result = HistoryResult::kSuccess};
  const std::string last = "Ostatnia archiwizacja: 2026-12-18 14:30, zakończona pomyślnie";
  const std::string named = "Codzienna archiwizacja o 06:45 do foldera /k/.";
  const struct {
    const char* name;
    std::vector<HistoryEntry> history;
    std::optional<DailyRun> schedule;
    const char* now;
    std::string note;
  } rows[] = {
      {"none set up", {good}, std::nullopt, "2026-12-21 14:30:05", last},
      {"no backup yet", {}, daily, "2026-12-18 15:00:00", named},
      {"the last backup is recent", {good}, daily, "2026-12-19 06:00:00", last + "\n" + named},
      {"backups are overdue",
       {good},
       daily,
       "2026-12-21 14:30:05",
       last + "\n" + named +
           "\nStan kopii: ostatnia udana archiwizacja 2026-12-18 14:30:05 (do: /k/). UWAGA: "
           "archiwizacje są zaległe - zaplanowana codziennie o 6:45, a od ostatniej udanej "
           "minęło 3 dni."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(BackupWindowNote(row.history, row.schedule, row.now), row.note);
  }
}

}  // namespace
}  // namespace mero::test
