#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backup/core/backup_run.h"
#include "backup/window/backup_window.h"
#include "common/commit/plan_file.h"
#include "common/platform/paths.h"
#include "common/platform/stop_request.h"
#include "common/run/history.h"
#include "common/run/undo_folders.h"
#include "common/settings/settings.h"
#include "common/window/window_ui.h"
#include "restore/window/restore_window.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/generations.h"
#include "tests/support/scripted_holders.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"
#include "tests/window/fake_view.h"

namespace mero::test {
namespace {

// Both windows' logic over a fake face: a program folder of its own, drives A and B as
// folders, and no settings file until a window writes one.
class WindowLogicTest : public ::testing::Test {
 protected:
  WindowLogicTest() : drives(tmp.Sub("drives")) {}

  WindowEnv EnvOf(const char* file, FileSystem& fs) {
    return WindowEnv{program_dir,
                     program_dir + file,
                     {settings_file, ""},
                     Env{fs, drives, TestMachine(), *holders},
                     {kDefaultBackupDirBackup, kDefaultBackupDirRestore}};
  }
  // The window before its first activation.
  std::unique_ptr<ProgramWindowLogic> Make(bool backup, FileSystem& fs = FileSystem::Default()) {
    if (backup) return std::make_unique<BackupWindow>(EnvOf("Zabezpiecz.exe", fs), view);
    return std::make_unique<RestoreWindow>(EnvOf("Odtworz.exe", fs), view);
  }
  std::unique_ptr<ProgramWindowLogic> Open(bool backup, FileSystem& fs = FileSystem::Default()) {
    auto w = Make(backup, fs);
    w->Activated();
    return w;
  }
  // Chooses the folder, as a click on the group's second item does, and types `folder`.
  static void ChooseFolder(ProgramWindowLogic& w, FakeView& v, const std::string& folder) {
    v.SetChoice(1);
    w.ChoiceChanged();
    v.SetText(Control::kEdit, folder);
  }
  // Whether Start and the exit button were enabled at each box, as "on"/"off" pairs.
  void WatchButtons() {
    view.on_box = [this](const FakeView::Box&) {
      buttons_at_boxes.push_back(std::string(view.Enabled(Control::kStart) ? "on" : "off") + "/" +
                                 (view.Enabled(Control::kExit) ? "on" : "off"));
    };
  }
  // A set in the folder `dest` of another program folder, whose Ferno.db says it came
  // from the set, and the window's records as they were before any restore; `dest` is
  // empty where the backup failed.
  struct SetToRestore {
    std::string dest;
    std::map<std::string, std::string> backed_up;
    std::map<std::string, std::string> today;
  };
  SetToRestore MakeSetToRestore() {
    const std::string source = tmp.Sub("zrodlo");
    SetToRestore made{tmp.Sub("kopia"), {}, {}};
    WriteSampleProgramDir(source);
    WriteFile(source + "Ferno.db", "z kopii");
    made.backed_up = Snapshot(source);
    TestMachineClock clock;
    Env env{FileSystem::Default(), drives, clock};
    FakeUi quiet;
    if (!RunBackup({source, {made.dest}}, env, quiet).done()) made.dest.clear();
    WriteSampleProgramDir(program_dir);
    made.today = Snapshot(program_dir);
    return made;
  }
  std::string SavedBackupDir() const {
    return ReadIniString(FileSystem::Default(), settings_file, "Config", "BackupDir", "<none>");
  }

  TempDir tmp;
  FakeDrives drives;
  std::string program_dir = tmp.Sub("program");
  std::string settings_file = tmp.Sub("config") + "MeroBackRes.Ini";
  FakeView view;
  std::vector<std::string> buttons_at_boxes;
  FileHolders* holders = &FileHolders::Nobody();
};

TEST_F(WindowLogicTest, FirstActivationFillsTheWindow) {
  const struct {
    const char* name;
    bool backup;
    std::map<Control, std::string> texts;
    const char* title_before;
    const char* title_after;
    const char* default_dir;
    Control focus;
  } rows[] = {
      {"backup",
       true,
       {{Control::kWindow, "Archiwizacja danych - Merolinta"},
        {Control::kChoice, "Archiwizacja"},
        {Control::kFirstItem, "na &dyskietki"},
        {Control::kSecondItem, "do &wybranego foldera"},
        {Control::kLabel, "&Folder docelowy"},
        {Control::kStart, "&Start"},
        {Control::kExit, "Za&kończ"},
        {Control::kStatus, "Folder źródłowy: @prog"},
        {Control::kNote, ""},
        {Control::kEdit, "C:\\Merolinta\\"}},
       "Zabezpiecz",
       "Zabezpiecz",
       "C:\\Merolinta\\",
       Control::kStart},
      {"restore",
       false,
       {{Control::kWindow, "Odtwarzanie danych z kopii - Merolinta"},
        {Control::kChoice, "Odtwórz z kopii"},
        {Control::kFirstItem, "na dyskietce"},
        {Control::kSecondItem, "innej lokalizacji"},
        {Control::kLabel, "Folder źródłowy"},
        {Control::kStart, "&Start"},
        {Control::kExit, "Za&kończ"},
        {Control::kStatus, "Folder docelowy: @prog"},
        {Control::kNote, ""},
        {Control::kSetLabel, "Kopia do odtworzenia"},
        {Control::kEdit, "C:\\Wertalo\\"}},
       "Odtworz",
       "Odtwarzanie danych z kopii",
       "C:\\Wertalo\\",
       Control::kChoice},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    view = FakeView();
    auto w = Make(row.backup);
    EXPECT_EQ(w->AppTitle(), row.title_before);
    // The restore learns its program folder only when activated.
    EXPECT_EQ(w->ProgramDir(), row.backup ? program_dir : "");
    EXPECT_TRUE(view.texts.empty());

    w->Activated();
    std::map<Control, std::string> expected;
    for (const auto& [control, text] : row.texts) expected[control] = Expand(text, program_dir, "");
    EXPECT_EQ(view.texts, expected);
    EXPECT_EQ(w->AppTitle(), row.title_after);
    EXPECT_EQ(w->ProgramDir(), program_dir);
    EXPECT_EQ(w->BackupDir(), row.default_dir);
    EXPECT_EQ(view.choice, 0);
    EXPECT_EQ(view.drives, std::vector<std::string>{"A"});
    EXPECT_EQ(view.drive, 0);
    for (const Control hidden :
         {Control::kLabel, Control::kEdit, Control::kBrowse, Control::kDriveBox}) {
      EXPECT_FALSE(view.Visible(hidden));
    }
    // The backup's form shows its bar until activation; the restore's hides it itself.
    EXPECT_EQ(view.hidden.count(Control::kProgress), row.backup ? 1u : 0u);
    EXPECT_EQ(view.focus, row.focus);
    EXPECT_EQ(w->Layout().tab_order.front(), row.focus);
    EXPECT_TRUE(view.boxes.empty());

    // A remembered folder replaces the default in both.
    SaveBackupDir(FileSystem::Default(), {settings_file, ""}, "D:\\Kopie\\");
    FakeView again;
    auto second = row.backup ? std::unique_ptr<ProgramWindowLogic>(std::make_unique<BackupWindow>(
                                   EnvOf("Zabezpiecz.exe", FileSystem::Default()), again))
                             : std::make_unique<RestoreWindow>(
                                   EnvOf("Odtworz.exe", FileSystem::Default()), again);
    second->Activated();
    EXPECT_EQ(again.Text(Control::kEdit), "D:\\Kopie\\");
    std::filesystem::remove(settings_file);
  }
}

TEST_F(WindowLogicTest, LocationControlsFollowTheChoice) {
  const struct {
    const char* name;
    std::map<char, DriveType> types;
    bool drive_list_shown;
  } rows[] = {{"drive A only", {{'A', DriveType::Removable}}, false},
              {"drives A and B", {{'A', DriveType::Removable}, {'B', DriveType::Removable}}, true},
              {"no removable drive", {{'A', DriveType::Fixed}}, false}};
  for (const bool backup : {true, false}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(backup ? "backup, " : "restore, ") + row.name);
      drives.types = row.types;
      view = FakeView();
      auto w = Open(backup);
      EXPECT_EQ(view.Visible(Control::kDriveBox), row.drive_list_shown);
      view.SetChoice(1);
      w->ChoiceChanged();
      for (const Control c : {Control::kLabel, Control::kEdit, Control::kBrowse}) {
        EXPECT_TRUE(view.Visible(c));
      }
      EXPECT_FALSE(view.Visible(Control::kDriveBox));
      view.SetChoice(0);
      w->ChoiceChanged();
      for (const Control c : {Control::kLabel, Control::kEdit, Control::kBrowse}) {
        EXPECT_FALSE(view.Visible(c));
      }
      EXPECT_EQ(view.Visible(Control::kDriveBox), row.drive_list_shown);
    }
  }
}

