#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "common/gui/radio_group.h"
#include "scripts/sample_set.h"
#include "tests/gui/window_fixture.h"

namespace mero::test {
namespace {

// A backup through one window and a restore through the other put the program folder
// back as it was; the restore finds the folder that the backup remembered.
class RoundTripTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WriteSampleProgramDir(program_dir);
    original = Snapshot(program_dir);
  }

  // The user's damage that the restore must undo.
  void Damage() {
    WriteFile(program_dir + "Merolinta.exe", "zepsuty");
    std::filesystem::remove(program_dir + "Balto.px");
    ASSERT_NE(Snapshot(program_dir), original);
  }

  // Inserts a fresh medium into drive A at each prompt to insert one.
  void InsertMediaAtPrompts() {
    dialogs.on_box = [this](const ShownBox& box) {
      if (box.text.rfind("Włóż dyskietkę", 0) != 0) return;
      ++prompts;
      if (prompts > media) media = drives.AddMedium();
      drives.Insert(prompts, 'A');
      bar_at_prompts.push_back(bar != nullptr && bar->isVisible());
    };
  }

  std::map<std::string, std::string> original;
  int prompts = 0;
  int media = 0;
  QProgressBar* bar = nullptr;
  std::vector<bool> bar_at_prompts;
};

TEST_F(RoundTripTest, ThroughAFolder) {
  const std::string dest = tmp.Sub("kopia");
  {
    auto w = OpenBackup();
    bool locked = false;
    dialogs.on_box = [&](const ShownBox&) {
      locked = !Named<QPushButton>(*w, "StartBtn")->isEnabled() &&
               !Named<QPushButton>(*w, "ExitBtn")->isEnabled();
    };
    Named<RadioGroup>(*w, "DiskDest")->SetItemIndex(1);
    Named<QLineEdit>(*w, "EdLok")->setText(QString::fromStdString(dest));
    Named<QPushButton>(*w, "StartBtn")->click();
    // The success box carries the outcome line, and comes while the run holds the buttons.
    EXPECT_EQ(
        WithoutOutcome(dialogs.Lines()),
        (std::vector<std::string>{"Zabezpiecz | Archiwizacja danych zakończyła się pomyślnie"}));
    EXPECT_EQ(dialogs.Lines()[0].find("\n\nKopia zapisana w folderze " + dest + ": 63 pliki, "),
              std::string("Zabezpiecz | Archiwizacja danych zakończyła się pomyślnie").size());
    EXPECT_TRUE(locked);
    EXPECT_TRUE(Named<QProgressBar>(*w, "ProgressBar")->isHidden());
    // The note says where the backup went and how much it holds.
    EXPECT_TRUE(Named<QLabel>(*w, "NoteLbl")
                    ->text()
                    .startsWith(QString::fromStdString("Kopia zapisana w folderze " + dest +
                                                       ": 63 pliki, ")))
        << Named<QLabel>(*w, "NoteLbl")->text().toStdString();
    // The staging pair has moved into the folder.
    EXPECT_EQ(Snapshot(program_dir), original);
    EXPECT_TRUE(std::filesystem::exists(dest + "Merolinta#.001"));
    EXPECT_TRUE(std::filesystem::exists(dest + "Merolinta.001"));
    EXPECT_EQ(SavedBackupDir(), dest);
  }
  Damage();
  dialogs.shown.clear();
  dialogs.on_box = nullptr;
  dialogs.Answer({true});
  {
    auto w = OpenRestore();
    EXPECT_EQ(Named<QLineEdit>(*w, "EdLok")->text().toStdString(), dest);
    Named<RadioGroup>(*w, "OdtworzSrc")->SetItemIndex(1);
    Named<QPushButton>(*w, "StartBtn")->click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].caption, "Odtwarzanie danych z kopii");
    EXPECT_EQ(WithoutOutcome({dialogs.shown[1].text})[0],
              "Odtworzenie danych zakończyło się pomyślnie.");
    // A good fetch hides the bar before the files are recreated.
    EXPECT_TRUE(Named<QProgressBar>(*w, "ProgressBar")->isHidden());
  }
  EXPECT_EQ(Snapshot(program_dir), original);
  EXPECT_EQ(SavedBackupDir(), dest);
}

TEST_F(RoundTripTest, ThroughDiskettes) {
  InsertMediaAtPrompts();
  {
    auto w = OpenBackup();
    bar = Named<QProgressBar>(*w, "ProgressBar");
    Named<QPushButton>(*w, "StartBtn")->click();
    bar = nullptr;
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.front().text, "Włóż dyskietkę do stacji dysków A:");
    EXPECT_EQ(dialogs.shown.back().text.find("Archiwizacja danych zakończyła się pomyślnie\n\n"
                                             "Kopia zapisana na 1 dyskietce w stacji A: "),
              0u);
    EXPECT_TRUE(Named<QProgressBar>(*w, "ProgressBar")->isHidden());
  }
  // Packed before the first prompt, and the bar shown for the transfer.
  ASSERT_FALSE(bar_at_prompts.empty());
  EXPECT_TRUE(bar_at_prompts.front());
  EXPECT_FALSE(SettingsFileExists());
  Damage();
  dialogs.shown.clear();
  prompts = 0;
  drives.Insert(0, 'A');
  dialogs.Answer({true});
  {
    auto w = OpenRestore();
    Named<QPushButton>(*w, "StartBtn")->click();
    ASSERT_GE(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[1].text, "Włóż dyskietkę nr 1 do stacji dyskietek.");
    EXPECT_EQ(WithoutOutcome({dialogs.shown.back().text})[0],
              "Odtworzenie danych zakończyło się pomyślnie.");
    EXPECT_TRUE(Named<QProgressBar>(*w, "ProgressBar")->isHidden());
  }
  EXPECT_EQ(Snapshot(program_dir), original);
}

}  // namespace
}  // namespace mero::test
