/*
 * Checks what the backup and the restore window share, from the About box, the folder controls and
 * the keys to progress, stopping a run, the history and the hold on the program folder. Most tests
 * open a window over the fixture's dialogs, which record captions and texts for comparison;
 * RealBoxTest puts real Qt boxes in their place. A modal box holds up its caller until it closes,
 * so a ModalDriver is set up before the call that opens one, and its callback inspects and answers
 * the box. Where a table of rows is used, SCOPED_TRACE names the row that failed.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "backup/window/backup_window.h"
#include "common/gui/frm_about.h"
#include "common/gui/radio_group.h"
#include "common/platform/run_lock.h"
#include "common/platform/stop_request.h"
#include "restore/window/restore_window.h"
#include "scripts/sample_set.h"
#include "tests/gui/window_fixture.h"

namespace mero::test {
namespace {

using AboutBoxTest = WindowTest;

// What the box shows, as one text to compare between showings.
std::string Contents(TAboutBox& box) {
  // The title comes first, then each label's text after a '|', so a change in any one text makes
  // two showings differ.
  std::string text = box.windowTitle().toStdString();
  for (QLabel* label : box.findChildren<QLabel*>()) {
    text.append(1, '|').append(label->text().toStdString());
  }
  return text;
}

// One box object serves both clicks, so the second showing also proves that closing it left its
// texts and its focus as they were.
TEST_F(AboutBoxTest, ShowsTheProgramsModuleAndOkClosesItTwice) {
  const struct {
    const char* name;
    const AboutBoxLayout& layout;
    const char* module;
    bool backup;
  } rows[] = {{"backup", kBackupAboutLayout, "moduł \"Archiwizacja danych\"", true},
              {"restore", kRestoreAboutLayout, "moduł \"Odtwarzanie danych\"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Held as a plain QWidget so that either window fits. Moving the pointer hands over ownership
    // without moving the window, so edit and about_button stay valid.
    std::unique_ptr<QWidget> window;
    QLineEdit* edit = nullptr;
    QPushButton* about_button = nullptr;
    if (row.backup) {
      auto w = OpenBackup();
      edit = Named<QLineEdit>(*w, "EdLok");
      about_button = Named<QPushButton>(*w, "Button1");
      window = std::move(w);
    } else {
      auto w = OpenRestore();
      edit = Named<QLineEdit>(*w, "EdLok");
      about_button = Named<QPushButton>(*w, "Button1");
      window = std::move(w);
    }
    // A child of the window, yet on the stack: declared after the window, it is destroyed first
    // and takes itself off the parent's list. In the reverse order the window would delete an
    // object it doesn't own.
    TAboutBox about(row.layout, window.get());
    // SetAboutBox is reached through the window's real type, which the row tells. The comma and
    // the 0 give both branches of the conditional the same type.
    static_cast<void>(row.backup ? (static_cast<TBackupFrm*>(window.get())->SetAboutBox(&about), 0)
                                 : (static_cast<TOdtwForm*>(window.get())->SetAboutBox(&about), 0));
    // Activation would put the remembered folder back into the edit.
    edit->setText("zmienione");

    std::vector<std::string> seen;
    ModalDriver driver([&](QWidget* box) {
      EXPECT_EQ(box, &about);
      // OK must have the focus at each showing, not only at the first, so that Return closes the
      // box.
      EXPECT_EQ(about.focusWidget(), Named<QPushButton>(about, "Button1"));
      seen.push_back(Contents(about));
      ASSERT_TRUE(ClickButton(box, "OK"));
    });
    about_button->click();
    about_button->click();

    // Fatal, because the next line reads both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(about.windowTitle(), "O programie");
    EXPECT_EQ(Named<QLabel>(about, "ProductName")->text(), "Merolinta");
    EXPECT_EQ(Named<QLabel>(about, "Label2")->text(), "Wersja 4.0");
    EXPECT_EQ(Named<QLabel>(about, "ModuleName")->text(), row.module);
    // The sizes and the place of the button come from the row's layout; the corner of the panel
    // and the icon are the same in both.
    const AboutBoxLayout& l = row.layout;
    EXPECT_EQ(about.size(), QSize(l.client.width, l.client.height));
    EXPECT_EQ(Named<QFrame>(about, "Panel1")->geometry(),
              QRect(8, 10, l.panel.width, l.panel.height));
    EXPECT_EQ(Named<QPushButton>(about, "Button1")->geometry(),
              QRect(l.ok_button.x, l.ok_button.y, 75, 25));
    EXPECT_EQ(Named<QLabel>(about, "ProgramIcon")->geometry(), QRect(8, 8, 75, 67));
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_TRUE(about.isHidden());
    // Still the text typed above: coming back from the box did not load the remembered folder
    // again.
    EXPECT_EQ(edit->text(), "zmienione");
  }
}

// Both windows show the folder, its label and its "…" button only in folder mode, and
// the drive list only in diskette mode with two drives to choose from.
TEST_F(WindowTest, LocationControlsFollowTheChoice) {
  // Saved before a window opens; each one must show this folder once folder mode is chosen.
  SaveSetting("/srv/kopie/");
  const struct {
    const char* name;
    std::map<char, DriveType> types;
    bool drive_list_shown;
    bool backup_on_the_folder;  // the backup window opens on the folder without drives
  } drive_rows[] = {
      {"drive A only", {{'A', DriveType::Removable}}, false, false},
      {"drives A and B", {{'A', DriveType::Removable}, {'B', DriveType::Removable}}, true, false},
      {"no removable drive", {{'A', DriveType::Fixed}}, false, true}};
  for (const bool backup : {true, false}) {
    for (const auto& row : drive_rows) {
      SCOPED_TRACE(std::string(backup ? "backup, " : "restore, ") + row.name);
      // Set before the window opens, since its first choice and its drive list already depend on
      // the drives.
      drives.types = row.types;
      auto w = Open(backup);
      // Found by its type, because the group is called DiskDest in one window and OdtworzSrc in
      // the other.
      auto* choice = w->findChild<RadioGroup*>();
      // One flag each for the label, the field and the button. Compared with three equal values, a
      // single control that lags behind the others fails the check.
      const auto folder_shown = [&] {
        return std::vector<bool>{Named<QLabel>(*w, "LokLbl")->isVisible(),
                                 Named<QLineEdit>(*w, "EdLok")->isVisible(),
                                 Named<QToolButton>(*w, "LokBtn")->isVisible()};
      };
      // With no removable drive only the backup starts on the folder, item 1; the restore starts
      // on item 0 with the same drives.
      const bool on_the_folder = backup && row.backup_on_the_folder;
      EXPECT_EQ(choice->ItemIndex(), on_the_folder ? 1 : 0);
      EXPECT_EQ(folder_shown(), std::vector<bool>(3, on_the_folder));
      EXPECT_EQ(Named<QComboBox>(*w, "DiskBox")->isVisible(), row.drive_list_shown);

      ClickItem(choice->Item(1));
      EXPECT_EQ(choice->ItemIndex(), 1);
      EXPECT_EQ(folder_shown(), std::vector<bool>(3, true));
      EXPECT_EQ(Named<QLineEdit>(*w, "EdLok")->text(), "/srv/kopie/");
      // Folder mode hides the drive list even with drives A and B present.
      EXPECT_FALSE(Named<QComboBox>(*w, "DiskBox")->isVisible());

      // Going back must restore the first state of diskette mode, with the list shown again only
      // for two drives.
      ClickItem(choice->Item(0));
      EXPECT_EQ(choice->ItemIndex(), 0);
      EXPECT_EQ(folder_shown(), std::vector<bool>(3, false));
      EXPECT_EQ(Named<QComboBox>(*w, "DiskBox")->isVisible(), row.drive_list_shown);
    }
  }
}

// The "…" button sits just after the folder, inside the window and clear of the other
// controls, and puts the folder picked into the field; a cancelled pick changes nothing.
TEST_F(WindowTest, FolderButtonPutsThePickedFolderInTheField) {
  const struct {
    const char* name;
    bool backup;
    const char* caption;
  } rows[] = {{"backup", true, "Folder docelowy"}, {"restore", false, "Folder źródłowy"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The fixture's record outlives the row; uncleared, the second row would find four entries
    // where it expects two.
    dialogs.folder_pickers.clear();
    auto w = Open(row.backup);
    // Folder mode, as the field and its button are hidden in the other one.
    w->findChild<RadioGroup*>()->SetItemIndex(1);
    const QRect button = Named<QToolButton>(*w, "LokBtn")->geometry();
    EXPECT_EQ(button.top(), Named<QLineEdit>(*w, "EdLok")->geometry().top());
    EXPECT_EQ(button.height(), Named<QLineEdit>(*w, "EdLok")->height());
    // QRect's right() is the last column inside the rectangle, so a button that touches the field
    // without overlapping it starts at right() + 1 and passes.
    EXPECT_GT(button.left(), Named<QLineEdit>(*w, "EdLok")->geometry().right());
    EXPECT_TRUE(w->rect().contains(button));
    // Direct children only: geometry is relative to the parent, so that of a deeper widget could
    // not be compared with the button's. Hidden controls count as well.
    for (QWidget* other : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == Named<QToolButton>(*w, "LokBtn")) continue;
      SCOPED_TRACE(other->objectName().toStdString());
      EXPECT_FALSE(other->geometry().intersects(button));
    }

    // The picker opens at the folder in the edit.
    const std::string old_folder = tmp.Sub("stara kopia");
    Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(old_folder));
    // An empty answer stands for a cancelled pick; the field must keep old_folder.
    dialogs.chosen_folder = "";
    Named<QToolButton>(*w, "LokBtn")->click();
    EXPECT_EQ(Named<QLineEdit>(*w, "EdLok")->text().toStdString(), old_folder);
    dialogs.chosen_folder = "/srv/nowa kopia";
    Named<QToolButton>(*w, "LokBtn")->click();
    EXPECT_EQ(Named<QLineEdit>(*w, "EdLok")->text(), "/srv/nowa kopia");
    // Both picks started at old_folder, the second one too, because the cancelled pick had left
    // the field alone and the new folder came only afterwards.
    EXPECT_EQ(dialogs.folder_pickers,
              (std::vector<std::string>{std::string(row.caption) + " | " + old_folder,
                                        std::string(row.caption) + " | " + old_folder}));
    EXPECT_TRUE(dialogs.shown.empty());
  }
}

TEST(ProgramPicture, SixteenColoursAtItsSize) {
  const QImage picture = ProgramPicture();
  EXPECT_EQ(picture.size(), QSize(359, 354));
  // This format has room for up to 256 colours, so the length of the colour table is checked
  // separately.
  EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
  EXPECT_EQ(picture.colorCount(), 16);
}

// The Windows About box shows the same picture, from the bitmap its programs carry.
TEST(ProgramPicture, TheWindowsBitmapIsTheSamePicture) {
  const QImage bitmap(QStringLiteral(MERO_PROGRAM_PICTURE_BMP));
  // QImage reports a file it can't read as a null image, not by an exception; without this check
  // the failure would show up only as a wrong size.
  ASSERT_FALSE(bitmap.isNull());
  EXPECT_EQ(bitmap.size(), QSize(359, 354));
  // Both are brought to one format first, so that a different depth or order of the colour table
  // does not count as a difference, only a differing pixel.
  const QImage drawn = ProgramPicture().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(bitmap.convertToFormat(QImage::Format_RGB32), drawn);
}

// Return and the keypad's Enter press the focused button, and Start wherever the focus is
// on no button, in both windows.
TEST_F(WindowTest, ReturnPressesTheFocusedButtonElseStart) {
  // What the key is expected to set off; each row names one effect, and the checks below require
  // that the others did not happen.
  enum What { kStart, kPicker, kAbout, kClosed };
  const struct {
    const char* name;
    // A function and not a pointer to the control, because the table is built before any window is
    // open and each row looks it up in both windows.
    QWidget* (*control)(ProgramWindow&);
    Qt::Key key;
    What pressed;
  } rows[] = {
      {"Start", [](ProgramWindow& w) -> QWidget* { return Named<QPushButton>(w, "StartBtn"); },
       Qt::Key_Return, kStart},
      {"the edit", [](ProgramWindow& w) -> QWidget* { return Named<QLineEdit>(w, "EdLok"); },
       Qt::Key_Return, kStart},
      {"the edit, keypad Enter",
       [](ProgramWindow& w) -> QWidget* { return Named<QLineEdit>(w, "EdLok"); }, Qt::Key_Enter,
       kStart},
      {"the chosen item",
       [](ProgramWindow& w) -> QWidget* { return w.findChild<RadioGroup*>()->Item(1); },
       Qt::Key_Return, kStart},
      {"the folder button",
       [](ProgramWindow& w) -> QWidget* { return Named<QToolButton>(w, "LokBtn"); }, Qt::Key_Return,
       kPicker},
      {"About", [](ProgramWindow& w) -> QWidget* { return Named<QPushButton>(w, "Button1"); },
       Qt::Key_Return, kAbout},
      {"the exit button",
       [](ProgramWindow& w) -> QWidget* {
         // The closing button has its own name in each window, so the window's object name decides
         // which to look for.
         return w.findChild<QPushButton*>(w.objectName() == "BackupFrm" ? "ExitBtn" : "CloseBtn");
       },
       Qt::Key_Return, kClosed},
  };
  for (const bool backup : {true, false}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(backup ? "backup, " : "restore, ") + row.name);
      dialogs.shown.clear();
      dialogs.folder_pickers.clear();
      auto w = Open(backup);
      // The backup's layout serves the restore too, since the test asks only whether the box
      // opens, not how it looks.
      TAboutBox about(kBackupAboutLayout, w.get());
      w->SetAboutBox(&about);
      bool about_shown = false;
      // accept() closes the box, which lets the key press return; the flag tells afterwards that
      // it was this box that came up.
      ModalDriver driver([&](QWidget* box) {
        about_shown = box == &about;
        about.accept();
      });
      // In folder mode the field and the folder button are visible and can take the focus. The
      // emptied field then makes Start end in a message instead of a run.
      w->findChild<RadioGroup*>()->SetItemIndex(1);
      Named<QLineEdit>(*w, "EdLok")->setText("");
      QWidget* control = row.control(*w);
      control->setFocus();
      // Fatal, since the key is sent straight to the control and would say nothing about the
      // focused one if the focus were elsewhere.
      ASSERT_EQ(w->focusWidget(), control);
      QTest::keyClick(control, row.key);

      // Start with an empty field: both say so, the restore before any warning.
      const std::vector<std::string> start_boxes =
          backup ? std::vector<std::string>{"Zabezpiecz | Folder docelowy musi być podany."}
                 : std::vector<std::string>{
                       "Odtwarzanie danych z kopii | Folder źródłowy musi być podany."};
      // Rows that don't end at Start expect no message at all, so a key that pressed both its
      // button and Start is caught here.
      EXPECT_EQ(dialogs.Lines(), row.pressed == kStart ? start_boxes : std::vector<std::string>{});
      EXPECT_EQ(dialogs.folder_pickers.size(), row.pressed == kPicker ? 1u : 0u);
      EXPECT_EQ(about_shown, row.pressed == kAbout);
      EXPECT_EQ(w->isVisible(), row.pressed != kClosed);
    }
  }
}

// The real Qt boxes, answered by clicking their buttons.
class RealBoxTest : public WindowTest {
 protected:
  // Handed to the windows in place of the fixture's recording dialogs; each box then waits for a
  // click or a key from the test.
  QtDialogs real;
};

// Each row opens one box through act, states how it must look, which button to click and what the
// call must then give back.
TEST_F(RealBoxTest, BoxesCarryTheirCaptionsIconsAndPolishButtons) {
  // Both windows serve all the rows, so what a row changes stays: the row with the empty field
  // leaves the backup in folder mode.
  TBackupFrm backup(EnvOf("Zabezpiecz", FileSystem::Default()), real);
  TOdtwForm restore(EnvOf("Odtworz", FileSystem::Default()), real);
  backup.show();
  restore.show();
  // Ends with the diskettes as the source, because no row moves the restore window off its first
  // choice.
  const std::string warning =
      "Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
      "danymi z archiwum. Kontynuować?\n\nDane w folderze programu " +
      program_dir + " zostaną zastąpione danymi z dyskietek.";
  const struct {
    const char* name;
    // Calls that return nothing are given a true by the comma, so that every row can be compared
    // with result in the same way.
    std::function<bool()> act;
    const char* caption;
    std::string text;
    QMessageBox::Icon icon;
    std::vector<std::string> buttons;
    const char* click;
    bool result;
    // Named only for the cautious question: its default is Nie although Tak stands first, so a
    // hasty Return does not agree.
    const char* default_button = nullptr;  // the first button where none is named
  } rows[] = {
      {"plain message",
       [&] { return backup.Ui().ShowMessage("Brak pliku: /x/Ferno.db"), true; },
       "Zabezpiecz",
       "Brak pliku: /x/Ferno.db",
       QMessageBox::NoIcon,
       {"OK"},
       "OK",
       true},
      {"question, Yes",
       [&] { return backup.Ui().AskYesNo("Brak gotowości stacji: A - powtórzyć?"); },
       "Potwierdzenie",
       "Brak gotowości stacji: A - powtórzyć?",
       QMessageBox::Question,
       {"Tak", "Nie"},
       "Tak",
       true},
      {"question, No",
       [&] { return restore.Ui().AskYesNo("Dyskietka niesformatowana - powtórzyć?"); },
       "Potwierdzenie",
       "Dyskietka niesformatowana - powtórzyć?",
       QMessageBox::Question,
       {"Tak", "Nie"},
       "Nie",
       false},
      {"error box",
       [&] { return backup.Ui().ShowErrorBox("Brak miejsca na dyskietce."), true; },
       "Błąd",
       "Brak miejsca na dyskietce.",
       QMessageBox::Critical,
       {"OK"},
       "OK",
       true},
      {"restore title after activation",
       [&] { return restore.Ui().ShowMessage("Brak pliku: /x"), true; },
       "Odtwarzanie danych z kopii",
       "Brak pliku: /x",
       QMessageBox::NoIcon,
       {"OK"},
       "OK",
       true},
      {"empty folder field",
       [&] {
         Named<RadioGroup>(backup, "DiskDest")->SetItemIndex(1);
         Named<QLineEdit>(backup, "EdLok")->clear();
         Named<QPushButton>(backup, "StartBtn")->click();
         // Start being enabled again shows that the refused run has let go of the window.
         return Named<QPushButton>(backup, "StartBtn")->isEnabled();
       },
       "Zabezpiecz",
       "Folder docelowy musi być podany.",
       QMessageBox::NoIcon,
       {"OK"},
       "OK",
       true},
      {"a question whose safe answer is No",
       [&] { return backup.Ui().AskCaution("Zapisać tu mimo to?"); },
       "Potwierdzenie",
       "Zapisać tu mimo to?",
       QMessageBox::Question,
       {"Tak", "Nie"},
       "Tak",
       true,
       "Nie"},
      {"medium prompt, OK",
       [&] { return backup.Ui().PromptForMedium("Włóż dyskietkę do stacji dysków A:"); },
       "Zabezpiecz",
       "Włóż dyskietkę do stacji dysków A:",
       QMessageBox::NoIcon,
       {"OK", "Anuluj"},
       "OK",
       true},
      {"medium prompt, Anuluj",
       [&] { return restore.Ui().PromptForMedium("Włóż dyskietkę nr 2 do stacji dyskietek."); },
       "Odtwarzanie danych z kopii",
       "Włóż dyskietkę nr 2 do stacji dyskietek.",
       QMessageBox::NoIcon,
       {"OK", "Anuluj"},
       "Anuluj",
       false},
      {"another program in the way, Ponów",
       [&] { return backup.Ui().AskRetry("Plik /x/Ferno.db jest otwarty do zapisu."); },
       "Zabezpiecz",
       "Plik /x/Ferno.db jest otwarty do zapisu.",
       QMessageBox::Warning,
       {"&Ponów", "Anuluj"},
       "&Ponów",
       true},
      {"another program in the way, Anuluj",
       [&] { return restore.Ui().AskRetry("Plik /x/Ferno.db jest otwarty."); },
       "Odtwarzanie danych z kopii",
       "Plik /x/Ferno.db jest otwarty.",
       QMessageBox::Warning,
       {"&Ponów", "Anuluj"},
       "Anuluj",
       false},
      {"restore warning declined",
       [&] {
         // The warning is answered with Nie, after which both buttons must be usable again.
         Named<QPushButton>(restore, "StartBtn")->click();
         return Named<QPushButton>(restore, "StartBtn")->isEnabled() &&
                Named<QPushButton>(restore, "CloseBtn")->isEnabled();
       },
       "Uwaga",
       warning,
       QMessageBox::Critical,
       {"Tak", "Nie"},
       "Nie",
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Counts the calls of the driver, so that a row whose box never came up does not pass with its
    // checks unrun.
    int boxes = 0;
    ModalDriver driver([&](QWidget* widget) {
      ++boxes;
      auto* box = qobject_cast<QMessageBox*>(widget);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle().toStdString(), row.caption);
      EXPECT_EQ(box->text().toStdString(), row.text);
      EXPECT_EQ(box->icon(), row.icon);
      EXPECT_EQ(ButtonTexts(box), row.buttons);
      // Without a name of its own the row expects the first button, for example Tak out of Tak and
      // Nie.
      EXPECT_EQ(box->defaultButton()->text().toStdString(),
                row.default_button != nullptr ? row.default_button : row.buttons.front());
      EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
      // Each line of the text stays one line: the box is wide enough not to wrap it.
      const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      // The name Qt gives the label that holds the text of a message box; the widths are measured
      // there because the box has no call for them.
      ASSERT_NE(label, nullptr);
      for (const QString& line : box->text().split(QLatin1Char('\n'))) {
        // Measured in the label's own font, line by line, as the longest line decides whether the
        // box had to wrap.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
            << line.toStdString();
      }
      ASSERT_TRUE(ClickButton(box, row.click));
    });
    EXPECT_EQ(row.act(), row.result);
    // Exactly one: neither a box that stayed away nor a second one after the click goes unnoticed.
    EXPECT_EQ(boxes, 1);
  }
}

// The drive list's drop-down has rows of the height the form gives its items.
TEST_F(WindowTest, TheDriveListsRowsAreAsHighAsTheFormAsks) {
  for (const bool backup : {true, false}) {
    SCOPED_TRACE(backup ? "backup" : "restore");
    auto w = Open(backup);
    // An empty list has no row to measure, so two are put in where the window offers no drives.
    if (Named<QComboBox>(*w, "DiskBox")->count() == 0)
      Named<QComboBox>(*w, "DiskBox")->addItems({"A:", "B:"});
    // The rows are measured while the drop-down is open, when the view is laid out for showing.
    Named<QComboBox>(*w, "DiskBox")->showPopup();
    EXPECT_EQ(Named<QComboBox>(*w, "DiskBox")
                  ->view()
                  ->visualRect(Named<QComboBox>(*w, "DiskBox")->model()->index(0, 0))
                  .height(),
              13);
    Named<QComboBox>(*w, "DiskBox")->hidePopup();
  }
}

// A stop asked for while a prompt for a medium stands open (a SIGTERM) closes the box,
// and the prompt gives up, as at the end of the input on the command line.
TEST_F(RealBoxTest, AStopClosesAPromptForAMedium) {
  TBackupFrm backup(EnvOf("Zabezpiecz", FileSystem::Default()), real);
  backup.show();
  const StopOnSignals stop;
  // The driver calls back again and again while the box stands open, so this counts the looks
  // taken at it, not the boxes.
  int seen = 0;
  bool clicked = false;
  ModalDriver driver([&](QWidget* box) {
    // Asked for only at the first look, when the box is certainly open; a stop before that would
    // test a prompt that never had to close.
    if (++seen == 1) RequestStop();
    // Left open a second after the stop: closed here, so that the test ends.
    if (seen == 100) clicked = ClickButton(box, "OK");
  });
  EXPECT_FALSE(backup.Ui().PromptForMedium("Włóż dyskietkę do stacji dysków A"));
  // Shows that the prompt really opened and did not just give up at once.
  EXPECT_GE(seen, 1);
  // Still false, so the stop closed the box and not the emergency click on OK.
  EXPECT_FALSE(clicked);
}

// The picker opens at the folder in the edit, or at the program folder where the edit
// names none, and speaks Polish.
TEST_F(RealBoxTest, FolderButtonOpensThePlatformsFolderPicker) {
  const std::string picked = tmp.Sub("wybrany");
  // typed goes into the field and start is where the picker must open: a folder that exists is
  // used as it is, an empty or unknown one gives way to the program folder.
  const struct {
    const char* name;
    std::string typed;
    std::string start;
  } rows[] = {{"a folder", tmp.path(), tmp.path()},
              {"an empty field", "", program_dir},
              {"a missing folder", tmp.path() + "brak", program_dir}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TBackupFrm w(EnvOf("Zabezpiecz", FileSystem::Default()), real);
    w.show();
    Named<RadioGroup>(w, "DiskDest")->SetItemIndex(1);
    Named<QLineEdit>(w, "EdLok")->setText(QString::fromStdString(row.typed));
    // Filled in by the callback and checked after the click, when the picker has already closed.
    QString caption;
    QString opened_at;
    QStringList buttons;
    ModalDriver driver([&](QWidget* widget) {
      auto* picker = qobject_cast<QFileDialog*>(widget);
      ASSERT_NE(picker, nullptr);
      caption = picker->windowTitle();
      opened_at = picker->directory().absolutePath();
      for (const auto* button : picker->findChildren<QPushButton*>()) buttons << button->text();
      picker->setDirectory(QString::fromStdString(picked));
      // QFileDialog declares accept() protected while QDialog has it public, so the call goes
      // through the base. It is virtual, so the picker's own version still runs and takes over the
      // folder set above.
      static_cast<QDialog*>(picker)->accept();
    });
    Named<QToolButton>(w, "LokBtn")->click();
    EXPECT_EQ(caption, "Folder docelowy");
    // Both sides pass through QDir, which drops the slash at the end that the fixture's paths
    // carry.
    EXPECT_EQ(opened_at, QDir(QString::fromStdString(row.start)).absolutePath());
    // The & only marks the shortcut letter, so either spelling counts as the Polish button.
    EXPECT_TRUE(buttons.contains("&Anuluj") || buttons.contains("Anuluj"))
        << buttons.join(", ").toStdString();
    // The picker hands the folder back without a closing slash, so the last character of picked is
    // left out of the comparison.
    EXPECT_EQ(Named<QLineEdit>(w, "EdLok")->text().toStdString(),
              picked.substr(0, picked.size() - 1));
  }
}

TEST_F(WindowTest, ProgressBarStaysExactAndNeverTurnsBusy) {
  auto w = OpenBackup();
  UserInterface& ui = w->Ui();
  // A QProgressBar whose minimum and maximum are both 0 turns into a busy indicator. A run with
  // nothing to count must therefore still get a range with a width.
  ui.StartProgress(0, 0);
  EXPECT_TRUE(Named<QProgressBar>(*w, "ProgressBar")->isVisible());
  EXPECT_EQ(Named<QProgressBar>(*w, "ProgressBar")->value(), 0);
  EXPECT_LT(Named<QProgressBar>(*w, "ProgressBar")->minimum(),
            Named<QProgressBar>(*w, "ProgressBar")->maximum());

  ui.StartProgress(0, 1000);
  EXPECT_EQ(Named<QProgressBar>(*w, "ProgressBar")->value(), 0);
  // Includes both sides of the end: 999 of 1000 must stay 999 and not be rounded up to a full bar.
  for (const int pos : {1, 437, 999, 1000}) {
    ui.SetProgress(pos);
    EXPECT_EQ(Named<QProgressBar>(*w, "ProgressBar")->value(), pos);
  }
  // Steps finer than a pixel wait for the next step that shows, or for the window's
  // next look at its events; the ends always show at once.
  ui.StartProgress(0, 1'000'000);
  // Seven millionths of the bar are far less than a pixel, so the value is read only after the
  // SetStatus that follows.
  ui.SetProgress(7);
  ui.SetStatus("Kopiowanie pliku: /x");
  EXPECT_EQ(Named<QProgressBar>(*w, "ProgressBar")->value(), 7);
  EXPECT_EQ(Named<QLabel>(*w, "StatusBar")->text(), "Kopiowanie pliku: /x");
  // The end of the range is read straight away, with no other call in between to push it through.
  ui.SetProgress(1'000'000);
  EXPECT_EQ(Named<QProgressBar>(*w, "ProgressBar")->value(), 1'000'000);
  ui.SetStatus("");
  EXPECT_EQ(Named<QLabel>(*w, "StatusBar")->text(), "");
}

// Escape answers a medium's prompt with Anuluj.
TEST_F(RealBoxTest, EscapeAnswersAMediumPromptWithAnuluj) {
  TBackupFrm backup(EnvOf("Zabezpiecz", FileSystem::Default()), real);
  backup.show();
  int seen = 0;
  ModalDriver driver([&](QWidget* box) {
    // Sent once only; seen remains 1 below if that one key closed the box.
    if (++seen == 1) QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_FALSE(backup.Ui().PromptForMedium("Włóż dyskietkę do stacji dysków A:"));
  EXPECT_EQ(seen, 1);
}

// "Anuluj" in either window stops a long run at its next block: the program folder and
// the set in the folder as they were, nothing left behind in either or below them, and
// the box, the note and the status bar say in the window's words what stayed.
TEST_F(WindowTest, AnulujStopsALongRunAndNothingIsLost) {
  // 4 << 20 is 4,194,304 against the 1024 of the tests below: the run has to last until the timer
  // catches it under way.
  WriteSampleProgramDir(program_dir, 4 << 20);
  const std::string dest = tmp.Sub("kopia");
  {
    // A complete backup first: it gives the restore a set to read and the next backup an earlier
    // copy that it must leave alone.
    auto w = OpenBackup();
    Named<RadioGroup>(*w, "DiskDest")->SetItemIndex(1);
    Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(dest));
    Named<QPushButton>(*w, "StartBtn")->click();
    ASSERT_TRUE(Named<QLabel>(*w, "NoteLbl")->text().startsWith("Kopia zapisana"));
  }
  // Both trees are taken after the complete backup and hold for both rows, since an interrupted
  // run may change neither folder.
  const auto program_before = FolderTree(program_dir);
  const auto dest_before = FolderTree(dest);
  const struct {
    const char* name;
    bool backup;
    const char* caption;
    const char* stayed;
  } rows[] = {{"backup", true, "Zabezpiecz",
               "Archiwizacja przerwana. Folder programu i wcześniejsza kopia w folderze "
               "docelowym pozostały bez zmian."},
              {"restore", false, "Odtwarzanie danych z kopii",
               "Odtwarzanie przerwane. Dane w folderze programu nie zostały zmienione."}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs.shown.clear();
    dialogs.Answer({true});  // the restore's warning
    auto w = Open(row.backup);
    EXPECT_TRUE(Named<QPushButton>(*w, "CancelBtn")->isHidden());
    ClickItem(Named<RadioGroup>(*w, row.backup ? "DiskDest" : "OdtworzSrc")->Item(1));
    Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(dest));
    // Pressed at the first step of the bar the window shows.
    bool clicked = false;
    // The click on Start comes back only when the run is over, so Anuluj has to be pressed from
    // within. The timer gets its turn whenever the run lets the window handle events.
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // Waits for a run that has really begun: the button is on view and the bar has left 0. Later
      // timeouts do nothing.
      if (clicked || !Named<QPushButton>(*w, "CancelBtn")->isVisible() ||
          Named<QProgressBar>(*w, "ProgressBar")->value() <= 0)
        return;
      // Set before the press, so that a timeout arriving during it does not press a second time.
      clicked = true;
      EXPECT_TRUE(Named<QLabel>(*w, "ProgressLbl")->isVisible());
      EXPECT_TRUE(Named<QLabel>(*w, "ProgressLbl")->text().contains("% "))
          << Named<QLabel>(*w, "ProgressLbl")->text().toStdString();
      QTest::mouseClick(Named<QPushButton>(*w, "CancelBtn"), Qt::LeftButton);
    });
    timer.start();
    Named<QPushButton>(*w, "StartBtn")->click();
    timer.stop();
    // Without the press the run would have finished normally, and the checks below would speak of
    // something else.
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(Named<QPushButton>(*w, "CancelBtn")->isHidden());
    EXPECT_TRUE(Named<QPushButton>(*w, "StartBtn")->isEnabled());
    EXPECT_EQ(FolderTree(program_dir), program_before);
    EXPECT_EQ(FolderTree(dest), dest_before);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().kind, BoxKind::kPlain);
    EXPECT_EQ(dialogs.shown.back().caption, row.caption);
    // The same outcome in three shapes: the box sets the two parts apart by an empty line, the
    // note by a line break, and the status bar shows the first part alone.
    EXPECT_EQ(dialogs.shown.back().text,
              "Przerwano na żądanie (Anuluj).\n\n" + std::string(row.stayed));
    EXPECT_EQ(Named<QLabel>(*w, "NoteLbl")->text().toStdString(),
              "Przerwano na żądanie (Anuluj).\n" + std::string(row.stayed));
    EXPECT_EQ(Named<QLabel>(*w, "StatusBar")->text().toStdString(),
              "Przerwano na żądanie (Anuluj).");
  }
}

// "Historia…" opens the list of runs over the window, newest first, the selected line's
// message in full below it; "Zamknij" closes it.
TEST_F(WindowTest, HistoryOpensTheListOfRuns) {
  WriteSampleProgramDir(program_dir, 1024);
  const std::string dest = tmp.Sub("kopia");
  auto w = OpenBackup();
  Named<RadioGroup>(*w, "DiskDest")->SetItemIndex(1);
  Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(dest));
  Named<QPushButton>(*w, "StartBtn")->click();
  // dest ends with a slash, so this names a folder inside it that does not exist, and the second
  // run fails where the first succeeded.
  Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(dest + "brak"));
  Named<QPushButton>(*w, "StartBtn")->click();
  int seen = 0;
  ModalDriver driver([&](QWidget* widget) {
    // The name is tested first, so seen counts only looks at the list; a second look at it is
    // counted but does nothing.
    if (widget->objectName() != "ListDialog" || seen++ > 0) return;
    auto* list = widget->findChild<QListWidget*>(QStringLiteral("ListLines"));
    auto* details = widget->findChild<QLabel*>(QStringLiteral("ListDetails"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(widget->windowTitle(), "Historia uruchomień");
    // One line for each of the two runs; fatal, because both items are read next.
    ASSERT_EQ(list->count(), 2);
    // The failed run came last and so stands first; the mark at the start of its line sets it
    // apart from the successful one.
    EXPECT_TRUE(list->item(0)->text().startsWith("BŁĄD  ")) << list->item(0)->text().toStdString();
    EXPECT_FALSE(list->item(1)->text().startsWith("BŁĄD  "));
    // Read before anything is selected here, so the newest run must already be the selected one
    // when the list opens.
    EXPECT_TRUE(details->text().contains("Podana ścieżka nie istnieje."))
        << details->text().toStdString();
    list->setCurrentRow(1);
    // Changing the row is enough to change the text below it.
    EXPECT_TRUE(details->text().contains(" - udana: 63 pliki")) << details->text().toStdString();
    EXPECT_TRUE(ClickButton(widget, "Zamknij"));
  });
  Named<QPushButton>(*w, "HistoryBtn")->click();
  EXPECT_EQ(seen, 1);
}

// A run goes on inside the click that started it, so a press of Anuluj or a repaint gets through
// only if calls like these let events in.
TEST_F(WindowTest, BothHandleEventsAtProgressAndStatus) {
  auto backup = OpenBackup();
  auto restore = OpenRestore();
  // A queued call waits in the event queue until somebody handles events. If the flag is set when
  // the call under test returns, that call has handled them itself.
  const auto handled_during = [](const std::function<void()>& call) {
    bool handled = false;
    QMetaObject::invokeMethod(
        qApp, [&handled] { handled = true; }, Qt::QueuedConnection);
    call();
    const bool during = handled;
    QCoreApplication::processEvents();  // leave nothing behind for the next row
    return during;
  };
  restore->Ui().StartProgress(0, 10);
  backup->Ui().StartProgress(0, 10);
  EXPECT_TRUE(handled_during([&] { restore->Ui().SetProgress(5); }));
  // Setting a new range handles no events by itself, unlike a step or a status text.
  EXPECT_FALSE(handled_during([&] { restore->Ui().StartProgress(0, 20); }));
  EXPECT_TRUE(handled_during([&] { restore->Ui().SetStatus("x"); }));
  EXPECT_TRUE(handled_during([&] { backup->Ui().SetProgress(5); }));
  EXPECT_TRUE(handled_during([&] { backup->Ui().SetStatus("x"); }));
}

// A run started while another holds the program folder stops at once, in both windows,
// the restore before its warning.
TEST_F(WindowTest, StartWhileAnotherRunHoldsTheFolderStops) {
  WriteSampleProgramDir(program_dir, 1024);
  const auto before = Snapshot(program_dir);
  // Holds the program folder until the end of the test, so over both windows.
  const test::FolderHeldElsewhere other(program_dir);
  // Fatal, as without the hold both windows would start real work.
  ASSERT_TRUE(other.held());
  const std::string busy = "W tym folderze programu trwa już archiwizacja lub odtwarzanie danych.";
  {
    auto w = OpenBackup();
    Named<RadioGroup>(*w, "DiskDest")->SetItemIndex(1);
    // A folder that exists is given, so the hold is the only thing left that can stop this run.
    Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(tmp.Sub("kopia")));
    Named<QPushButton>(*w, "StartBtn")->click();
    EXPECT_TRUE(Named<QPushButton>(*w, "StartBtn")->isEnabled());
  }
  {
    auto w = OpenRestore();
    // No answer has been prepared for the warning; it must not appear among the recorded boxes
    // below.
    Named<QPushButton>(*w, "StartBtn")->click();
    EXPECT_TRUE(Named<QPushButton>(*w, "StartBtn")->isEnabled());
  }
  // One box from each window and no other, with the same text under the window's own caption.
  EXPECT_EQ(dialogs.Lines(), (std::vector<std::string>{"Zabezpiecz | " + busy,
                                                       "Odtwarzanie danych z kopii | " + busy}));
  EXPECT_EQ(Snapshot(program_dir), before);
}

}  // namespace
}  // namespace mero::test
