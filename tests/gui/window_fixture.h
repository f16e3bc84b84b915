#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backup/gui/backup_main.h"
#include "common/platform/file_system.h"
#include "common/settings/settings.h"
#include "restore/gui/zdysku.h"
#include "tests/gui/gui_support.h"
#include "tests/support/fake_drives.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace mero::test {

// A program folder of its own, drives A and B as folders, scripted boxes, and no
// settings file until a window writes one.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() : drives(tmp.Sub("drives")) {}

  // What a window of the program `file` reaches: this test's folders and drives, `fs`.
  WindowEnv EnvOf(const char* file, FileSystem& fs) {
    return WindowEnv{program_dir,
                     std::string("/opt/merolinta/") + file,
                     {settings_file, ""},
                     Env{fs, drives, TestMachine()},
                     defaults};
  }

  std::unique_ptr<TBackupFrm> OpenBackup(FileSystem& fs = FileSystem::Default()) {
    auto w = std::make_unique<TBackupFrm>(EnvOf("Zabezpiecz", fs), dialogs);
    w->show();
    return w;
  }

  std::unique_ptr<TOdtwForm> OpenRestore(FileSystem& fs = FileSystem::Default()) {
    auto w = std::make_unique<TOdtwForm>(EnvOf("Odtworz", fs), dialogs);
    w->show();
    return w;
  }

  // One window or the other, as the rows of a test for both choose.
  std::unique_ptr<ProgramWindow> Open(bool backup, FileSystem& fs = FileSystem::Default()) {
    if (backup) return OpenBackup(fs);
    return OpenRestore(fs);
  }

  // Whether Start and the exit button were enabled at each box, as "on"/"off" pairs.
  template <class Window>
  void WatchButtons(Window& w, QAbstractButton* exit) {
    dialogs.on_box = [this, &w, exit](const ShownBox&) {
      buttons_at_boxes.push_back(
          std::string(Named<QPushButton>(w, "StartBtn")->isEnabled() ? "on" : "off") + "/" +
          (exit->isEnabled() ? "on" : "off"));
    };
  }

  bool SettingsFileExists() const { return std::filesystem::exists(settings_file); }
  std::string SavedBackupDir() const {
    return ReadIniString(FileSystem::Default(), settings_file, "Config", "BackupDir", "<none>");
  }
  void SaveSetting(const std::string& backup_dir) const {
    SaveBackupDir(FileSystem::Default(), {settings_file, ""}, backup_dir);
  }

  TempDir tmp;
  FakeDrives drives;
  std::string program_dir = tmp.Sub("program");
  std::string settings_file = tmp.Sub("config") + "MeroBackRes.Ini";
  // The Windows programs' defaults, which the tests name; a test of this system's own
  // sets these.
  DefaultFolders defaults{kDefaultBackupDirBackup, kDefaultBackupDirRestore};
  FakeDialogs dialogs;
  std::vector<std::string> buttons_at_boxes;
};

}  // namespace mero::test
