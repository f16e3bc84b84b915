#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "common/gui/app_title.h"
#include "common/gui/frm_about.h"
#include "common/gui/radio_group.h"
#include "scripts/sample_set.h"
#include "tests/gui/window_fixture.h"

namespace mero::test {
namespace {

TEST(DefaultAppTitle, FileNameWithoutExtensionFirstLetterUpper) {
  const struct {
    const char* file;
    const char* title;
  } rows[] = {{"/opt/merolinta/Zabezpiecz", "Zabezpiecz"},
              {"/mnt/c/Merolinta/ZABEZPIECZ.EXE", "Zabezpiecz"},
              {"odtworz", "Odtworz"},
              {"/x/kopia.v2.exe", "Kopia.v2"},
              {"", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(DefaultAppTitle(row.file), row.title);
  }
}

using AboutBoxTest = WindowTest;

// What the box shows, as one text to compare between showings.
std::string Contents(TAboutBox& box) {
  std::string text = box.windowTitle().toStdString();
  for (QLabel* label : box.findChildren<QLabel*>()) text += "|" + label->text().toStdString();
  return text;
}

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
    std::unique_ptr<QWidget> window;
    QLineEdit* edit = nullptr;
    QPushButton* about_button = nullptr;
    if (row.backup) {
      auto w = OpenBackup();
      edit = w->EdLok;
      about_button = w->Button1;
      window = std::move(w);
    } else {
      auto w = OpenRestore();
      edit = w->EdLok;
      about_button = w->Button1;
      window = std::move(w);
    }
    TAboutBox about(row.layout, window.get());
    static_cast<void>(row.backup ? (static_cast<TBackupFrm*>(window.get())->SetAboutBox(&about), 0)
                                 : (static_cast<TOdtwForm*>(window.get())->SetAboutBox(&about), 0));
    // Activation would put the remembered folder back into the edit.
    edit->setText("zmienione");

    std::vector<std::string> seen;
    ModalDriver driver([&](QWidget* box) {
      EXPECT_EQ(box, &about);
      EXPECT_EQ(about.focusWidget(), about.Button1);
      seen.push_back(Contents(about));
      ASSERT_TRUE(ClickButton(box, "OK"));
    });
    about_button->click();
    about_button->click();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(about.windowTitle(), "O programie");
    EXPECT_EQ(about.ProductName->text(), "Merolinta");
    EXPECT_EQ(about.Label2->text(), "Wersja 4.0");
    EXPECT_EQ(about.ModuleName->text(), row.module);
    EXPECT_EQ(about.size(), row.layout.client);
    EXPECT_EQ(about.Panel1->geometry(), QRect(QPoint(8, 10), row.layout.panel));
    EXPECT_EQ(about.Button1->geometry(), QRect(row.layout.ok_button, QSize(75, 25)));
    EXPECT_EQ(about.ProgramIcon->geometry(), QRect(8, 8, 75, 67));
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_TRUE(about.isHidden());
    EXPECT_EQ(edit->text(), "zmienione");
  }
}

TEST(ProgramPicture, SixteenColoursAtItsSize) {
  const QImage picture = ProgramPicture();
  EXPECT_EQ(picture.size(), QSize(359, 354));
  EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
  EXPECT_EQ(picture.colorCount(), 16);
}

// The real Qt boxes, answered by clicking their buttons.
class RealBoxTest : public WindowTest {
 protected:
  QtDialogs real;
};

TEST_F(RealBoxTest, BoxesCarryTheirCaptionsIconsAndPolishButtons) {
  TBackupFrm backup(WindowEnv{program_dir, "/opt/merolinta/Zabezpiecz",
                              Env{FileSystem::Default(), drives}, real});
  TOdtwForm restore(
      WindowEnv{program_dir, "/opt/merolinta/Odtworz", Env{FileSystem::Default(), drives}, real});
  backup.show();
  restore.show();
  const std::string warning =
      "Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
      "danymi z archiwum. Kontynuować?";
  const struct {
    const char* name;
    std::function<bool()> act;
    const char* caption;
    std::string text;
    QMessageBox::Icon icon;
    std::vector<std::string> buttons;
    const char* click;
    bool result;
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
         backup.DiskDest->SetItemIndex(1);
         backup.EdLok->clear();
         backup.StartBtn->click();
         return backup.StartBtn->isEnabled();
       },
       "Zabezpiecz",
       "Folder docelowy musi być podany.",
       QMessageBox::NoIcon,
       {"OK"},
       "OK",
       true},
      {"restore warning declined",
       [&] {
         restore.StartBtn->click();
         return restore.StartBtn->isEnabled() && restore.CloseBtn->isEnabled();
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
    int boxes = 0;
    ModalDriver driver([&](QWidget* widget) {
      ++boxes;
      auto* box = qobject_cast<QMessageBox*>(widget);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle().toStdString(), row.caption);
      EXPECT_EQ(box->text().toStdString(), row.text);
      EXPECT_EQ(box->icon(), row.icon);
      EXPECT_EQ(ButtonTexts(box), row.buttons);
      EXPECT_EQ(box->defaultButton()->text().toStdString(), row.buttons.front());
      EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
      ASSERT_TRUE(ClickButton(box, row.click));
    });
    EXPECT_EQ(row.act(), row.result);
    EXPECT_EQ(boxes, 1);
  }
}