// How one Start ends, in either window: the boxes in order ("caption | text"), the state
// of Start and the exit button at each, and what the settings file holds afterwards.
struct Ending {
  const char* name;
  bool backup;
  const char* typed;  // "@dest" for the destination; "" for an empty field
  bool with_set;      // the folder holds a backup set
  std::vector<bool> answers;
  void (*faults)(FaultyFileSystem&);
  std::vector<std::string> boxes;  // a line ending in "…" matches by its start
  std::vector<std::string> buttons;
  const char* backup_dir;  // BackupDir afterwards
  const char* saved;       // the setting afterwards
};

TEST_F(WindowLogicTest, StartEndsWithTheButtonsBackAndSavesOnlyAGoodBackupFolder) {
  // A file of the set, as packing reads it: the history is read too, before and after.
  const auto read_error = [](FaultyFileSystem& fs) {
    fs.FailNth(Op::kRead, 1, EIO, "Merolinta.exe");
  };
  const std::vector<Ending> rows = {
      {"backup into a folder typed without its separator",
       true,
       "@bare",
       false,
       {},
       nullptr,
       {"Zabezpiecz | Archiwizacja danych zakończyła się pomyślnie…"},
       {"off/off"},
       "@dest",
       "@dest"},
      {"backup, empty field",
       true,
       "",
       false,
       {},
       nullptr,
       {"Zabezpiecz | Folder docelowy musi być podany."},
       {"off/off"},
       "C:\\Merolinta\\",
       "<none>"},
      {"backup, folder missing",
       true,
       "@destbrak",
       false,
       {},
       nullptr,
       {"Zabezpiecz | Podana ścieżka nie istnieje.…"},
       {"off/off"},
       "@destbrak@sep",
       "<none>"},
      {"backup, read error while packing",
       true,
       "@dest",
       false,
       {},
       read_error,
       {"Zabezpiecz | Błąd wejścia/wyjścia…"},
       {"on/on"},
       "C:\\Merolinta\\",  // the run raised before it said what it took
       "<none>"},
      // From a folder the set is found and read before the warning, while the run is
      // under way.
      {"restore, warning answered No once the set is read",
       false,
       "@dest",
       true,
       {false},
       nullptr,
       {"Uwaga | Uwaga! Odtworzenie danych spowoduje zastąpienie bieżących danych\n"
        "danymi z archiwum. Kontynuować?\n\nDane w folderze programu @prog zostaną zastąpione "
        "kopią z foldera @dest."},
       {"off/off"},
       "@dest",
       "<none>"},
      {"restore, empty field: said before any warning",
       false,
       "",
       false,
       {},
       nullptr,
       {"Odtwarzanie danych z kopii | Folder źródłowy musi być podany."},
       {"off/off"},
       "C:\\Wertalo\\",
       "<none>"},
      {"restore from a folder",
       false,
       "@dest",
       true,
       {true},
       nullptr,
       {"Uwaga | …", "Odtwarzanie danych z kopii | Odtworzenie danych zakończyło się pomyślnie.…"},
       {"off/off", "off/off"},
       "@dest",
       "<none>"},
  };
  for (const Ending& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir run;
    program_dir = run.Sub("program");
    const std::string dest = run.Sub("kopia");
    WriteSampleProgramDir(program_dir);
    std::filesystem::remove(settings_file);
    // Read when the backup window opens, it would take the first failed read.
    std::filesystem::remove(HistoryBeside({settings_file, ""}).shared);
    if (row.with_set) {
      FakeView backup_view;
      BackupWindow backup(EnvOf("Zabezpiecz.exe", FileSystem::Default()), backup_view);
      backup.Activated();
      ChooseFolder(backup, backup_view, dest);
      backup.StartClicked();
      ASSERT_EQ(backup_view.boxes.size(), 1u);
      std::filesystem::remove(settings_file);
    }
    view = FakeView();
    view.Answer(row.answers);
    buttons_at_boxes.clear();
    FaultyFileSystem fs;
    if (row.faults != nullptr) row.faults(fs);
    auto w = Open(row.backup, fs);
    WatchButtons();
    ChooseFolder(*w, view, Expand(row.typed, program_dir, dest));
    w->StartClicked();

    const std::vector<std::string> lines = view.Lines();
    ASSERT_EQ(lines.size(), row.boxes.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string expected = Expand(row.boxes[i], program_dir, dest);
      const std::string ellipsis = "…";
      if (expected.ends_with(ellipsis)) {
        expected.resize(expected.size() - ellipsis.size());
        EXPECT_EQ(lines[i].substr(0, expected.size()), expected);
      } else {
        EXPECT_EQ(lines[i], expected);
      }
    }
    EXPECT_EQ(buttons_at_boxes, row.buttons);
    EXPECT_TRUE(view.Enabled(Control::kStart));
    EXPECT_TRUE(view.Enabled(Control::kExit));
    EXPECT_EQ(view.Text(Control::kEdit), Expand(row.typed, program_dir, dest));
    EXPECT_EQ(w->BackupDir(), Expand(row.backup_dir, program_dir, dest));
    EXPECT_EQ(SavedBackupDir(), Expand(row.saved, program_dir, dest));
    EXPECT_EQ(fs.OpenFiles(), 0);
  }
}

