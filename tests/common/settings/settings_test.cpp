#include "common/settings/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using test::Op;
using test::ReadFile;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

class SettingsTest : public ::testing::Test {
 protected:
  std::string Load(const std::string& fallback) { return LoadBackupDir(fs_, file_, fallback); }
  void Save(const std::string& value) { SaveBackupDir(fs_, file_, value); }

  TempDir temp_;
  // The configuration folder does not exist yet, as on a first run.
  const std::string config_ = temp_.path() + "config";
  const std::string file_ = config_ + "/MeroBackRes.Ini";
  FaultyFileSystem fs_;
};

TEST_F(SettingsTest, LivesInTheConfigurationFolder) {
  struct Row {
    const char* label;
    const char* xdg;  // nullptr: unset
    std::string expected;
  };
  const ScopedEnv home("HOME", "/home/jan");
  const Row rows[] = {
      {"XDG_CONFIG_HOME set", "/etc/xdg-jan", "/etc/xdg-jan/MeroBackRes.Ini"},
      {"XDG_CONFIG_HOME with a final slash", "/etc/xdg-jan/", "/etc/xdg-jan/MeroBackRes.Ini"},
      {"XDG_CONFIG_HOME unset", nullptr, "/home/jan/.config/MeroBackRes.Ini"},
      {"XDG_CONFIG_HOME empty", "", "/home/jan/.config/MeroBackRes.Ini"},
      {"XDG_CONFIG_HOME relative is ignored", "conf", "/home/jan/.config/MeroBackRes.Ini"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const ScopedEnv xdg("XDG_CONFIG_HOME", row.xdg);
    EXPECT_EQ(SettingsFilePath(), row.expected);
  }
}

TEST_F(SettingsTest, ReadsAsThePrivateProfileServicesDo) {
  struct Row {
    const char* label;
    std::optional<std::string> content;  // nullopt: no file
    const char* section;
    const char* key;
    std::string expected;
  };
  const std::string fallback = "C:\\Merolinta\\";
  const Row rows[] = {
      {"no file", std::nullopt, "Config", "BackupDir", fallback},
      {"no section", "[Other]\nBackupDir=D:\\X\\\n", "Config", "BackupDir", fallback},
      {"no key", "[Config]\nOther=1\n", "Config", "BackupDir", fallback},
      {"key only in the next section", "[Config]\nOther=1\n[Drives]\nBackupDir=D:\\X\\\n", "Config",
       "BackupDir", fallback},
      {"commented-out key", "[Config]\n;BackupDir=D:\\X\\\n", "Config", "BackupDir", fallback},
      {"present but empty", "[Config]\nBackupDir=\n", "Config", "BackupDir", ""},
      {"names in another case", "[CONFIG]\nbackupdir=D:\\A\\\n", "Config", "BackupDir", "D:\\A\\"},
      {"CRLF line ends", "[Config]\r\nBackupDir=D:\\B\\\r\nNext=1\r\n", "Config", "BackupDir",
       "D:\\B\\"},
      {"blanks around names and value", "  [ Config ]  \n\t BackupDir  = \t D:\\C D\\ \t\n",
       "Config", "BackupDir", "D:\\C D\\"},
      {"backslashes taken raw", "[Config]\nBackupDir=C:\\new\\tab\\x41\\\n", "Config", "BackupDir",
       "C:\\new\\tab\\x41\\"},
      {"one pair of quotes dropped", "[Config]\nBackupDir=\"D:\\Q R\\\"\n", "Config", "BackupDir",
       "D:\\Q R\\"},
      {"first section and key win",
       "[Config]\nBackupDir=first\nBackupDir=second\n[Config]\nBackupDir=third\n", "Config",
       "BackupDir", "first"},
      {"last line without a line end", "[Config]\nBackupDir=D:\\E\\", "Config", "BackupDir",
       "D:\\E\\"},
      {"other sections read alike", "[Config]\nBackupDir=x\n[Drives]\nA=/media/a\nB=/media/b\n",
       "Drives", "B", "/media/b"},
      {"value of 3000 characters cut to 2047", "[Config]\nBackupDir=" + std::string(3000, 'v'),
       "Config", "BackupDir", std::string(2047, 'v')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(config_);
    if (row.content) {
      fs::create_directories(config_);
      WriteFile(file_, *row.content);
    }
    EXPECT_EQ(ReadIniString(fs_, file_, row.section, row.key, fallback), row.expected);
  }
}

TEST_F(SettingsTest, DrivesSectionMapsTheLetters) {
  fs::create_directories(config_);
  WriteFile(file_, "[Config]\nA=/nie\n[drives]\nb = /media/jan/B\n");
  const DriveMapping mapping = LoadDriveMapping(fs_, file_);
  EXPECT_EQ(mapping.a, "");
  EXPECT_EQ(mapping.b, "/media/jan/B");
}

TEST_F(SettingsTest, FirstRunOffersTheDefaultAndCreatesNothing) {
  EXPECT_EQ(Load(kDefaultBackupDirRestore), kDefaultBackupDirRestore);
  EXPECT_FALSE(fs::exists(config_));
}

TEST_F(SettingsTest, FirstWriteCreatesTheFolderAndTheFile) {
  Save("D:\\Kopie\\");
  EXPECT_EQ(ReadFile(file_), "[Config]\nBackupDir=D:\\Kopie\\\n");
  EXPECT_EQ(Load(kDefaultBackupDirBackup), "D:\\Kopie\\");
  // Nothing of the temporary file is left beside it.
  EXPECT_EQ(Snapshot(config_ + "/").size(), 1u);
}

TEST_F(SettingsTest, WriteKeepsEveryOtherLine) {
  struct Row {
    const char* label;
    std::string before;
    std::string after;
  };
  const std::string value = "D:\\Nowy\\";
  const Row rows[] = {
      {"value replaced in place",
       "; kopia\r\n[Other]\r\nBackupDir=keep\r\n\r\n[config]\r\nFirst = 1\r\nbackupdir = "
       "C:\\Old\\\r\nLast=2\r\n[Drives]\r\nA=/mnt/a\r\n",
       "; kopia\r\n[Other]\r\nBackupDir=keep\r\n\r\n[config]\r\nFirst = 1\r\nbackupdir = "
       "D:\\Nowy\\\r\nLast=2\r\n[Drives]\r\nA=/mnt/a\r\n"},
      {"longer value replaced in place", "[Config]\nBackupDir=C:\\A\\\nX=1\n",
       "[Config]\nBackupDir=D:\\Nowy\\\nX=1\n"},
      {"missing key after the last line of its section", "[Config]\nFirst=1\n\n[Drives]\nA=x\n",
       "[Config]\nFirst=1\nBackupDir=D:\\Nowy\\\n\n[Drives]\nA=x\n"},
      {"missing section at the end, in the file's line ends", "[Drives]\r\nA=x\r\n",
       "[Drives]\r\nA=x\r\n[Config]\r\nBackupDir=D:\\Nowy\\\r\n"},
      {"last line without a line end", "[Drives]\nA=x",
       "[Drives]\nA=x\n[Config]\nBackupDir=D:\\Nowy\\\n"},
      {"section as the last line", "[Config]", "[Config]\nBackupDir=D:\\Nowy\\\n"},
      {"empty file", "", "[Config]\nBackupDir=D:\\Nowy\\\n"},
  };
  fs::create_directories(config_);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    WriteFile(file_, row.before);
    Save(value);
    EXPECT_EQ(ReadFile(file_), row.after);
    EXPECT_EQ(Load("fallback"), value);
  }
}

TEST_F(SettingsTest, WritesThroughALinkAndKeepsIt) {
  const std::string shared = temp_.Sub("shared") + "MeroBackRes.Ini";
  WriteFile(shared, "[Config]\nBackupDir=C:\\A\\\n");
  fs::create_directories(config_);
  fs::create_symlink(shared, file_);
  Save("D:\\B\\");
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(ReadFile(shared), "[Config]\nBackupDir=D:\\B\\\n");
}

TEST_F(SettingsTest, RefusedWriteRaisesAndLeavesTheFileAsItWas) {
  struct Row {
    const char* label;
    std::function<void()> arrange;
    std::string value;
  };
  const std::string kept = "[Config]\r\nBackupDir=C:\\Stary\\\r\n";
  const Row rows[] = {
      {"configuration folder is a regular file", [&] { WriteFile(config_, kept); }, "D:\\X\\"},
      {"settings name taken by a folder", [&] { fs::create_directories(file_ + "/inside"); },
       "D:\\X\\"},
      {"line break in the value would add lines",
       [&] {
         fs::create_directories(config_);
         WriteFile(file_, kept);
       },
       "D:\\X\\\n[Drives]\nA=/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(config_);
    row.arrange();
    const bool was_file = fs::is_regular_file(file_);
    try {
      Save(row.value);
      ADD_FAILURE() << "no error raised";
    } catch (const SettingsWriteError& error) {
      EXPECT_STREQ(error.what(), "Unable to write to MeroBackRes.Ini");
    }
    if (was_file) {
      EXPECT_EQ(ReadFile(file_), kept);
      EXPECT_EQ(Snapshot(config_ + "/").size(), 1u);
    }
    if (fs::is_directory(file_)) {
      EXPECT_TRUE(fs::exists(file_ + "/inside"));
    }
  }
}

// Whatever step of the save fails, the old file stays whole, nothing is left beside it,
// and the user hears that the settings could not be written.
TEST_F(SettingsTest, FailedSaveLeavesTheOldFileWhole) {
  const struct {
    const char* name;
    std::function<void(FaultyFileSystem&)> fault;
  } rows[] = {
      {"full medium", [](FaultyFileSystem& f) { f.NoSpaceAfter(10, "MeroBackRes.Ini"); }},
      {"the old file cannot be read", [](FaultyFileSystem& f) { f.FailNth(Op::kRead, 1, EIO); }},
      {"the new file cannot be made",
       [](FaultyFileSystem& f) { f.FailNth(Op::kCreate, 1, EACCES); }},
      {"the new file does not reach the medium",
       [](FaultyFileSystem& f) { f.FailNth(Op::kSync, 1, EIO); }},
      {"the new file cannot be closed", [](FaultyFileSystem& f) { f.FailNth(Op::kClose, 2, EIO); }},
      {"the new file cannot be put in place",
       [](FaultyFileSystem& f) { f.FailNth(Op::kRename, 1, EIO); }},
  };
  fs::create_directories(config_);
  const std::string kept = "[Config]\nBackupDir=C:\\Stary\\\n";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(file_, kept);
    FaultyFileSystem faulty;
    row.fault(faulty);
    try {
      SaveBackupDir(faulty, file_, "D:\\Nowy\\");
      ADD_FAILURE() << "no error raised";
    } catch (const SettingsWriteError& error) {
      EXPECT_STREQ(error.what(), "Unable to write to MeroBackRes.Ini");
    }
    EXPECT_EQ(ReadFile(file_), kept);
    EXPECT_EQ(Snapshot(config_ + "/").size(), 1u);
    EXPECT_EQ(faulty.OpenFiles(), 0);
  }
}

}  // namespace
}  // namespace mero
