/*
 * Takes the schedule dialog through three openings from the backup window and asks the scheduler
 * after the first two what is left. The dialog is modal, so a ModalDriver stands ready before the
 * first click and plays the next entry of a list of steps whenever the dialog appears. What the
 * dialog shows is noted before each step acts, and the notes are compared together at the end. The
 * order counts: the first step sets the run, the second removes it, the third finds it gone.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "common/gui/radio_group.h"
#include "common/platform/schedule.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/fake_scheduler.h"

namespace mero::test {
namespace {

using ScheduleDialogTest = WindowTest;

// "Harmonogram…" opens the dialog over the window: set up from it, the daily backup is
// what the scheduler runs; opened again, it shows it; and removes it.
TEST_F(ScheduleDialogTest, SetShownAndRemovedThroughTheDialog) {
  FakeScheduler scheduler;
  const std::string units = tmp.Sub("scheduler");
  const std::string dest = tmp.Sub("kopia");
  WindowEnv env = EnvOf("Zabezpiecz", FileSystem::Default());
  // The checks below look into the same folder with the same runner, so they find what the dialog
  // set up.
  env.scheduler = {units, env.program_file, scheduler.Runner()};
  TBackupFrm w(env, dialogs);
  w.show();
  Named<RadioGroup>(w, "DiskDest")->SetItemIndex(1);
  Named<QLineEdit>(w, "EdLok")->setText(QString::fromStdString(dest));
  auto* button = Named<QPushButton>(w, "ScheduleBtn");
  EXPECT_EQ(button->text(), "Harmonogram…");
  EXPECT_EQ(button->geometry(), QRect(288, 157, 129, 25));

  // What each opening showed, and what the user then does there.
  std::vector<std::string> current;
  std::vector<std::string> folders;
  std::vector<bool> removable;
  std::vector<std::function<void(QDialog&)>> steps = {
      [](QDialog& box) {
        // Typed without a leading zero: it must be read as hour 7, minute 30, and be shown later
        // as 07:30.
        Named<QLineEdit>(box, "TimeEdit")->setText("7:30");
        Named<QLineEdit>(box, "KeepYearlyEdit")->setText("2");
        Named<QPushButton>(box, "SetBtn")->click();
      },
      [](QDialog& box) { Named<QPushButton>(box, "RemoveBtn")->click(); },
      [](QDialog& box) { Named<QPushButton>(box, "CloseBtn")->click(); },
  };
  std::size_t step = 0;
  ModalDriver driver([&](QWidget* widget) {
    auto* box = qobject_cast<QDialog*>(widget);
    // An ASSERT here leaves only the callback, not the test; the checks of step after each click
    // notice that.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), "ScheduleDialog");
    EXPECT_EQ(box->windowTitle(), "Harmonogram archiwizacji");
    EXPECT_EQ(box->size(), QSize(440, 287));
    EXPECT_EQ(Named<QLabel>(*box, "TimeLbl")->buddy(), Named<QLineEdit>(*box, "TimeEdit"));
    current.push_back(Named<QLabel>(*box, "CurrentLbl")->text().toStdString());
    folders.push_back(Named<QLabel>(*box, "FolderLbl")->text().toStdString());
    removable.push_back(Named<QPushButton>(*box, "RemoveBtn")->isEnabled());
    // Keeps a further call from reading past the last step.
    ASSERT_LT(step, steps.size());
    steps[step++](*box);
  });

  button->click();
  // Still 1, so the dialog closed itself after SetBtn; left open, it would have met the next step.
  ASSERT_EQ(step, 1u);
  const auto set = FindDailyRun(units, FileSystem::Default(), scheduler.Runner());
  ASSERT_TRUE(set);
  EXPECT_EQ(set->hour, 7);
  EXPECT_EQ(set->minute, 30);
  // Only the yearly 2 was typed; 8, 7, 4 and 12 are what the dialog offered.
  EXPECT_EQ(set->command, (std::vector<std::string>{
                              env.program_file, "--program-dir", program_dir, "--folder", dest,
                              "--keep-last", "8", "--keep-daily", "7", "--keep-weekly", "4",
                              "--keep-monthly", "12", "--keep-yearly", "2", "--scheduled"}));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, BoxKind::kPlain);
  EXPECT_NE(Named<QLabel>(w, "NoteLbl")
                ->text()
                .toStdString()
                .find("Codzienna archiwizacja o 07:30 do foldera " + dest + "."),
            std::string::npos);

  button->click();
  ASSERT_EQ(step, 2u);
  EXPECT_FALSE(FindDailyRun(units, FileSystem::Default(), scheduler.Runner()));
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].text.rfind("Usunięto zaplanowaną archiwizację", 0), 0u);

  button->click();
  ASSERT_EQ(step, 3u);
  // Closing with CloseBtn adds no message to the two already shown.
  EXPECT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(current, (std::vector<std::string>{
                         "Nie ma teraz zaplanowanej archiwizacji.",
                         "Zaplanowana jest codzienna archiwizacja o 07:30 do foldera " + dest +
                             "; zachowuje starsze kopie: ostatnie 8, dzienne 7, tygodniowe 4, "
                             "miesięczne 12, roczne 2; bez drugiej kopii.",
                         "Nie ma teraz zaplanowanej archiwizacji."}));
  EXPECT_EQ(folders, (std::vector<std::string>(3, dest)));
  EXPECT_EQ(removable, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace mero::test