// Another program holding the records: Start names it and asks again, Ponów tries once
// more, Anuluj leaves everything as it was.
TEST_F(WindowLogicTest, AProgramHoldingTheRecordsIsNamedAndStartAsksAgain) {
  const std::string held_for_writing =
      "Plik @progFerno.db jest otwarty do zapisu przez program merolinta (proces 4242). Zamknij "
      "program Merolinta i spróbuj ponownie.";
  const std::string held =
      "Plik @progFerno.db jest otwarty przez program merolinta (proces 4242). Zamknij program "
      "Merolinta i spróbuj ponownie.";
  const struct {
    const char* label;
    bool backup;
    std::vector<bool> answers;  // Ponów or Anuluj, then the warning's Yes
    std::vector<std::string> boxes;
    bool done;
    // Anuluj is the user ending the run, not a refusal; the history still names who held
    // the records.
    std::string recorded;
  } rows[] = {
      {"the backup, Ponów",
       true,
       {true},
       {"Zabezpiecz | " + held_for_writing, "Zabezpiecz | Archiwizacja danych zakończyła się…"},
       true,
       "sukces | "},
      {"the backup, Anuluj",
       true,
       {false},
       {"Zabezpiecz | " + held_for_writing},
       false,
       "anulowano | Przerwano na żądanie (Anuluj). " + held_for_writing},
      {"the restore, Ponów",
       false,
       {true, true},
       {"Odtwarzanie danych z kopii | " + held, "Uwaga | …",
        "Odtwarzanie danych z kopii | Odtworzenie danych zakończyło się pomyślnie.…"},
       true,
       "sukces | "},
      {"the restore, Anuluj",
       false,
       {false},
       {"Odtwarzanie danych z kopii | " + held},
       false,
       "anulowano | Przerwano na żądanie (Anuluj). " + held},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir run;
    program_dir = run.Sub("program");
    const std::string dest = run.Sub("kopia");
    WriteSampleProgramDir(program_dir);
    std::filesystem::remove(settings_file);
    holders = &FileHolders::Nobody();
    if (!row.backup) {
      FakeView backup_view;
      BackupWindow backup(EnvOf("Zabezpiecz.exe", FileSystem::Default()), backup_view);
      backup.Activated();
      ChooseFolder(backup, backup_view, dest);
      backup.StartClicked();
      ASSERT_EQ(backup_view.boxes.size(), 1u);
    }
    ScriptedHolders script;
    script.starts.push_back(HeldBy(program_dir + "Ferno.db"));
    holders = &script;
    const auto before = FolderTree(program_dir);
    const auto dest_before = FolderTree(dest);
    view = FakeView();
    view.Answer(row.answers);
    auto w = Open(row.backup);
    ChooseFolder(*w, view, dest);
    w->StartClicked();

    ASSERT_EQ(view.boxes.size(), row.boxes.size());
    EXPECT_EQ(view.boxes[0].kind, BoxKind::kRetry);
    for (std::size_t i = 0; i < row.boxes.size(); ++i) {
      std::string expected = Expand(row.boxes[i], program_dir, dest);
      if (expected.ends_with("…")) {
        expected.resize(expected.size() - std::string("…").size());
        EXPECT_EQ(view.Lines()[i].substr(0, expected.size()), expected);
      } else {
        EXPECT_EQ(view.Lines()[i], expected);
      }
    }
    EXPECT_EQ(script.watched.size(), row.done ? 2u : 1u);
    EXPECT_EQ(script.open_watches, 0);
    EXPECT_TRUE(view.Enabled(Control::kStart));
    if (!row.done) {
      EXPECT_EQ(FolderTree(program_dir), before);
      EXPECT_EQ(FolderTree(dest), dest_before);
      EXPECT_NE(view.Text(Control::kNote).find("merolinta (proces 4242)"), std::string::npos)
          << view.Text(Control::kNote);
    }
    const auto runs = ReadHistory(FileSystem::Default(), HistoryBeside({settings_file, ""}));
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(std::string(ResultWord(runs.back().result)) + " | " + runs.back().message,
              Expand(row.recorded, program_dir, dest));
    EXPECT_EQ(runs.back().Named(kHolderField).empty(), row.done);
  }
}

TEST_F(WindowLogicTest, DiskettesGoToTheChosenDrive) {
  WriteSampleProgramDir(program_dir);
  const struct {
    const char* name;
    bool backup;
    std::map<char, DriveType> types;
    int chosen;  // -1 leaves the list as activation left it
    char letter;
  } rows[] = {
      {"backup, drive B only", true, {{'B', DriveType::Removable}}, -1, 'B'},
      {"backup, A and B, B chosen",
       true,
       {{'A', DriveType::Removable}, {'B', DriveType::Removable}},
       1,
       'B'},
      {"backup, no removable drive", true, {}, -1, 'A'},
      {"restore, A and B, B chosen",
       false,
       {{'A', DriveType::Removable}, {'B', DriveType::Removable}},
       1,
       'B'},
      {"restore, no removable drive", false, {}, -1, 'A'},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    drives.types = row.types;
    drives.calls.clear();
    view = FakeView();
    if (!row.backup) view.Answer({true});  // the warning
    auto w = Open(row.backup);
    // Without a removable drive the backup window opens on the folder: the user chooses
    // the diskettes.
    view.SetChoice(0);
    w->ChoiceChanged();
    if (row.chosen >= 0) view.drive = row.chosen;
    w->StartClicked();
    // The drive is empty: after the prompt its check asks whether to try again.
    ASSERT_FALSE(view.boxes.empty());
    EXPECT_EQ(view.boxes.back().kind, BoxKind::kQuestion);
    EXPECT_NE(view.boxes.back().text.find(std::string(": ") + row.letter), std::string::npos)
        << view.boxes.back().text;
    EXPECT_NE(
        std::find(drives.calls.begin(), drives.calls.end(), std::string("change ") + row.letter),
        drives.calls.end());
  }
}

// Anuluj at a medium's prompt is the user ending the run, and the history records it so;
// a drive that stays without a medium, the retry answered No, is not.
TEST_F(WindowLogicTest, AnulujAtTheMediumsPromptIsRecordedAsTheUsersStop) {
  WriteSampleProgramDir(program_dir);
  const auto before = FolderTree(program_dir);
  const struct {
    const char* name;
    bool backup;
    bool cancel;  // Anuluj at the prompt; else OK, and No to trying the empty drive again
    HistoryResult result;
    const char* message;
  } rows[] = {
      {"backup, Anuluj", true, true, HistoryResult::kCancelled,
       "Przerwano na żądanie (Anuluj). Włóż dyskietkę do stacji dysków A: - nośnika nie "
       "włożono."},
      {"restore, Anuluj", false, true, HistoryResult::kCancelled,
       "Przerwano na żądanie (Anuluj). Włóż dyskietkę nr 1 do stacji dyskietek. - nośnika "
       "nie włożono."},
      {"backup, no medium", true, false, HistoryResult::kFailure, "Brak gotowości stacji: A"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    view = FakeView();
    view.cancel_media = row.cancel;
    if (!row.backup) view.Answer({true});  // the warning
    auto w = Open(row.backup);
    view.SetChoice(0);
    w->ChoiceChanged();
    w->StartClicked();
    EXPECT_FALSE(w->Running());
    EXPECT_EQ(FolderTree(program_dir), before);
    const auto runs = ReadHistory(FileSystem::Default(), HistoryBeside({settings_file, ""}));
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().program, row.backup ? "Zabezpiecz" : "Odtworz");
    EXPECT_EQ(runs.back().result, row.result);
    EXPECT_EQ(runs.back().message, row.message);
  }
}

// A backup into the program folder is refused, so the backup window never offers it:
// where the default or the remembered folder is the program folder, as on a Windows
// install into C:\Merolinta\, the edit starts empty. The restore's source may be any.
TEST_F(WindowLogicTest, TheBackupWindowNeverOffersTheProgramFolder) {
  const std::string bare = program_dir.substr(0, program_dir.size() - 1);
  const struct {
    const char* name;
    bool backup;
    std::string remembered;  // "" for none
    std::string offered;
  } rows[] = {
      {"backup, the default is the program folder", true, "", ""},
      {"backup, the program folder remembered without its separator", true, bare, ""},
      {"backup, another folder remembered", true, tmp.Sub("kopia"), tmp.Sub("kopia")},
      {"restore, the default is the program folder", false, "", program_dir},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(settings_file);
    if (!row.remembered.empty())
      SaveBackupDir(FileSystem::Default(), {settings_file, ""}, row.remembered);
    view = FakeView();
    WindowEnv env = EnvOf(row.backup ? "Zabezpiecz.exe" : "Odtworz.exe", FileSystem::Default());
    env.defaults = {program_dir, program_dir};
    std::unique_ptr<ProgramWindowLogic> w;
    if (row.backup) {
      w = std::make_unique<BackupWindow>(env, view);
    } else {
      w = std::make_unique<RestoreWindow>(env, view);
    }
    w->Activated();
    EXPECT_EQ(view.Text(Control::kEdit), row.offered);
    EXPECT_EQ(w->BackupDir(), row.offered);
  }
}

