/*
 * Drives the backup window through its widgets and checks both what the user sees and what a run
 * leaves on disk. The tests share the fixture's state: the program folder, settings file, drives,
 * default folders and recorded dialogs. They set that state before opening a window, find controls
 * by object name, and, where a run is wanted, click StartBtn and compare the recorded boxes with
 * the expected ones. Tests that loop over several runs clear the recorded boxes before each one,
 * since the fixture outlives the windows.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cerrno>
#include <cstdlib>

#include "common/gui/radio_group.h"
#include "common/run/history.h"
#include "scripts/sample_set.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace mero::test {
namespace {

using BackupWindowTest = WindowTest;

// The expected values hold for the fixture as it starts: no settings file, and A as the one
// removable drive, which is why the window opens on the diskette item.
TEST_F(BackupWindowTest, FirstShowsInDisketteModeWithItsTexts) {
  auto w = OpenBackup();
  EXPECT_EQ(w->windowTitle(), "Archiwizacja danych - Merolinta");
  EXPECT_EQ(w->AppTitle(), "Zabezpiecz");
  EXPECT_EQ(Named<RadioGroup>(*w, "DiskDest")->title(), "Archiwizacja");
  EXPECT_EQ(Named<RadioGroup>(*w, "DiskDest")->Item(0)->text(), "na &dyskietki");
  EXPECT_EQ(Named<RadioGroup>(*w, "DiskDest")->Item(1)->text(), "do &wybranego foldera");
  EXPECT_EQ(Named<RadioGroup>(*w, "DiskDest")->ItemIndex(), 0);
  EXPECT_EQ(Named<QPushButton>(*w, "StartBtn")->text(), "&Start");
  EXPECT_EQ(Named<QPushButton>(*w, "ExitBtn")->text(), "Za&kończ");
  EXPECT_EQ(Named<QPushButton>(*w, "Button1")->text(), "O programie ...");
  EXPECT_EQ(Named<QLabel>(*w, "LokLbl")->text(), "&Folder docelowy");
  // The ampersand in the label is a shortcut that moves the focus to the label's buddy, so without
  // this link Alt+F would not reach the folder edit.
  EXPECT_EQ(Named<QLabel>(*w, "LokLbl")->buddy(), Named<QLineEdit>(*w, "EdLok"));
  EXPECT_EQ(Named<QLabel>(*w, "StatusBar")->text().toStdString(),
            "Folder źródłowy: " + program_dir);
  // No settings file yet: the backup's own default.
  EXPECT_EQ(Named<QLineEdit>(*w, "EdLok")->text(), "C:\\Merolinta\\");
  EXPECT_EQ(w->BackupDir(), "C:\\Merolinta\\");

  // isHidden() tells whether the widget itself was hidden, not whether it is on the screen, so a
  // window that is not showing could not make these pass. The folder controls stay hidden while
  // diskettes are chosen.
  EXPECT_TRUE(Named<QLabel>(*w, "LokLbl")->isHidden());
  EXPECT_TRUE(Named<QLineEdit>(*w, "EdLok")->isHidden());
  EXPECT_TRUE(Named<QProgressBar>(*w, "ProgressBar")->isHidden());
  // Drive A alone: listed, chosen, and not shown.
  ASSERT_EQ(Named<QComboBox>(*w, "DiskBox")->count(), 1);
  EXPECT_EQ(Named<QComboBox>(*w, "DiskBox")->currentText(), "A");
  EXPECT_TRUE(Named<QComboBox>(*w, "DiskBox")->isHidden());
  // The window's own focus widget is asked for, which does not need the window to be the active
  // one.
  EXPECT_EQ(w->focusWidget(), Named<QPushButton>(*w, "StartBtn"));

  EXPECT_EQ(w->size(), QSize(429, 289));
  // Equal limits fix the size, so the user cannot resize the window.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(w->pos(), QPoint(152, 207));
  // The mask is zero only when both buttons are absent.
  EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(dialogs.shown.empty());
}

// Rectangles are relative to each control's parent. DiskBox covers x 176 to 254 and y 20 to 41,
// which lies inside DiskDest (6 to 265, 6 to 73), so the two overlap and the stacking order
// matters. Qt paints later siblings over earlier ones, hence the comparison of their places among
// the parent's children.
TEST_F(BackupWindowTest, ControlsSitWhereTheFormPutsThem) {
  auto w = OpenBackup();
  const struct {
    QWidget* control;
    QRect rect;
  } rows[] = {{Named<RadioGroup>(*w, "DiskDest"), {6, 6, 259, 67}},
              {Named<QComboBox>(*w, "DiskBox"), {176, 20, 78, 21}},
              {Named<QLineEdit>(*w, "EdLok"), {6, 95, 256, 21}},
              {Named<QProgressBar>(*w, "ProgressBar"), {7, 128, 257, 16}},
              {Named<QPushButton>(*w, "StartBtn"), {288, 12, 129, 25}},
              {Named<QPushButton>(*w, "ExitBtn"), {288, 48, 129, 25}},
              {Named<QPushButton>(*w, "Button1"), {288, 85, 129, 25}},
              {Named<QLabel>(*w, "StatusBar"), {0, 270, 429, 19}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.control->objectName().toStdString());
    EXPECT_EQ(row.control->geometry(), row.rect);
  }
  // Only the label's position is held; its size is left open.
  EXPECT_EQ(Named<QLabel>(*w, "LokLbl")->pos(), QPoint(8, 80));
  // The drive list lies over the group, beside its first item.
  EXPECT_GT(Named<QComboBox>(*w, "DiskBox")
                ->parentWidget()
                ->children()
                .indexOf(Named<QComboBox>(*w, "DiskBox")),
            Named<QComboBox>(*w, "DiskBox")
                ->parentWidget()
                ->children()
                .indexOf(Named<RadioGroup>(*w, "DiskDest")));
}

TEST_F(BackupWindowTest, TabGoesStartGroupFolderExitAbout) {
  auto w = OpenBackup();
  // The folder edit is hidden in diskette mode and Tab skips hidden widgets, so the folder must be
  // chosen before the walk.
  Named<RadioGroup>(*w, "DiskDest")->SetItemIndex(1);
  // Eight steps give nine names, as the starting button is listed too; ending on StartBtn again
  // shows that the order closes into a ring of eight controls.
  EXPECT_EQ(TabWalk(*w, Named<QPushButton>(*w, "StartBtn"), 8),
            (std::vector<std::string>{"StartBtn", "DiskDest", "EdLok", "LokBtn", "ExitBtn",
                                      "Button1", "HistoryBtn", "ScheduleBtn", "StartBtn"}));
}

TEST_F(BackupWindowTest, FolderGetsOneSeparatorAndTheEditKeepsWhatWasTyped) {
  const std::string dest = tmp.Sub("kopia");
  // Sub() returns the path with its separator at the end, so dropping one character gives the same
  // folder as a user might type it without one.
  const std::string bare = dest.substr(0, dest.size() - 1);
  for (const std::string& typed : {bare, dest}) {
    SCOPED_TRACE(typed);
    dialogs.shown.clear();
    auto w = OpenBackup();
    Named<RadioGroup>(*w, "DiskDest")->SetItemIndex(1);
    Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(typed));
    Named<QPushButton>(*w, "StartBtn")->click();
    EXPECT_EQ(w->BackupDir(), dest);
    EXPECT_EQ(Named<QLineEdit>(*w, "EdLok")->text().toStdString(), typed);
    // The program folder is empty, so the packing refuses; the folder is kept all the same.
    EXPECT_EQ(dialogs.Lines(),
              (std::vector<std::string>{"Zabezpiecz | Brak pliku: " + program_dir +
                                        "Merolinta.exe - w tym folderze nie ma żadnego z 63 plików "
                                        "programu Merolinta. Czy to na pewno folder programu?"}));
    // The saved form has the separator whichever way the folder was typed.
    EXPECT_EQ(SavedBackupDir(), dest);
  }
}

// How a Start ends, what it shows, and what it leaves behind.
struct Ending {
  const char* name;
  bool sample;        // the program folder holds the backup set
  int mode;           // 0 diskettes, 1 folder
  const char* typed;  // the folder edit; "@dest" is the destination folder
  // Plants failures in the file system before the window opens; null for a run without any.
  std::function<void(FaultyFileSystem&)> faults;
  std::vector<std::string> boxes;    // "@prog" and "@dest" stand for the folders
  // An error raised out of the run is shown after the buttons are enabled again ("on/on"); boxes
  // from within the run find them disabled ("off/off").
  std::vector<std::string> buttons;  // Start/exit at each box
  // False means that no settings file exists at all. A refused packing still saves the folder,
  // while a read error raised out of the run does not.
  bool saved;                        // the settings file holds the destination
  bool bar_shown_after;
  // Left empty, it matches any text, so rows without it do not check the status.
  std::string status = "";  // how the status bar starts once the run has ended
};

TEST_F(BackupWindowTest, ButtonsComeBackAfterEveryEndingAndTheFolderIsSavedOnlyPastItsChecks) {
  const std::vector<Ending> rows = {
      {"success",
       true,
       1,
       "@dest",
       nullptr,
       {"Zabezpiecz | Archiwizacja danych zakończyła się pomyślnie"},
       {"off/off"},
       true,
       false,
       "Kopia zapisana w folderze @dest: 63 pliki, "},
      {"packing refuses",
       false,
       1,
       "@dest",
       nullptr,
       {"Zabezpiecz | Brak pliku: @progMerolinta.exe - w tym folderze nie ma żadnego z 63 plików "
        "programu Merolinta. Czy to na pewno folder programu?"},
       {"off/off"},
       true,
       false},
      {"empty folder field",
       true,
       1,
       "",
       nullptr,
       {"Zabezpiecz | Folder docelowy musi być podany."},
       {"off/off"},
       false,
       false},
      {"folder missing",
       true,
       1,
       "@destbrak",
       nullptr,
       {"Zabezpiecz | Podana ścieżka nie istnieje. Nie ma foldera: @destbrak. Sprawdź nazwę lub "
        "wybierz inny folder."},
       {"off/off"},
       false,
       false},
      {"read error in the first file: the bar shows from the start of the packing",
       true,
       1,
       "@dest",
       // The history is read too, before the packing.
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Merolinta.exe"); },
       {"Zabezpiecz | Błąd wejścia/wyjścia (błąd urządzenia): @progMerolinta.exe"},
       {"on/on"},
       false,
       true},
      {"read error in a later file, once the bar shows",
       true,
       1,
       "@dest",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Ferno.db"); },
       {"Zabezpiecz | Błąd wejścia/wyjścia (błąd urządzenia): @progFerno.db"},
       {"on/on"},
       false,
       true,
       "Błąd wejścia/wyjścia (błąd urządzenia): @progFerno.db"},
      {"diskettes, drive never ready",
       true,
       0,
       "",
       nullptr,
       {"Zabezpiecz | Włóż dyskietkę do stacji dysków A:",
        "Potwierdzenie | Brak gotowości stacji: A - powtórzyć?"},
       {"off/off", "off/off"},
       false,
       false,
       "Brak gotowości stacji: A\nArchiwizacja przerwana. Folder programu pozostał bez zmian"},
  };
  for (const Ending& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row has folders of its own, so files from an earlier backup cannot affect a later one.
    // "@destbrak" then expands to a subfolder "brak" that was not made.
    TempDir run;
    program_dir = run.Sub("program");
    const std::string dest = run.Sub("kopia");
    if (row.sample) WriteSampleProgramDir(program_dir);
    // With an error code, removing a file that is not there does not throw, as happens when no
    // earlier row saved anything.
    std::error_code ec;
    std::filesystem::remove(settings_file, ec);
    // Read when the window opens, it would take the first failed read.
    std::filesystem::remove(HistoryBeside({settings_file, ""}).shared, ec);
    dialogs.shown.clear();
    buttons_at_boxes.clear();
    // Declared before the window, so it is destroyed after the window that works through it.
    FaultyFileSystem fs;
    if (row.faults) row.faults(fs);

    auto w = OpenBackup(fs);
    // Must come before the click, or the button states at the boxes would be missed.
    WatchButtons(*w, Named<QPushButton>(*w, "ExitBtn"));
    Named<RadioGroup>(*w, "DiskDest")->SetItemIndex(row.mode);
    Named<QLineEdit>(*w, "EdLok")
        ->setText(QString::fromStdString(Expand(row.typed, program_dir, dest)));
    Named<QPushButton>(*w, "StartBtn")->click();

    std::vector<std::string> expected;
    for (const auto& b : row.boxes) expected.push_back(Expand(b, program_dir, dest));
    EXPECT_EQ(WithoutOutcome(dialogs.Lines()), expected);
    EXPECT_EQ(buttons_at_boxes, row.buttons);
    EXPECT_TRUE(Named<QPushButton>(*w, "StartBtn")->isEnabled());
    EXPECT_TRUE(Named<QPushButton>(*w, "ExitBtn")->isEnabled());
    EXPECT_EQ(!Named<QProgressBar>(*w, "ProgressBar")->isHidden(), row.bar_shown_after);
    // The outcome in the note; an error raised out of the run in the status bar.
    const std::string status =
        (Named<QLabel>(*w, "NoteLbl")->text().isEmpty() ? Named<QLabel>(*w, "StatusBar")
                                                        : Named<QLabel>(*w, "NoteLbl"))
            ->text()
            .toStdString();
    // rfind from position 0 is a test for a prefix: the success row fixes the text up to "63
    // pliki, " and leaves the rest open.
    EXPECT_EQ(status.rfind(Expand(row.status, program_dir, dest), 0), 0u) << status;
    // Holds after the read errors too: a run that was broken off must still close its files.
    EXPECT_EQ(fs.OpenFiles(), 0);
    if (row.saved) {
      EXPECT_EQ(SavedBackupDir(), dest);
    } else {
      EXPECT_FALSE(SettingsFileExists());
    }
  }
}

// On this system the defaults are its own folders, never a C:\ path: with an empty
// settings file both windows offer the user's home folder.
TEST_F(BackupWindowTest, WithoutSettingsBothWindowsOfferTheHomeFolder) {
  const std::string home = tmp.Sub("dom");
  const char* const was = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards the pointer is
  // only compared with null.
  const std::string kept = was != nullptr ? was : "";
  ::setenv("HOME", home.substr(0, home.size() - 1).c_str(), 1);
  defaults = PlatformDefaultFolders();
  // HOME is put back before any expectation runs, and removed if it was absent, since an empty
  // HOME is not the same as none.
  if (was != nullptr) {
    ::setenv("HOME", kept.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  EXPECT_EQ(defaults.backup, home);
  EXPECT_EQ(defaults.restore, home);
  for (const bool backup : {true, false}) {
    SCOPED_TRACE(backup ? "backup" : "restore");
    auto w = Open(backup);
    EXPECT_EQ(Named<QLineEdit>(*w, "EdLok")->text().toStdString(), home);
  }
  EXPECT_FALSE(SettingsFileExists());
}

TEST_F(BackupWindowTest, DiskettesGoToTheChosenDrive) {
  WriteSampleProgramDir(program_dir);
  const struct {
    const char* name;
    std::map<char, DriveType> types;
    // An index into the drive list, not a letter: B is 0 when alone and 1 beside A. With -1
    // nothing is chosen, and the prompt falls back to A.
    int chosen;
    const char* prompt;
  } rows[] = {
      {"drive A only", {{'A', DriveType::Removable}}, 0, "Włóż dyskietkę do stacji dysków A:"},
      {"drive B only", {{'B', DriveType::Removable}}, 0, "Włóż dyskietkę do stacji dysków B:"},
      {"A and B, B chosen",
       {{'A', DriveType::Removable}, {'B', DriveType::Removable}},
       1,
       "Włóż dyskietkę do stacji dysków B:"},
      {"no removable drive", {}, -1, "Włóż dyskietkę do stacji dysków A:"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set before the window opens, because the drive list is filled from it.
    drives.types = row.types;
    dialogs.shown.clear();
    auto w = OpenBackup();
    // Without a removable drive the window opens on the folder: the user chooses them.
    ClickItem(Named<RadioGroup>(*w, "DiskDest")->Item(0));
    if (row.chosen >= 0) Named<QComboBox>(*w, "DiskBox")->setCurrentIndex(row.chosen);
    Named<QPushButton>(*w, "StartBtn")->click();
    // Stops the test here if no box was shown, as front() on an empty list is undefined.
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.front().text, row.prompt);
  }
  // Checked once after all the rows: no diskette run may write the settings.
  EXPECT_FALSE(SettingsFileExists());
}

TEST_F(BackupWindowTest, RefusedSettingsWriteIsShownWithTheProgramTitle) {
  WriteSampleProgramDir(program_dir);
  const std::string dest = tmp.Sub("kopia");
  // A settings folder below a plain file cannot be made.
  WriteFile(tmp.path() + "plik", "x");
  // The path runs through the plain file "plik", so creating the folder fails whatever rights the
  // user running the test has.
  settings_file = tmp.path() + "plik/config/MeroBackRes.Ini";
  auto w = OpenBackup();
  WatchButtons(*w, Named<QPushButton>(*w, "ExitBtn"));
  Named<RadioGroup>(*w, "DiskDest")->SetItemIndex(1);
  Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(dest));
  Named<QPushButton>(*w, "StartBtn")->click();

  EXPECT_EQ(WithoutOutcome(dialogs.Lines()),
            (std::vector<std::string>{"Zabezpiecz | Archiwizacja danych zakończyła się pomyślnie",
                                      "Zabezpiecz | Unable to write to MeroBackRes.Ini"}));
  // The success box comes while the run still holds the buttons; the settings error follows once
  // they are enabled again.
  EXPECT_EQ(buttons_at_boxes, (std::vector<std::string>{"off/off", "on/on"}));
  EXPECT_EQ(dialogs.shown.back().kind, BoxKind::kError);
  // The backup itself was done before the setting failed.
  EXPECT_TRUE(std::filesystem::exists(dest + "Merolinta.001"));
}

}  // namespace
}  // namespace mero::test