TEST_F(WindowTest, ProgressBarStaysExactAndNeverTurnsBusy) {
  auto w = OpenBackup();
  UserInterface& ui = w->Ui();
  ui.StartProgress(0, 0);
  EXPECT_TRUE(w->ProgressBar->isVisible());
  EXPECT_EQ(w->ProgressBar->value(), 0);
  EXPECT_LT(w->ProgressBar->minimum(), w->ProgressBar->maximum());

  ui.StartProgress(0, 1000);
  EXPECT_EQ(w->ProgressBar->value(), 0);
  for (const int pos : {1, 437, 999, 1000}) {
    ui.SetProgress(pos);
    EXPECT_EQ(w->ProgressBar->value(), pos);
  }
  // Steps finer than a pixel wait for the next step that shows, or for the window's
  // next look at its events; the ends always show at once.
  ui.StartProgress(0, 1'000'000);
  ui.SetProgress(7);
  ui.SetStatus("Kopiowanie pliku: /x");
  EXPECT_EQ(w->ProgressBar->value(), 7);
  EXPECT_EQ(w->StatusBar->text(), "Kopiowanie pliku: /x");
  ui.SetProgress(1'000'000);
  EXPECT_EQ(w->ProgressBar->value(), 1'000'000);
  ui.SetStatus("");
  EXPECT_EQ(w->StatusBar->text(), "");
}

TEST_F(WindowTest, BackupHandlesEventsAtProgressTheRestoreOnlyAtStatus) {
  auto backup = OpenBackup();
  auto restore = OpenRestore();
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
  EXPECT_FALSE(handled_during([&] { restore->Ui().SetProgress(5); }));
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
  const int held = ::open(program_dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::string busy = "W tym folderze programu trwa już archiwizacja lub odtwarzanie danych.";
  {
    auto w = OpenBackup();
    w->DiskDest->SetItemIndex(1);
    w->EdLok->setText(QString::fromStdString(tmp.Sub("kopia")));
    w->StartBtn->click();
    EXPECT_TRUE(w->StartBtn->isEnabled());
  }
  {
    auto w = OpenRestore();
    w->StartBtn->click();
    EXPECT_TRUE(w->StartBtn->isEnabled());
  }
  ::close(held);
  EXPECT_EQ(dialogs.Lines(), (std::vector<std::string>{"Zabezpiecz | " + busy,
                                                       "Odtwarzanie danych z kopii | " + busy}));
  EXPECT_EQ(Snapshot(program_dir), before);
}

}  // namespace
}  // namespace mero::test