// The backup window opens on where the last good backup went, which it remembers beside
// the folder; without a removable drive, on the folder. A backup onto media writes the
// setting only over a remembered folder, and a failed backup not at all.
TEST_F(WindowLogicTest, TheBackupWindowOpensWhereTheLastGoodBackupWent) {
  WriteSampleProgramDir(program_dir);
  const auto mode = [this] { return LoadBackupMode(FileSystem::Default(), {settings_file, ""}); };
  const struct {
    const char* name;
    bool removable;
    std::optional<BackupMode> remembered;
    int opens_on;
  } rows[] = {
      {"nothing remembered", true, std::nullopt, 0},
      {"the folder remembered", true, BackupMode::kFolder, 1},
      {"media remembered", true, BackupMode::kMedia, 0},
      {"nothing remembered, no removable drive", false, std::nullopt, 1},
      {"media remembered, no removable drive", false, BackupMode::kMedia, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(settings_file);
    if (row.remembered) SaveBackupMode(FileSystem::Default(), {settings_file, ""}, *row.remembered);
    drives.types = row.removable ? std::map<char, DriveType>{{'A', DriveType::Removable}}
                                 : std::map<char, DriveType>{{'A', DriveType::Fixed}};
    view = FakeView();
    auto w = Open(true);
    EXPECT_EQ(view.choice, row.opens_on);
    EXPECT_EQ(view.Visible(Control::kEdit), row.opens_on == 1);
  }

  drives.types = {{'A', DriveType::Removable}};
  std::filesystem::remove(settings_file);
  const std::string dest = tmp.Sub("kopia");
  {
    SCOPED_TRACE("a folder that does not exist: nothing remembered");
    view = FakeView();
    auto w = Open(true);
    ChooseFolder(*w, view, tmp.path() + "brak");
    w->StartClicked();
    EXPECT_EQ(mode(), std::nullopt);
  }
  {
    SCOPED_TRACE("a good backup into a folder");
    view = FakeView();
    auto w = Open(true);
    ChooseFolder(*w, view, dest);
    w->StartClicked();
    EXPECT_EQ(mode(), BackupMode::kFolder);
    view = FakeView();
    auto next = Open(true);
    EXPECT_EQ(view.choice, 1);
    EXPECT_EQ(view.Text(Control::kEdit), dest);
  }
  {
    SCOPED_TRACE("a good backup onto media");
    drives.Insert(drives.AddMedium());
    view = FakeView();
    auto w = Open(true);
    view.SetChoice(0);
    w->ChoiceChanged();
    w->StartClicked();
    ASSERT_FALSE(view.Lines().empty());
    EXPECT_NE(view.Lines().back().find("Archiwizacja danych zakończyła się pomyślnie"),
              std::string::npos)
        << view.Lines().back();
    EXPECT_EQ(mode(), BackupMode::kMedia);
    view = FakeView();
    auto next = Open(true);
    EXPECT_EQ(view.choice, 0);
  }
}

// The picker asks for the folder the label names and opens at the folder in the edit,
// or at the program folder where the edit names none; a cancelled pick changes nothing.
TEST_F(WindowLogicTest, FolderPickerStartsAtTheEditsFolderOrTheProgramFolder) {
  const std::string existing = tmp.Sub("stara kopia");
  const struct {
    const char* name;
    bool backup;
    std::string typed;
    std::string start;
  } rows[] = {
      {"backup, an existing folder", true, existing, existing},
      {"backup, a missing folder", true, tmp.path() + "brak", program_dir},
      {"restore, an empty field", false, "", program_dir},
      {"restore, an existing folder", false, existing, existing},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    view = FakeView();
    auto w = Open(row.backup);
    ChooseFolder(*w, view, row.typed);
    view.chosen_folder = "";
    w->BrowseClicked();
    EXPECT_EQ(view.Text(Control::kEdit), row.typed);
    view.chosen_folder = "/srv/nowa kopia";
    w->BrowseClicked();
    EXPECT_EQ(view.Text(Control::kEdit), "/srv/nowa kopia");
    const std::string caption = row.backup ? "Folder docelowy" : "Folder źródłowy";
    EXPECT_EQ(view.pickers,
              (std::vector<std::string>{caption + " | " + row.start, caption + " | " + row.start}));
    EXPECT_TRUE(view.boxes.empty());
  }
}

// The exit button closes the window; the close box during a run keeps it until the run
// has ended, so that the run never loses its window.
TEST_F(WindowLogicTest, ClosingDuringARunAsksAndAboutShowsTheBox) {
  WriteSampleProgramDir(program_dir);
  const auto before = Snapshot(program_dir);
  const std::string dest = tmp.Sub("kopia");
  auto w = Open(true);
  w->AboutClicked();
  EXPECT_EQ(view.about_shown, 1);
  EXPECT_TRUE(w->CloseRequested());
  EXPECT_TRUE(view.boxes.empty());

  // Asked twice while the run goes on: No keeps it running, Yes stops it at its next
  // block, and the window closes once it has ended.
  ChooseFolder(*w, view, dest);
  std::vector<bool> closed_at_once;
  view.on_events = [&] {
    if (closed_at_once.size() == 2) return;
    view.Answer({closed_at_once.size() == 1});
    closed_at_once.push_back(w->CloseRequested());
    EXPECT_EQ(view.closed, 0);
  };
  w->StartClicked();
  EXPECT_EQ(closed_at_once, (std::vector<bool>{false, false}));
  ASSERT_GE(view.boxes.size(), 2u);
  EXPECT_EQ(view.boxes[0].kind, BoxKind::kCaution);
  EXPECT_EQ(view.boxes[0].text,
            "Archiwizacja jeszcze trwa. Przerwać ją i zamknąć okno? Dotychczasowa kopia i dane w "
            "folderze programu pozostaną bez zmian.");
  EXPECT_EQ(view.closed, 1);
  EXPECT_FALSE(w->Running());
  EXPECT_EQ(Snapshot(program_dir), before);
  EXPECT_TRUE(FolderTree(dest).empty());
  // What stayed, told before the window goes.
  EXPECT_EQ(view.boxes.back().text,
            "Przerwano na żądanie (zamknięcie okna).\n\nArchiwizacja przerwana. Folder programu "
            "i folder docelowy pozostały bez zmian.");

  view.on_events = nullptr;
  w->ExitClicked();
  EXPECT_EQ(view.closed, 2);
}

// A prompt for a medium shows the medium's number in the status line and asks with OK
// and Anuluj; Anuluj, and a stop asked for while its box stands open (a SIGTERM; the
// face closes the box then), end the wait.
TEST(WindowUiTest, APromptForAMediumEndsAtAnulujOrAStop) {
  const struct {
    const char* name;
    bool cancel;
    bool stop;
  } rows[] = {{"OK", false, false}, {"Anuluj", true, false}, {"stopped while open", false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeView view;
    view.cancel_media = row.cancel;
    WindowUi ui(view, {[] { return std::string("Archiwizacja"); }, "", ""}, true);
    const StopOnSignals stop;
    view.on_box = [&](const FakeView::Box&) {
      if (row.stop) RequestStop();
    };
    ui.ShowMediumNumber(2);
    EXPECT_EQ(view.Text(Control::kStatus), "Dyskietka nr 2 (oznacz ją tym numerem)");
    EXPECT_EQ(ui.PromptForMedium("Włóż dyskietkę do stacji dysków A"), !row.stop && !row.cancel);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].kind, BoxKind::kMedium);
  }
}

