/*
 * Drives the restore window through its named controls and checks what a user would see: first
 * appearance, tab order, the folder field, the ways a Start can end, and the list of backup sets.
 * The fixture opens the window and supplies the program folder, the settings file and the scripted
 * dialogs. Backup sets are written by the real backup code into temporary folders, so a restore is
 * judged by comparing the files in the program folder before and after.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cerrno>

#include "backup/core/backup.h"
#include "backup/core/backup_run.h"
#include "common/format/backup_set.h"
#include "common/gui/radio_group.h"
#include "scripts/sample_set.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/generations.h"

namespace mero::test {
namespace {

// Has the "caption | text" form that FakeDialogs::Lines gives, so it compares directly with
// recorded boxes. Its single line break survives WithoutOutcome, which cuts only at a blank line.
const char* const kWarningLine =
    "Uwaga | Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
    "danymi z archiwum. Kontynuować?";

// The files of the backup set in `dir`: what a restore replaces.
std::map<std::string, std::string> SetFiles(const std::string& dir) {
  auto files = Snapshot(dir);
  // Files outside the set are dropped, so a comparison of two folders says nothing about them.
  std::erase_if(files, [](const auto& f) {
    const auto& set = BackupSet();
    return std::find(set.begin(), set.end(), f.first) == set.end();
  });
  return files;
}

using RestoreWindowTest = WindowTest;

TEST_F(RestoreWindowTest, FirstShowsInDisketteModeWithItsTexts) {
  // Built directly instead of through OpenRestore, because the title and folder are checked once
  // before the window is shown.
  TOdtwForm w(EnvOf("Odtworz", FileSystem::Default()), dialogs);
  // Until activation the title is the program file's.
  EXPECT_EQ(w.AppTitle(), "Odtworz");
  // Empty until show(); the same getter gives the fixture's folder further down.
  EXPECT_EQ(w.ProgramDir(), "");
  w.show();

  EXPECT_EQ(w.AppTitle(), "Odtwarzanie danych z kopii");
  EXPECT_EQ(w.windowTitle(), "Odtwarzanie danych z kopii - Merolinta");
  EXPECT_EQ(Named<RadioGroup>(w, "OdtworzSrc")->title(), "Odtwórz z kopii");
  EXPECT_EQ(Named<RadioGroup>(w, "OdtworzSrc")->Item(0)->text(), "na dyskietce");
  EXPECT_EQ(Named<RadioGroup>(w, "OdtworzSrc")->Item(1)->text(), "innej lokalizacji");
  EXPECT_EQ(Named<RadioGroup>(w, "OdtworzSrc")->ItemIndex(), 0);
  EXPECT_EQ(Named<QLabel>(w, "LokLbl")->text(), "Folder źródłowy");
  EXPECT_EQ(Named<QPushButton>(w, "StartBtn")->text(), "&Start");
  EXPECT_EQ(Named<QPushButton>(w, "CloseBtn")->text(), "Za&kończ");
  EXPECT_EQ(Named<QPushButton>(w, "Button1")->text(), "O programie ...");
  EXPECT_EQ(w.ProgramDir(), program_dir);
  EXPECT_EQ(Named<QLabel>(w, "StatusBar")->text().toStdString(), "Folder docelowy: " + program_dir);
  EXPECT_EQ(Named<QLineEdit>(w, "EdLok")->text(), "C:\\Wertalo\\");

  EXPECT_TRUE(Named<QLabel>(w, "LokLbl")->isHidden());
  EXPECT_TRUE(Named<QLineEdit>(w, "EdLok")->isHidden());
  EXPECT_TRUE(Named<QProgressBar>(w, "ProgressBar")->isHidden());
  EXPECT_TRUE(Named<QComboBox>(w, "DiskBox")->isHidden());
  // The focus belongs to the first radio button, not to the group around it.
  EXPECT_EQ(w.focusWidget(), Named<RadioGroup>(w, "OdtworzSrc")->Item(0));

  EXPECT_EQ(w.size(), QSize(420, 295));
  // Equal limits mean that the user cannot resize the window, which is why fixed rectangles can be
  // checked below.
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_EQ(w.pos(), QPoint(127, 221));
  const struct {
    QWidget* control;
    QRect rect;
  } rows[] = {{Named<RadioGroup>(w, "OdtworzSrc"), {4, 1, 273, 62}},
              {Named<QComboBox>(w, "DiskBox"), {188, 16, 78, 21}},
              {Named<QLineEdit>(w, "EdLok"), {6, 89, 265, 21}},
              {Named<QProgressBar>(w, "ProgressBar"), {4, 128, 409, 16}},
              {Named<QPushButton>(w, "StartBtn"), {296, 8, 113, 25}},
              {Named<QPushButton>(w, "CloseBtn"), {296, 40, 113, 25}},
              {Named<QPushButton>(w, "Button1"), {297, 72, 113, 25}},
              {Named<QLabel>(w, "StatusBar"), {0, 276, 420, 19}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.control->objectName().toStdString());
    EXPECT_EQ(row.control->geometry(), row.rect);
  }
  // Only the position of this label is checked, not its size.
  EXPECT_EQ(Named<QLabel>(w, "LokLbl")->pos(), QPoint(8, 72));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(RestoreWindowTest, TabGoesGroupFolderStartCloseAbout) {
  auto w = OpenRestore();
  // Folder mode is set first, because the folder field is hidden in diskette mode and Tab would
  // pass it by.
  Named<RadioGroup>(*w, "OdtworzSrc")->SetItemIndex(1);
  // Seven steps give eight names, the last being the group again, so the walk also proves that the
  // order closes into a circle.
  EXPECT_EQ(TabWalk(*w, Named<RadioGroup>(*w, "OdtworzSrc")->Item(1), 7),
            (std::vector<std::string>{"OdtworzSrc", "EdLok", "LokBtn", "StartBtn", "CloseBtn",
                                      "Button1", "HistoryBtn", "OdtworzSrc"}));
}

TEST_F(RestoreWindowTest, FolderGetsOneSeparatorAndTheEditKeepsWhatWasTyped) {
  const std::string source = tmp.Sub("kopia");
  // Sub returns the path with its closing separator; cutting the last character gives the form
  // without it.
  const std::string bare = source.substr(0, source.size() - 1);
  for (const std::string& typed : {bare, source}) {
    SCOPED_TRACE(typed);
    // The folder holds no set, which is said before any warning.
    auto w = OpenRestore();
    Named<RadioGroup>(*w, "OdtworzSrc")->SetItemIndex(1);
    Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(typed));
    Named<QPushButton>(*w, "StartBtn")->click();
    // Both spellings must lead to the same folder, with exactly one separator at the end.
    EXPECT_EQ(w->BackupDir(), source);
    EXPECT_EQ(Named<QLineEdit>(*w, "EdLok")->text().toStdString(), typed);
  }
  // Two Starts have been pressed by now, and neither may have created the settings file.
  EXPECT_FALSE(SettingsFileExists());
}

// How a Start ends, what it shows and what it leaves.
struct Ending {
  const char* name;
  // Queued only when the warning is the first box expected; in the other rows it has no effect.
  bool warning_answer;
  int mode;           // 0 diskette, 1 folder
  // When false the folder exists but stays empty, which gives the missing archive case.
  bool transfer_set;  // "@dest" holds a backup of the sample
  // Expand puts the row's real folders in place of "@prog" and "@dest". The latter ends with a
  // separator, so "@destbrak" names a folder "brak" inside it that does not exist.
  const char* typed;
  // Null means that the file system works without faults.
  std::function<void(FaultyFileSystem&)> faults;
  std::vector<std::string> boxes;    // kWarningLine where the warning comes
  std::vector<std::string> buttons;  // Start/close at each box
  // True expects the files of the backup in the program folder, false the original ones untouched.
  bool restored;
  std::string status;  // how the note (or the status bar) starts once the run has ended
};

// From a folder the set is found and read before the warning; from a diskette the
// warning comes first. The status bar ends with the outcome, or the error.
TEST_F(RestoreWindowTest, ButtonsComeBackAfterEveryEndingAndTheSettingsAreNeverWritten) {
  // Begins with a line break because it follows the error text on a line of its own.
  const std::string stopped =
      "\nOdtwarzanie przerwane. Dane w folderze programu nie zostały zmienione.";
  // The position of the warning shows how far a Start got: rows that fail while the folder is
  // being checked or read have no warning at all, while the diskette row starts with it.
  const std::vector<Ending> rows = {
      {"warning declined once the set is read",
       false,
       1,
       true,
       "@dest",
       nullptr,
       {kWarningLine},
       {"off/off"},
       false,
       "Odtwarzanie anulowane. Nic nie zostało zmienione."},
      {"success",
       true,
       1,
       true,
       "@dest",
       nullptr,
       {kWarningLine, "Odtwarzanie danych z kopii | Odtworzenie danych zakończyło się pomyślnie."},
       {"off/off", "off/off"},
       true,
       "Odtworzono dane w folderze @prog z kopii w folderze @dest: 63 pliki, "},
      {"empty folder field",
       true,
       1,
       true,
       "",
       nullptr,
       {"Odtwarzanie danych z kopii | Folder źródłowy musi być podany."},
       {"off/off"},
       false,
       "Folder źródłowy musi być podany." + stopped},
      {"folder missing",
       true,
       1,
       true,
       "@destbrak",
       nullptr,
       {"Odtwarzanie danych z kopii | Podana ścieżka nie istnieje. Nie ma foldera: @destbrak. "
        "Sprawdź nazwę lub wybierz inny folder."},
       {"off/off"},
       false,
       "Podana ścieżka nie istnieje."},
      {"no archive in the folder",
       true,
       1,
       false,
       "@dest",
       nullptr,
       {"Odtwarzanie danych z kopii | Brak pliku: @destMerolinta#.001 - w tym folderze nie ma "
        "kopii danych. Wskaż folder, do którego zapisano kopię."},
       {"off/off"},
       false,
       "Brak pliku: @destMerolinta#.001"},
      {"read error while fetching",
       true,
       1,
       true,
       "@dest",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRead, 1, EIO, "Merolinta.001"); },
       {"Odtwarzanie danych z kopii | Błąd wejścia/wyjścia (błąd urządzenia): "
        "@destMerolinta.001"},
       {"on/on"},
       false,
       "Błąd wejścia/wyjścia (błąd urządzenia): @destMerolinta.001"},
      {"diskette, drive never ready",
       true,
       0,
       true,
       "",
       nullptr,
       {kWarningLine, "Odtwarzanie danych z kopii | Włóż dyskietkę nr 1 do stacji dyskietek.",
        "Potwierdzenie | Brak gotowości stacji: A powtórzyć?"},
       {"off/off", "off/off", "off/off"},
       false,
       "Brak gotowości stacji: A" + stopped},
  };
  // Written before each window opens and compared as a whole after the run, so even a rewrite with
  // other contents would show.
  const std::string settings = "[Config]\nBackupDir=/srv/kopie/\n";
  for (const Ending& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir run;
    // Must be set before OpenRestore, since the window takes its target folder from the fixture.
    program_dir = run.Sub("program");
    const std::string dest = run.Sub("kopia");
    WriteSampleProgramDir(program_dir);
    // Taken before the run, as the state that an unsuccessful ending has to leave behind.
    const auto original = SetFiles(program_dir);
    // A backup of other contents, so that a restore shows.
    TempDir other;
    // Twice the default sample size, so these files differ from those in the program folder and a
    // restore cannot pass unnoticed.
    WriteSampleProgramDir(other.path(), 2 * kDefaultSampleBytes);
    if (row.transfer_set) {
      FakeUi ui;
      // An assertion, not an expectation: without a set in the folder, the row would end in
      // another way than the one it describes.
      ASSERT_TRUE(WriteToFolder(other.path(), BackupSet(), dest, ui, FileSystem::Default()));
    }
    WriteFile(settings_file, settings);
    // The dialogs and the button log belong to the fixture and outlive a row, so what the previous
    // row left is cleared here.
    dialogs.shown.clear();
    buttons_at_boxes.clear();
    // Exactly one answer is queued, and the warning uses it up, so none leaks into the next row.
    // In the diskette row the question about trying again then finds the queue empty and gets No,
    // which ends the run instead of asking forever.
    if (row.boxes.front() == kWarningLine) dialogs.Answer({row.warning_answer});
    FaultyFileSystem fs;
    // Armed before the window opens. The fault hits the first read of the named file, before the
    // warning is reached.
    if (row.faults) row.faults(fs);

    // Declared after the file system it uses, so the window is destroyed first.
    auto w = OpenRestore(fs);
    // Has to come before the click, so that the state of Start and close is noted at the first box
    // too.
    WatchButtons(*w, Named<QPushButton>(*w, "CloseBtn"));
    Named<RadioGroup>(*w, "OdtworzSrc")->SetItemIndex(row.mode);
    Named<QLineEdit>(*w, "EdLok")
        ->setText(QString::fromStdString(Expand(row.typed, program_dir, dest)));
    Named<QPushButton>(*w, "StartBtn")->click();

    std::vector<std::string> expected;
    for (const auto& b : row.boxes) expected.push_back(Expand(b, program_dir, dest));
    // The success box carries figures after a blank line; they are cut off, and the fixed text
    // before them is compared.
    EXPECT_EQ(WithoutOutcome(dialogs.Lines()), expected);
    if (row.boxes.front() == kWarningLine) {
      // The warning must be of the kind that asks: other kinds return true from the fake, and a
      // refusal could not be played.
      EXPECT_EQ(dialogs.shown.front().kind, BoxKind::kStopQuestion);
    }
    EXPECT_EQ(buttons_at_boxes, row.buttons);
    // The outcome in the note; an error raised out of the run in the status bar.
    const std::string status =
        (Named<QLabel>(*w, "NoteLbl")->text().isEmpty() ? Named<QLabel>(*w, "StatusBar")
                                                        : Named<QLabel>(*w, "NoteLbl"))
            ->text()
            .toStdString();
    // rfind with position 0 matches only at the start, so the row gives the fixed beginning, such
    // as "63 pliki, ", and the figures after it are free to vary.
    EXPECT_EQ(status.rfind(Expand(row.status, program_dir, dest), 0), 0u) << status;
    EXPECT_TRUE(Named<QPushButton>(*w, "StartBtn")->isEnabled());
    EXPECT_TRUE(Named<QPushButton>(*w, "CloseBtn")->isEnabled());
    // Whatever the ending, the run must have closed the files it opened.
    EXPECT_EQ(fs.OpenFiles(), 0);
    // With a restore the files must equal those of the other folder, of double size; otherwise
    // they must equal the snapshot taken before the run.
    EXPECT_EQ(SetFiles(program_dir), row.restored ? SetFiles(other.path()) : original);
    EXPECT_EQ(ReadFile(settings_file), settings);
  }
}

}  // namespace
}  // namespace mero::test

namespace mero::test {
namespace {

// The list of sets, labelled, sits where no other control is, as wide as the window, and
// shows while the folder chosen holds a set; the note follows the set picked.
TEST_F(RestoreWindowTest, TheListOfSetsShowsWhileTheFolderHoldsASet) {
  const std::string source = tmp.Sub("zrodlo");
  const std::string two = tmp.Sub("dwie");
  const std::string one = tmp.Sub("jedna");
  WriteSampleProgramDir(source);
  // The three backups share this clock, and their order decides the times expected below: 15:30
  // for the older set in `two`, 15:31 for its newest, 15:32 for the set in `one`.
  TestMachineClock clock;
  Env env{FileSystem::Default(), drives, clock};
  FakeUi quiet;
  ASSERT_TRUE(RunBackup({source, {two}}, env, quiet).done());
  // Moves the 15:30 set into the folder of earlier ones, so that the next backup to the same place
  // leaves two sets there.
  MoveIntoGenerations(two);
  ASSERT_TRUE(RunBackup({source, {two}}, env, quiet).done());
  ASSERT_TRUE(RunBackup({source, {one}}, env, quiet).done());
  auto w = OpenRestore();
  ASSERT_NE(Named<QComboBox>(*w, "SetBox"), nullptr);
  EXPECT_EQ(Named<QComboBox>(*w, "SetBox")->geometry(), QRect(4, 193, 409, 21));
  // The window opens in diskette mode, where the list has nothing to show.
  EXPECT_TRUE(Named<QComboBox>(*w, "SetBox")->isHidden());
  EXPECT_TRUE(Named<QLabel>(*w, "SetLbl")->isHidden());
  ClickItem(Named<RadioGroup>(*w, "OdtworzSrc")->Item(1));

  // Setting the text is enough: the list must fill without a Start or any other button.
  Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(two));
  EXPECT_TRUE(Named<QComboBox>(*w, "SetBox")->isVisible());
  EXPECT_TRUE(Named<QLabel>(*w, "SetLbl")->isVisible());
  EXPECT_EQ(Named<QLabel>(*w, "SetLbl")->text(), "Kopia do odtworzenia");
  // The buddy ties the label to the list for keyboard use.
  EXPECT_EQ(Named<QLabel>(*w, "SetLbl")->buddy(), Named<QComboBox>(*w, "SetBox"));
  // The newest set comes first, so index 1 is the earlier one.
  EXPECT_EQ(Named<QComboBox>(*w, "SetBox")->count(), 2);
  EXPECT_TRUE(
      Named<QComboBox>(*w, "SetBox")->itemText(1).startsWith("2026-12-16 15:30 (poprzednia) - z "))
      << Named<QComboBox>(*w, "SetBox")->itemText(1).toStdString();
  // Hidden controls are compared as well, since their geometry counts even while they are not
  // shown; an overlap would appear only after a change of mode.
  for (QWidget* other : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == Named<QComboBox>(*w, "SetBox")) continue;
    SCOPED_TRACE(other->objectName().toStdString());
    EXPECT_FALSE(other->geometry().intersects(Named<QComboBox>(*w, "SetBox")->geometry()));
  }
  // Shared ending of the notes: the sets were all made from the same source folder on the same
  // machine, so the notes differ only in their beginning.
  const std::string from = ", z foldera " + source + " (komputer stanowisko-1)";
  EXPECT_EQ(Named<QLabel>(*w, "NoteLbl")->text().toStdString(),
            "Najnowsza kopia: 2026-12-16 15:31" + from);
  // On a closed list the Down key picks the next line, here from 0 to 1, and the note has to
  // follow without the list being opened.
  QTest::keyClick(Named<QComboBox>(*w, "SetBox"), Qt::Key_Down);
  EXPECT_EQ(Named<QComboBox>(*w, "SetBox")->currentIndex(), 1);
  EXPECT_EQ(Named<QLabel>(*w, "NoteLbl")->text().toStdString(),
            "Kopia Poprzednie/2026-12-16_1530: 2026-12-16 15:30" + from);

  // A change of folder replaces the lines instead of adding to them: the count falls from 2 to 1.
  Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(one));
  EXPECT_TRUE(Named<QComboBox>(*w, "SetBox")->isVisible());
  EXPECT_EQ(Named<QComboBox>(*w, "SetBox")->count(), 1);
  EXPECT_EQ(Named<QLabel>(*w, "NoteLbl")->text().toStdString(),
            "Najnowsza kopia: 2026-12-16 15:32" + from);
  // Goes back to a folder with sets, so that the list is visible and the change of mode alone can
  // be what hides it.
  Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(two));
  EXPECT_TRUE(Named<QComboBox>(*w, "SetBox")->isVisible());
  ClickItem(Named<RadioGroup>(*w, "OdtworzSrc")->Item(0));
  EXPECT_TRUE(Named<QComboBox>(*w, "SetBox")->isHidden());
  EXPECT_TRUE(Named<QLabel>(*w, "SetLbl")->isHidden());
  // Back in diskette mode the status bar names the target folder again.
  EXPECT_EQ(Named<QLabel>(*w, "StatusBar")->text().toStdString(),
            "Folder docelowy: " + program_dir);
  // The backup window has none.
  EXPECT_EQ(OpenBackup()->findChild<QComboBox*>(QStringLiteral("SetBox")), nullptr);
}

// A line wider than the screen is broken in the dropped list, which stays on the screen:
// every line reads whole, none is cut at the list's edge.
TEST_F(RestoreWindowTest, TheDroppedListOfSetsShowsEveryLineWholeOnTheScreen) {
  // A program folder whose name alone is wider than the screen.
  const std::string source = tmp.Sub(std::string(150, 'm'));
  // The folder of the set has a short name; the long one reaches the list through the source path
  // that each line quotes. At 150 characters it stays below the usual limit of 255 for one name.
  const std::string folder = tmp.Sub("kopia");
  WriteSampleProgramDir(source);
  TestMachineClock clock;
  Env env{FileSystem::Default(), drives, clock};
  FakeUi quiet;
  ASSERT_TRUE(RunBackup({source, {folder}}, env, quiet).done());
  auto w = OpenRestore();
  ClickItem(Named<RadioGroup>(*w, "OdtworzSrc")->Item(1));
  Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(folder));
  auto* sets = Named<QComboBox>(*w, "SetBox");
  ASSERT_EQ(sets->count(), 1);
  const QRect room = sets->screen()->availableGeometry();
  // Precondition of the test: if the line fitted the screen, no break would be needed and the
  // checks below would prove nothing.
  ASSERT_GT(sets->fontMetrics().horizontalAdvance(sets->itemText(0)), room.width());
  // The sizes below are read from the open list, so it has to be shown first.
  sets->showPopup();
  QAbstractItemView* list = sets->view();
  const QModelIndex line = sets->model()->index(0, 0);
  // The window around the list is checked, not only the view inside it, so its frame must fit on
  // the screen too.
  EXPECT_TRUE(room.contains(list->window()->geometry())) << list->window()->geometry().width();
  // A hint wider than the viewport would mean text cut off at the edge.
  EXPECT_LE(list->sizeHintForIndex(line).width(), list->viewport()->width());
  // At least two text lines high, which shows that the long line was really broken and not
  // shortened.
  EXPECT_GE(list->visualRect(line).height(), 2 * sets->fontMetrics().lineSpacing());
  sets->hidePopup();
}

}  // namespace
}  // namespace mero::test