// The success box waits for the outcome line and carries it under its text; the note
// keeps the line, after the error where the run failed.
TEST(WindowUiTest, TheSuccessBoxCarriesTheOutcomeLine) {
  FakeView view;
  WindowUi ui(view, {[] { return std::string("Zabezpiecz"); }, "", ""}, true);
  ui.RunStarted();
  ui.ShowSuccess("Archiwizacja danych zakończyła się pomyślnie");
  EXPECT_TRUE(view.boxes.empty());
  ui.ShowOutcome("Kopia zapisana w folderze /k/: 63 pliki, 10 bajtów, czas: 1 s.", "");
  ui.RunEnded();
  EXPECT_EQ(view.Lines(), std::vector<std::string>{"Zabezpiecz | Archiwizacja danych zakończyła "
                                                   "się pomyślnie\n\nKopia zapisana w folderze "
                                                   "/k/: 63 pliki, 10 bajtów, czas: 1 s."});
  EXPECT_EQ(view.Text(Control::kNote),
            "Kopia zapisana w folderze /k/: 63 pliki, 10 bajtów, czas: 1 s.");

  // Without an outcome line it shows alone once the run has ended.
  ui.RunStarted();
  ui.ShowSuccess("Odtworzenie danych zakończyło się pomyślnie.");
  ui.RunEnded();
  EXPECT_EQ(view.Lines().back(), "Zabezpiecz | Odtworzenie danych zakończyło się pomyślnie.");
  ui.ShowOutcome("Kopia nie została zapisana.", "Brak pliku: /p/Ferno.db");
  EXPECT_EQ(view.Text(Control::kNote), "Brak pliku: /p/Ferno.db\nKopia nie została zapisana.");
}

TEST_F(WindowLogicTest, ProgressStaysExactAndOnlyTheBackupHandlesEventsAtIt) {
  for (const bool backup : {true, false}) {
    SCOPED_TRACE(backup ? "backup" : "restore");
    view = FakeView();
    auto w = Open(backup);
    UserInterface& ui = w->Ui();
    // A range whose ends meet shows an empty bar.
    ui.StartProgress(0, 0);
    EXPECT_TRUE(view.Visible(Control::kProgress));
    EXPECT_LT(view.range_min, view.range_max);
    EXPECT_EQ(view.position, 0);

    ui.StartProgress(0, 1000);
    for (const int pos : {1, 437, 999, 1000}) {
      ui.SetProgress(pos);
      EXPECT_EQ(view.position, pos);
    }
    ui.SetProgress(2000);  // past the end: the end
    EXPECT_EQ(view.position, 1000);
    // Steps finer than a pixel wait for the next step that shows, or for the window's
    // next look at its events; the ends always show at once.
    ui.StartProgress(0, 1'000'000);
    ui.SetProgress(7);
    ui.SetStatus("Kopiowanie pliku: x");
    EXPECT_EQ(view.position, 7);
    EXPECT_EQ(view.Text(Control::kStatus), "Kopiowanie pliku: x");

    const int events = view.events;
    ui.StartProgress(0, 10);
    EXPECT_EQ(view.events, events);
    ui.SetStatus("");
    EXPECT_EQ(view.events, events + 1);
    EXPECT_EQ(view.Text(Control::kStatus), "");
    ui.ShowProgressBar(false);
    EXPECT_FALSE(view.Visible(Control::kProgress));
    // The backup handles events at progress steps too, at most once per interval.
    WindowUi fast(view, {[] { return std::string(); }, "", ""}, backup,
                  std::chrono::milliseconds(0));
    fast.SetProgress(5);
    EXPECT_EQ(view.events, events + (backup ? 2 : 1));
  }
}

// "Anuluj" shows only while a run goes on, and stops it at its next block as Ctrl+C does:
// the program folder and the folder's latest set as they were, no working file left
// anywhere below either, and the box, the note and the history say in the window's words
// that the user stopped it and what stayed. Both windows handle it amid a long copy.
TEST_F(WindowLogicTest, AnulujStopsTheRunAtTheNextBlockAndNothingIsLost) {
  WriteSampleProgramDir(program_dir, 1 << 20);
  const std::string dest = tmp.Sub("kopia");
  {
    FakeUi quiet;
    Env env{FileSystem::Default(), drives, TestMachine()};
    ASSERT_TRUE(RunBackup({program_dir, {dest}}, env, quiet).done());
  }
  WriteFile(program_dir + "Ferno.db", std::string(3 << 20, 'n'));
  const std::string history = HistoryBeside({settings_file, ""}).shared;
  const struct {
    const char* name;
    bool backup;
    const char* stayed;
  } rows[] = {
      {"backup", true,
       "Archiwizacja przerwana. Folder programu i wcześniejsza kopia w folderze "
       "docelowym pozostały bez zmian."},
      {"restore", false, "Odtwarzanie przerwane. Dane w folderze programu nie zostały zmienione."}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto program_before = FolderTree(program_dir);
    const auto dest_before = FolderTree(dest);
    view = FakeView();
    auto w = Open(row.backup);
    EXPECT_FALSE(view.Visible(Control::kCancel));
    ChooseFolder(*w, view, dest);
    view.Answer({true});  // the restore's warning
    bool seen_running = false;
    std::string figures;
    view.on_events = [&] {
      // Once the copy is under way, with its figures below the bar.
      if (seen_running || view.position < view.range_max / 4) return;
      seen_running = true;
      EXPECT_TRUE(view.Visible(Control::kCancel));
      EXPECT_TRUE(view.Enabled(Control::kCancel));
      EXPECT_TRUE(view.Visible(Control::kProgressText));
      figures = view.Text(Control::kProgressText);
      w->CancelClicked();
      EXPECT_FALSE(view.Enabled(Control::kCancel));
      EXPECT_EQ(view.Text(Control::kStatus), "Przerywanie…");
    };
    w->StartClicked();
    EXPECT_TRUE(seen_running);
    EXPECT_NE(figures.find("% "), std::string::npos) << figures;
    EXPECT_NE(figures.find(" z "), std::string::npos) << figures;
    EXPECT_FALSE(w->Running());
    EXPECT_FALSE(view.Visible(Control::kCancel));
    EXPECT_FALSE(view.Visible(Control::kProgressText));
    EXPECT_FALSE(view.Visible(Control::kProgress));
    EXPECT_EQ(FolderTree(program_dir), program_before);
    EXPECT_EQ(FolderTree(dest), dest_before);
    // Not an error: a plain box, in the window's words, with what stayed under them.
    ASSERT_FALSE(view.boxes.empty());
    EXPECT_EQ(view.boxes.back().kind, BoxKind::kPlain);
    EXPECT_EQ(view.boxes.back().text,
              "Przerwano na żądanie (Anuluj).\n\n" + std::string(row.stayed));
    EXPECT_EQ(view.Text(Control::kNote),
              "Przerwano na żądanie (Anuluj).\n" + std::string(row.stayed));
    EXPECT_EQ(view.Text(Control::kStatus), "Przerwano na żądanie (Anuluj).");
    const std::vector<HistoryEntry> runs = ReadHistory(FileSystem::Default(), {history, ""});
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().program, row.backup ? "Zabezpiecz" : "Odtworz");
    EXPECT_EQ(runs.back().result, HistoryResult::kCancelled);
    EXPECT_EQ(runs.back().message, "Przerwano na żądanie (Anuluj).");
  }
}

// The backup window opens with the last backup's time and result after the program
// folder, and with a failed scheduled backup above all; without a backup in the history,
// as the folder alone. Its own runs go into the history.
TEST_F(WindowLogicTest, TheNoteTellsTheLastBackup) {
  const auto entry = [](const char* time, const char* program, const char* front,
                        HistoryResult result, const char* message) {
    return HistoryEntry{.time = time,
                        .program = program,
                        .mode = "folder",
                        .front = front,
                        .place = "/kopie/",
                        .result = result,
                        .message = message};
  };
  const HistoryEntry good =
      entry("2026-12-18 14:30:05", "Zabezpiecz", kFrontWindow, HistoryResult::kSuccess, "");
  const HistoryEntry scheduled_failed =
      entry("2026-12-17 02:00:01", "Zabezpiecz", kFrontScheduled, HistoryResult::kRefused,
            "W tym folderze programu trwa już archiwizacja lub odtwarzanie danych.");
  const HistoryEntry restored =
      entry("2026-12-19 09:00:00", "Odtworz", kFrontWindow, HistoryResult::kSuccess, "");
  const HistoryEntry failed = entry("2026-12-19 10:15:00", "Zabezpiecz", kFrontCommandLine,
                                    HistoryResult::kFailure, "Brak pliku: /p/Ferno.db");
  const struct {
    const char* name;
    std::vector<HistoryEntry> history;
    std::string note;  // after the folder
  } rows[] = {
      {"no history", {}, ""},
      {"only restores", {restored}, ""},
      {"the last backup went well",
       {good, restored},
       "Ostatnia archiwizacja: 2026-12-18 14:30, zakończona pomyślnie"},
      {"the last backup failed",
       {good, failed},
       "Ostatnia archiwizacja: 2026-12-19 10:15, nie powiodła się: Brak pliku: /p/Ferno.db"},
      {"a failed scheduled one, even before a good one",
       {scheduled_failed, good},
       "Ostatnia zaplanowana archiwizacja (2026-12-17 02:00) nie powiodła się: W tym folderze "
       "programu trwa już archiwizacja lub odtwarzanie danych."},
  };
  const std::string history = HistoryBeside({settings_file, ""}).shared;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(history);
    for (const HistoryEntry& e : row.history) {
      ASSERT_TRUE(AppendToHistory(FileSystem::Default(), {history, ""}, e).written);
    }
    view = FakeView();
    auto w = Open(true);
    // The status bar keeps the folder; the note below has the room.
    EXPECT_EQ(view.Text(Control::kStatus), "Folder źródłowy: " + program_dir);
    EXPECT_EQ(view.Text(Control::kNote), row.note);
    // The restore window's status stays as it was.
    FakeView restore_view;
    RestoreWindow restore(EnvOf("Odtworz.exe", FileSystem::Default()), restore_view);
    restore.Activated();
    EXPECT_EQ(restore_view.Text(Control::kStatus), "Folder docelowy: " + program_dir);
  }

  std::filesystem::remove(history);
  WriteSampleProgramDir(program_dir);
  const std::string dest = tmp.Sub("kopia");
  view = FakeView();
  auto w = Open(true);
  ChooseFolder(*w, view, dest);
  w->StartClicked();
  const std::vector<HistoryEntry> written = ReadHistory(FileSystem::Default(), {history, ""});
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].program, "Zabezpiecz");
  EXPECT_EQ(written[0].front, kFrontWindow);
  EXPECT_EQ(written[0].place, dest);
  EXPECT_EQ(written[0].result, HistoryResult::kSuccess);
  EXPECT_EQ(written[0].files, 63);
  EXPECT_EQ(written[0].set_identity.size(), 32u);
  view = FakeView();
  Open(true);
  EXPECT_EQ(view.Text(Control::kNote),
            "Ostatnia archiwizacja: " + written[0].time.substr(0, 16) + ", zakończona pomyślnie");
}

// "Historia…" lists the runs of both programs, newest first, failures marked, with the
// selected line's message in full; an empty history is said as such.
TEST_F(WindowLogicTest, HistoryListsTheRunsNewestFirstWithFailuresMarked) {
  auto w = Open(true);
  w->HistoryClicked();
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].kind, BoxKind::kPlain);
  EXPECT_TRUE(view.boxes[0].text.starts_with("Historia jest jeszcze pusta")) << view.boxes[0].text;
  EXPECT_TRUE(view.lists.empty());

  const std::string history = HistoryBeside({settings_file, ""}).shared;
  const auto entry = [](const char* time, const char* program, HistoryResult result,
                        const char* message) {
    return HistoryEntry{.time = time,
                        .program = program,
                        .mode = "folder",
                        .front = kFrontWindow,
                        .place = "/kopie/",
                        .result = result,
                        .message = message};
  };
  for (const HistoryEntry& e :
       {entry("2026-12-18 14:30:05", "Zabezpiecz", HistoryResult::kSuccess, ""),
        entry("2026-12-19 10:15:00", "Zabezpiecz", HistoryResult::kFailure,
              "Brak miejsca w folderze /kopie/.\nZwolnij miejsce albo wybierz inny folder."),
        entry("2026-12-19 11:00:00", "Odtworz", HistoryResult::kSuccess, ""),
        entry("2026-12-19 12:00:00", "Odtworz", HistoryResult::kRefused,
              "Podana ścieżka nie istnieje.")}) {
    ASSERT_TRUE(AppendToHistory(FileSystem::Default(), {history, ""}, e).written);
  }
  w->HistoryClicked();
  ASSERT_EQ(view.lists.size(), 1u);
  const ListDialog& list = view.lists[0];
  EXPECT_EQ(list.caption, "Historia uruchomień");
  ASSERT_EQ(list.lines.size(), 4u);
  ASSERT_EQ(list.details.size(), 4u);
  EXPECT_TRUE(list.lines[0].starts_with("BŁĄD  2026-12-19 12:00:00  Odtworz")) << list.lines[0];
  EXPECT_TRUE(list.lines[1].starts_with("2026-12-19 11:00:00  Odtworz")) << list.lines[1];
  EXPECT_TRUE(list.lines[2].starts_with("BŁĄD  2026-12-19 10:15:00  Zabezpiecz")) << list.lines[2];
  EXPECT_TRUE(list.lines[3].starts_with("2026-12-18 14:30:05  Zabezpiecz")) << list.lines[3];
  // A message of lines, which the line shows escaped, follows it in full; one the line
  // holds as it is is not said twice.
  EXPECT_TRUE(list.details[2].ends_with(
      "\n\nBrak miejsca w folderze /kopie/.\nZwolnij miejsce albo wybierz inny folder."))
      << list.details[2];
  EXPECT_EQ("BŁĄD  " + list.details[0], list.lines[0]);
  EXPECT_NE(list.details[0].find("Podana ścieżka nie istnieje."), std::string::npos);
  EXPECT_EQ(list.details[1], list.lines[1]);
}

// The backup window keeps as many older sets as the settings say, and asks before a
// folder holding another program folder's backup takes this one.
TEST_F(WindowLogicTest, TheBackupKeepsTheOlderSetsTheSettingsSayAndAsksAboutAnotherFolders) {
  namespace fs = std::filesystem;
  fs::create_directories(FolderOf(settings_file));
  WriteFile(settings_file, "[Config]\nPokolenia=1\n");
  WriteSampleProgramDir(program_dir, 8 * 1024);
  const std::string dest = tmp.Sub("kopia");
  const auto kept = [](const std::string& folder) {
    std::size_t n = 0;
    if (fs::is_directory(folder + "Poprzednie")) {
      for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder + "Poprzednie")) ++n;
    }
    return n;
  };
  auto w = Open(true);
  for (int i = 0; i < 3; ++i) {
    ChooseFolder(*w, view, dest);
    w->StartClicked();
  }
  EXPECT_EQ(kept(dest), 1u);

  const std::string other = tmp.Sub("inny");
  const std::string theirs = tmp.Sub("ich-kopia");
  WriteSampleProgramDir(other, 4 * 1024);
  FakeUi setup;
  Env env{FileSystem::Default(), drives, TestMachine()};
  ASSERT_TRUE(RunBackup({other, {theirs, 'A'}}, env, setup).done());
  const auto before = Snapshot(theirs);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    view.boxes.clear();
    view.Answer({yes});
    ChooseFolder(*w, view, theirs);
    w->StartClicked();
    ASSERT_FALSE(view.boxes.empty());
    EXPECT_EQ(view.boxes.front().kind, BoxKind::kCaution);
    EXPECT_EQ(
        view.boxes.front().text.rfind(
            "W folderze " + theirs + " jest kopia danych z innego foldera programu: " + other, 0),
        0u)
        << view.boxes.front().text;
    if (!yes) {
      EXPECT_EQ(Snapshot(theirs), before);
      EXPECT_EQ(kept(theirs), 0u);
    } else {
      EXPECT_EQ(kept(theirs), 1u) << "the other folder's set is kept";
      EXPECT_EQ(
          Snapshot(theirs + "Poprzednie/" +
                   fs::directory_iterator(theirs + "Poprzednie")->path().filename().string() + "/"),
          before);
    }
  }
}

// The settings' second destination: the window's backups make the second copy too, and
// one that fails is told apart from the first.
TEST_F(WindowLogicTest, TheBackupMakesTheSecondCopyTheSettingsName) {
  namespace fs = std::filesystem;
  fs::create_directories(FolderOf(settings_file));
  const std::string dest = tmp.Sub("kopia");
  const std::string second = tmp.Sub("nas");
  WriteFile(settings_file, "[Config]\nPokolenia=1\nDrugaKopia=" + second + "\n");
  WriteSampleProgramDir(program_dir, 8 * 1024);
  auto w = Open(true);
  for (int i = 0; i < 2; ++i) {
    ChooseFolder(*w, view, dest);
    w->StartClicked();
  }
  EXPECT_TRUE(test::FolderTree(second) == test::FolderTree(dest));
  const std::string status = view.Text(Control::kNote);
  EXPECT_NE(status.find("Druga kopia zapisana w folderze " + second), std::string::npos) << status;

  const std::string missing = tmp.path() + "nie-ma";
  WriteFile(settings_file, "[Config]\nDrugaKopia=" + missing + "\n");
  view.boxes.clear();
  ChooseFolder(*w, view, dest);
  w->StartClicked();
  ASSERT_FALSE(view.boxes.empty());
  EXPECT_EQ(view.boxes.back().text, "Druga kopia nie powiodła się (" + missing +
                                        "); kopia w folderze " + dest +
                                        " jest zapisana i sprawdzona.");
}

}  // namespace
}  // namespace mero::test

namespace mero::test {
namespace {

// The folder's sets show before Start: the latest in the status bar, and a list to pick
// an older one that shows only when there is a choice; Start restores the one picked.
TEST_F(WindowLogicTest, TheFoldersLatestSetShowsAndAnOlderOneCanBePicked) {
  const std::string source = tmp.Sub("zrodlo");
  const std::string dest = tmp.Sub("kopia");
  const std::string single = tmp.Sub("jedna");
  const std::string empty = tmp.Sub("pusty");
  WriteSampleProgramDir(source);
  TestMachineClock clock;
  Env env{FileSystem::Default(), drives, clock};
  FakeUi quiet;
  std::vector<std::map<std::string, std::string>> made;
  for (const std::string table : {"first", "second", "third"}) {
    WriteFile(source + "Ferno.db", table);
    made.push_back(Snapshot(source));
    ASSERT_TRUE(RunBackup({source, {dest}}, env, quiet).done());
    if (table != "third") MoveIntoGenerations(dest);
  }
  ASSERT_TRUE(RunBackup({source, {single}}, env, quiet).done());
  const std::string folder_status = "Folder docelowy: " + program_dir;
  const std::string from = ", z foldera " + source + " (komputer stanowisko-1)";

  auto w = Open(false);
  EXPECT_EQ(view.Text(Control::kStatus), folder_status);
  EXPECT_FALSE(view.Visible(Control::kSetBox));
  struct Row {
    const char* name;
    std::string folder;
    std::string status;
    std::vector<std::string> sets = {};
  };
  const std::vector<Row> rows = {
      {.name = "three sets",
       .folder = dest,
       .status = "Najnowsza kopia: 2026-12-16 15:32" + from,
       .sets = {"2026-12-16 15:32 (najnowsza)", "2026-12-16 15:31 (poprzednia)",
                "2026-12-16 15:30 (poprzednia)"}},
      {.name = "one set",
       .folder = single,
       .status = "Najnowsza kopia: 2026-12-16 15:33" + from,
       .sets = {"2026-12-16 15:33 (najnowsza)"}},
      {.name = "no set", .folder = empty, .status = "W tym folderze nie ma kopii danych."},
      {.name = "no such folder", .folder = empty + "brak", .status = ""},
      {.name = "typed without its separator",
       .folder = dest.substr(0, dest.size() - 1),
       .status = "Najnowsza kopia: 2026-12-16 15:32" + from,
       .sets = {"2026-12-16 15:32 (najnowsza)", "2026-12-16 15:31 (poprzednia)",
                "2026-12-16 15:30 (poprzednia)"}},
  };
  // Each line: when and which, whence (another program folder than this one, marked), how
  // much, and what the quick look found.
  const std::string whence =
      " - z " + source + ", komputer stanowisko-1 [INNY FOLDER PROGRAMU]; 63 pliki, ";
  const std::string verdict = "; długości zgodne z sumami";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChooseFolder(*w, view, row.folder);
    w->FolderEdited();
    // The set in the note, where all of it fits; the status bar keeps the program folder.
    EXPECT_EQ(view.Text(Control::kNote), row.status);
    EXPECT_EQ(view.Text(Control::kStatus), folder_status);
    ASSERT_EQ(view.sets.size(), row.sets.size());
    for (std::size_t i = 0; i < row.sets.size(); ++i) {
      EXPECT_TRUE(view.sets[i].starts_with(row.sets[i] + whence)) << view.sets[i];
      EXPECT_TRUE(view.sets[i].ends_with(verdict)) << view.sets[i];
    }
    EXPECT_EQ(view.set, row.sets.empty() ? -1 : 0);
    // Shown, with its label, wherever there is a set to read of.
    EXPECT_EQ(view.Visible(Control::kSetBox), !row.sets.empty());
    EXPECT_EQ(view.Visible(Control::kSetLabel), !row.sets.empty());
    EXPECT_EQ(view.Text(Control::kSetLabel), "Kopia do odtworzenia");
  }

  // Back to the diskettes: the program folder again, and no list.
  view.SetChoice(0);
  w->ChoiceChanged();
  EXPECT_EQ(view.Text(Control::kStatus), folder_status);
  EXPECT_FALSE(view.Visible(Control::kSetBox));

  // The oldest picked, then started: that set comes back, and the outcome names it.
  ChooseFolder(*w, view, dest);
  w->FolderEdited();
  view.set = 2;
  w->SetPicked();
  EXPECT_EQ(view.Text(Control::kNote), std::string("Kopia Poprzednie") + kSeparator +
                                           "2026-12-16_1530: 2026-12-16 15:30" + from);
  view.Answer({true});
  w->StartClicked();
  EXPECT_EQ(Snapshot(program_dir), made[0]);
  // The warning keeps its two lines and names the set and the folder it replaces.
  ASSERT_FALSE(view.boxes.empty());
  EXPECT_EQ(view.boxes[0].text, std::string(restore_msg::kWarning) +
                                    "\n\nDane w folderze programu " + program_dir +
                                    " zostaną zastąpione kopią z 2026-12-16 15:30.");
  EXPECT_NE(view.Text(Control::kNote)
                .find(std::string(" z kopii z 2026-12-16 15:30 (Poprzednie") + kSeparator +
                      "2026-12-16_1530) w folderze " + dest),
            std::string::npos)
      << view.Text(Control::kNote);
  // The list stays as it was: Start again restores the same one.
  EXPECT_EQ(view.set, 2);
}

// "Cofnij odtworzenie" shows while a restore can be undone, takes it back asking nothing,
// and stays to take the undo back in turn.
TEST_F(WindowLogicTest, TheLastRestoreIsUndoneFromTheWindow) {
  const auto [dest, backed_up, today] = MakeSetToRestore();
  ASSERT_FALSE(dest.empty());

  auto w = Open(false);
  EXPECT_FALSE(view.Visible(Control::kUndo)) << "shown with nothing to undo";
  ChooseFolder(*w, view, dest);
  w->FolderEdited();
  view.Answer({true});
  w->StartClicked();
  ASSERT_EQ(Snapshot(program_dir), backed_up);
  EXPECT_TRUE(view.Visible(Control::kUndo));
  EXPECT_NE(view.Text(Control::kNote).find("Odtwarzanie można cofnąć"), std::string::npos)
      << view.Text(Control::kNote);

  const std::size_t boxes = view.boxes.size();
  w->UndoClicked();
  EXPECT_EQ(view.boxes.size(), boxes) << "the undo asked or told something in a box";
  EXPECT_EQ(Snapshot(program_dir), today);
  EXPECT_EQ(view.Text(Control::kNote).rfind("Cofnięto odtwarzanie w folderze " + program_dir, 0),
            0u)
      << view.Text(Control::kNote);
  EXPECT_TRUE(view.Visible(Control::kUndo));
  w->UndoClicked();
  EXPECT_EQ(Snapshot(program_dir), backed_up);
}

// "Odtwórz do innego foldera…" shows while the folder holds a set; it asks for a folder
// and recreates the picked set there, asking nothing more and leaving the records as
// they are.
TEST_F(WindowLogicTest, AFoldersSetGoesIntoAnotherFolderBesideTheRecords) {
  const std::string source = tmp.Sub("zrodlo");
  const std::string dest = tmp.Sub("kopia");
  WriteSampleProgramDir(source);
  TestMachineClock clock;
  Env env{FileSystem::Default(), drives, clock};
  FakeUi quiet;
  std::vector<std::map<std::string, std::string>> made;
  for (const std::string table : {"first", "second"}) {
    WriteFile(source + "Ferno.db", table);
    made.push_back(Snapshot(source));
    ASSERT_TRUE(RunBackup({source, {dest}}, env, quiet).done());
    if (table != "second") MoveIntoGenerations(dest);
  }
  WriteSampleProgramDir(program_dir);
  const auto records = Snapshot(program_dir);

  auto w = Open(false);
  EXPECT_FALSE(view.Visible(Control::kInto)) << "shown with the diskettes";
  ChooseFolder(*w, view, tmp.Sub("pusty"));
  w->FolderEdited();
  EXPECT_FALSE(view.Visible(Control::kInto)) << "shown for a folder without a set";
  ChooseFolder(*w, view, dest);
  w->FolderEdited();
  EXPECT_TRUE(view.Visible(Control::kInto));

  // Cancelled at the picker: nothing happens.
  view.chosen_folder = "";
  w->IntoClicked();
  EXPECT_TRUE(view.boxes.empty());

  const std::string into = tmp.path() + "podglad";
  view.chosen_folder = into;
  view.set = 1;
  w->SetPicked();
  w->IntoClicked();
  EXPECT_EQ(view.pickers.back(),
            "Folder, w którym odtworzyć kopię obok bieżących danych | " + program_dir);
  EXPECT_EQ(Snapshot(WithTrailingSeparator(into)), made[0]);
  EXPECT_EQ(Snapshot(program_dir), records);
  ASSERT_EQ(view.Lines().size(), 1u) << "more than the success was shown";
  EXPECT_NE(view.Text(Control::kNote)
                .find("Dane w folderze programu " + program_dir + " pozostały bez zmian."),
            std::string::npos)
      << view.Text(Control::kNote);
  EXPECT_TRUE(view.Visible(Control::kInto)) << "hidden after the run";

  // Again into the same folder, which holds the set now: refused, with the reason.
  w->IntoClicked();
  ASSERT_EQ(view.Lines().size(), 2u);
  EXPECT_NE(view.Lines().back().find("nie jest pusty"), std::string::npos) << view.Lines().back();
  EXPECT_EQ(Snapshot(WithTrailingSeparator(into)), made[0]);
}

// Runs `at` once, as the first file whose path holds `part` is created: a stop asked for
// then is seen at the first write of it.
class ActAtCreate : public ForwardingFileSystem {
 public:
  ActAtCreate(std::string part, std::function<void()> at)
      : ForwardingFileSystem(FileSystem::Default()), part_(std::move(part)), at_(std::move(at)) {}
  int Create(const std::string& path, FilePtr& out) override {
    if (at_ && path.find(part_) != std::string::npos) std::exchange(at_, nullptr)();
    return ForwardingFileSystem::Create(path, out);
  }

 private:
  std::string part_;
  std::function<void()> at_;
};

// Anuluj or the close box during the undo and during a restore into another folder end
// them as they end a Start: a plain box and the note in the window's words with what
// stayed, the history recording the stop. A stopped undo has moved nothing: the restored
// files stay, and the undo can be done after all.
TEST_F(WindowLogicTest, AStoppedUndoOrRestoreIntoAnotherFolderSaysWhatStayed) {
  const auto [dest, backed_up, today] = MakeSetToRestore();
  ASSERT_FALSE(dest.empty());
  {
    auto w = Open(false);
    ChooseFolder(*w, view, dest);
    w->FolderEdited();
    view.Answer({true});
    w->StartClicked();
    ASSERT_EQ(Snapshot(program_dir), backed_up);
  }
  const auto latest = LatestUndoFolder(program_dir, FileSystem::Default());
  ASSERT_TRUE(latest);
  const std::string kept = UndoFoldersDir(program_dir) + *latest + kSeparator;
  const std::string undo_stayed =
      "Cofanie odtwarzania przerwane. W folderze programu pozostały pliki odtworzone; pliki "
      "sprzed odtwarzania czekają nadal w folderze " +
      kept + ", więc cofnięcie można powtórzyć.";
  const std::string into = tmp.path() + "podglad";
  const std::string into_stayed =
      "Odtwarzanie przerwane. Dane w folderze programu nie zostały zmienione.";
  const struct {
    const char* name;
    bool undo;       // else into another folder
    bool close;      // the close box, else Anuluj
    std::string at;  // the file whose making the stop comes with
    std::string stayed;
  } rows[] = {
      {"undo, Anuluj as its list is written", true, false, kRestoredListName, undo_stayed},
      {"undo, closed as its plan is written", true, true, kJournalName, undo_stayed},
      {"into, Anuluj", false, false, "podglad", into_stayed},
      {"into, closed", false, true, "podglad", into_stayed},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto program_before = FolderTree(program_dir);
    view = FakeView();
    std::unique_ptr<ProgramWindowLogic> w;
    ActAtCreate fs(row.at, [&] {
      if (!row.close) return w->CancelClicked();
      view.Answer({true});
      EXPECT_FALSE(w->CloseRequested());
    });
    w = Open(false, fs);
    ChooseFolder(*w, view, dest);
    w->FolderEdited();
    view.chosen_folder = into;
    if (row.undo) {
      w->UndoClicked();
    } else {
      w->IntoClicked();
    }
    EXPECT_FALSE(w->Running());
    EXPECT_EQ(FolderTree(program_dir), program_before);
    EXPECT_FALSE(std::filesystem::exists(into));
    const std::string by =
        row.close ? "Przerwano na żądanie (zamknięcie okna)." : "Przerwano na żądanie (Anuluj).";
    ASSERT_FALSE(view.boxes.empty());
    EXPECT_EQ(view.boxes.back().kind, BoxKind::kPlain);
    EXPECT_EQ(view.boxes.back().text, by + "\n\n" + row.stayed);
    EXPECT_EQ(view.Text(Control::kNote), by + "\n" + row.stayed);
    EXPECT_EQ(view.Text(Control::kStatus), by);
    EXPECT_EQ(view.closed, row.close ? 1 : 0);
    const auto runs = ReadHistory(FileSystem::Default(), HistoryBeside({settings_file, ""}));
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().mode, row.undo ? kModeUndo : "folder");
    EXPECT_EQ(runs.back().result, HistoryResult::kCancelled);
    EXPECT_EQ(runs.back().message, by);
  }

  view = FakeView();
  auto w = Open(false);
  w->UndoClicked();
  EXPECT_EQ(Snapshot(program_dir), today);
}

}  // namespace
}  // namespace mero::test
