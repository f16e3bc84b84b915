/*
 * Pins down how settings are read from and saved to an INI file, byte for byte where a file is
 * written. The fixture supplies a temporary folder, a settings path in a folder not yet made, and
 * a file system without faults; the tests write a file, call the loader or the saver, and compare
 * the value or the whole content. Reads fall back to a default and create nothing. Saves change
 * one line, keep the rest, and either succeed whole or raise SettingsWriteError with the old file
 * untouched.
 */
#include "common/settings/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

#include "common/platform/paths.h"
#include "common/platform/utf8_path.h"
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

// Where a new file's lines end: as the platform's own text files do.
const std::string kNewLine = kSeparator == '\\' ? "\r\n" : "\n";

// Gives each test its own empty folder and passes the settings path as the shared file of a
// SettingsLocation. Tests that write the file themselves must first make the configuration folder,
// since only a save makes it for them.
class SettingsTest : public ::testing::Test {
 protected:
  std::string Load(const std::string& fallback) {
    return LoadBackupDir(fs_, {file_, ""}, fallback);
  }
  void Save(const std::string& value) { SaveBackupDir(fs_, {file_, ""}, value); }

  // Stays the first member: the paths below are built from it, and members are initialised in the
  // order they are declared.
  TempDir temp_;
  // The configuration folder does not exist yet, as on a first run.
  const std::string config_ = temp_.path() + "config";
  const std::string file_ = config_ + kSeparator + "MeroBackRes.Ini";
  FaultyFileSystem fs_;
};

// Each row reads one key from one file content. A value equal to the fallback means the key was
// not found, which differs from a key that is present but empty: that one yields an empty string,
// not the fallback.
TEST_F(SettingsTest, ReadsAsThePrivateProfileServicesDo) {
  struct Row {
    const char* label;
    // Kept apart from an empty string because a file that does not exist and a file without
    // content are different cases.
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
    // Removes the previous row's file, so that the row without a file really has none.
    fs::remove_all(config_);
    if (row.content) {
      fs::create_directories(config_);
      WriteFile(file_, *row.content);
    }
    EXPECT_EQ(ReadIniString(fs_, file_, row.section, row.key, fallback), row.expected);
  }
}

TEST_F(SettingsTest, TheWaitIsANumberOfMinutesOrTheDefault) {
  using std::chrono::milliseconds;
  const milliseconds by_default = std::chrono::minutes(kDefaultWaitMinutes);
  const struct {
    const char* label;
    std::optional<std::string> content;
    milliseconds expected;
  } rows[] = {
      {"no file", std::nullopt, by_default},
      {"no key", "[Config]\nPokolenia=3\n", by_default},
      {"whole minutes", "[Config]\nCzekajMinut=10\n", std::chrono::minutes(10)},
      {"no wait", "[config]\nczekajminut = 0\n", milliseconds(0)},
      {"a fraction with a point", "[Config]\nCzekajMinut=0.05\n", milliseconds(3000)},
      {"a fraction with a comma", "[Config]\nCzekajMinut=1,5\n", milliseconds(90000)},
      {"a day, the most", "[Config]\nCzekajMinut=1440\n", std::chrono::minutes(1440)},
      {"more than a day", "[Config]\nCzekajMinut=1440.5\n", by_default},
      {"negative", "[Config]\nCzekajMinut=-1\n", by_default},
      {"a point alone at the end", "[Config]\nCzekajMinut=5.\n", by_default},
      {"too fine", "[Config]\nCzekajMinut=0.0001\n", by_default},
      {"no number", "[Config]\nCzekajMinut=długo\n", by_default},
      {"empty", "[Config]\nCzekajMinut=\n", by_default},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::filesystem::remove_all(config_);
    if (row.content) {
      std::filesystem::create_directories(config_);
      WriteFile(file_, *row.content);
    }
    EXPECT_EQ(LoadWaitLimit(fs_, {file_, ""}), row.expected);
  }
}

// The heartbeat's address is taken only as a web address; anything else calls nothing.
TEST_F(SettingsTest, TheHeartbeatIsAWebAddressOrNone) {
  // The address comes back as written, less the blanks after it. A file: address gives the same
  // empty result as a missing key, so a caller has one case to handle.
  const struct {
    const char* name;
    const char* text;
    std::string url;
  } rows[] = {
      {"no key", "[Config]\nPokolenia=3\n", ""},
      {"https", "[Config]\nSygnalKontrolny=https://monitor.example/ping/abc\n",
       "https://monitor.example/ping/abc"},
      {"http, with blanks after it", "[Config]\nSygnalKontrolny=http://10.0.0.5:8080/ok  \n",
       "http://10.0.0.5:8080/ok"},
      {"no web address", "[Config]\nSygnalKontrolny=file:///etc/passwd\n", ""},
      {"empty", "[Config]\nSygnalKontrolny=\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::create_directories(PathFromUtf8(config_));
    WriteFile(file_, row.text);
    EXPECT_EQ(LoadHeartbeatUrl(fs_, {file_, ""}), row.url);
  }
}

// The A under [Config] must not leak into the mapping, so a stays empty. The section and the key
// are in lower case and have blanks around the equals sign, and are still found.
TEST_F(SettingsTest, DrivesSectionMapsTheLetters) {
  fs::create_directories(config_);
  WriteFile(file_, "[Config]\nA=/nie\n[drives]\nb = /media/jan/B\n");
  const DriveMapping mapping = LoadDriveMapping(fs_, {file_, ""});
  EXPECT_EQ(mapping.a, "");
  EXPECT_EQ(mapping.b, "/media/jan/B");
}

TEST_F(SettingsTest, FirstRunOffersTheDefaultAndCreatesNothing) {
  EXPECT_EQ(Load(kDefaultBackupDirRestore), kDefaultBackupDirRestore);
  // Reading alone must not make the folder; only a save may.
  EXPECT_FALSE(fs::exists(PathFromUtf8(config_)));
}

TEST_F(SettingsTest, FirstWriteCreatesTheFolderAndTheFile) {
  Save("D:\\Kopie\\");
  // The backslash at the end of the value is stored as it is, and both lines end as the platform's
  // text files do.
  EXPECT_EQ(ReadFile(file_), "[Config]" + kNewLine + "BackupDir=D:\\Kopie\\" + kNewLine);
  EXPECT_EQ(Load(kDefaultBackupDirBackup), "D:\\Kopie\\");
  // Nothing of the temporary file is left beside it.
  EXPECT_EQ(Snapshot(config_ + "/").size(), 1u);
}

// A standard user may not write the shared file (on Windows, the one in the Windows
// folder): the setting goes into the user's own file, which is read from then on.
TEST_F(SettingsTest, ASettingTheSharedFileRefusesGoesToThePersonalOne) {
  // Walks through three states in order: only the shared file exists, the shared place refuses a
  // write, and both files exist. Each step starts from the files the one before it left, so the
  // steps cannot be reordered.
  const std::string shared_dir = temp_.Sub("windows");
  const SettingsLocation where{shared_dir + "MeroBackRes.Ini",
                               temp_.path() + "appdata" + kSeparator + "MeroBackRes.Ini"};
  const std::string legacy = "[Config]\r\nBackupDir=C:\\Stary\\\r\n";
  WriteFile(where.shared, legacy);
  EXPECT_EQ(LoadBackupDir(fs_, where, "fallback"), "C:\\Stary\\");

  SaveBackupDir(fs_, where, "D:\\Wspolny\\");
  EXPECT_EQ(LoadBackupDir(fs_, where, "fallback"), "D:\\Wspolny\\");
  EXPECT_FALSE(fs::exists(PathFromUtf8(where.personal))) << "the shared file took it";

  // The shared file's place refuses the next write, as a Windows folder refuses a user.
  const std::string kept = ReadFile(where.shared);
  fs::remove(PathFromUtf8(where.shared));
  // A folder that has something in it, under the file's own name, can be neither opened as a file
  // nor replaced by one.
  fs::create_directories(PathFromUtf8(where.shared + kSeparator + "inside"));
  SaveBackupDir(fs_, where, "E:\\Moje\\");
  // The personal file starts fresh with the one setting; its folder did not exist before and is
  // made by the save.
  EXPECT_EQ(ReadFile(where.personal), "[Config]" + kNewLine + "BackupDir=E:\\Moje\\" + kNewLine);
  EXPECT_EQ(LoadBackupDir(fs_, where, "fallback"), "E:\\Moje\\");

  // Once the personal file exists, it alone is read and written.
  fs::remove_all(PathFromUtf8(where.shared));
  // The shared file is back and can be written, yet the save must leave it alone: what decides is
  // that the personal file exists, not whether the shared one would accept the write.
  WriteFile(where.shared, kept);
  SaveBackupDir(fs_, where, "F:\\Nowy\\");
  EXPECT_EQ(ReadFile(where.shared), kept);
  EXPECT_EQ(LoadBackupDir(fs_, where, "fallback"), "F:\\Nowy\\");
}

// Each row gives the whole file before and after one save. The rules shown: the first matching
// section is edited and a BackupDir in another section stays; a new key goes after the section's
// last filled line, before the blank one; a missing section goes to the end. Added lines use the
// file's own line ends, or the platform's when the file has none to copy.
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
      {"section as the last line", "[Config]",
       "[Config]" + kNewLine + "BackupDir=D:\\Nowy\\" + kNewLine},
      {"empty file", "", "[Config]" + kNewLine + "BackupDir=D:\\Nowy\\" + kNewLine},
  };
  fs::create_directories(PathFromUtf8(config_));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    WriteFile(file_, row.before);
    Save(value);
    EXPECT_EQ(ReadFile(file_), row.after);
    // The fallback differs from the saved value, so a match proves the value came from the file.
    EXPECT_EQ(Load("fallback"), value);
  }
}

// Putting a new file in place under the link's name would turn the link into a regular file and
// leave its target with the old value. The save has to reach the target, and the link must still
// be a link afterwards.
TEST_F(SettingsTest, WritesThroughALinkAndKeepsIt) {
  const std::string shared = temp_.Sub("shared") + "MeroBackRes.Ini";
  WriteFile(shared, "[Config]\nBackupDir=C:\\A\\\n");
  fs::create_directories(PathFromUtf8(config_));
  std::error_code ec;
  // The overload with an error code does not throw, so a system that refuses links skips the test
  // and does not fail it.
  fs::create_symlink(PathFromUtf8(shared), PathFromUtf8(file_), ec);
  if (ec) GTEST_SKIP() << "no symbolic link can be made here: " << ec.message();
  Save("D:\\B\\");
  EXPECT_TRUE(fs::is_symlink(PathFromUtf8(file_)));
  EXPECT_EQ(ReadFile(shared), "[Config]\nBackupDir=D:\\B\\\n");
}

// Three saves that cannot be done, the last because of the value itself: written as given, its
// line break would end the BackupDir line and start a [Drives] section of its own.
TEST_F(SettingsTest, RefusedWriteRaisesAndLeavesTheFileAsItWas) {
  struct Row {
    const char* label;
    std::function<void()> arrange;
    std::string value;
  };
  const std::string kept = "[Config]\r\nBackupDir=C:\\Stary\\\r\n";
  const Row rows[] = {
      {"configuration folder is a regular file", [&] { WriteFile(config_, kept); }, "D:\\X\\"},
      {"settings name taken by a folder",
       [&] { fs::create_directories(PathFromUtf8(file_ + "/inside")); }, "D:\\X\\"},
      {"line break in the value would add lines",
       [&] {
         fs::create_directories(PathFromUtf8(config_));
         WriteFile(file_, kept);
       },
       "D:\\X\\\n[Drives]\nA=/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(PathFromUtf8(config_));
    row.arrange();
    // True only in the row with the line break; in the other two the name is missing or belongs to
    // a folder, so there is no content to compare.
    const bool was_file = fs::is_regular_file(PathFromUtf8(file_));
    try {
      Save(row.value);
      // Records a failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "no error raised";
    } catch (const SettingsWriteError& error) {
      EXPECT_STREQ(error.what(), "Unable to write to MeroBackRes.Ini");
    }
    if (was_file) {
      EXPECT_EQ(ReadFile(file_), kept);
      // One entry in the folder means that no temporary file was left behind.
      EXPECT_EQ(Snapshot(config_ + "/").size(), 1u);
    }
    if (fs::is_directory(PathFromUtf8(file_))) {
      // The folder in the way must keep its content; a save may not clear it to make room.
      EXPECT_TRUE(fs::exists(PathFromUtf8(file_ + "/inside")));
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
  fs::create_directories(PathFromUtf8(config_));
  const std::string kept = "[Config]\nBackupDir=C:\\Stary\\\n";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(file_, kept);
    // A new one for each row, so that the counts behind FailNth start again and no fault carries
    // over. In the close row the count is 2 because the old file, read first, is also the first to
    // be closed.
    FaultyFileSystem faulty;
    row.fault(faulty);
    try {
      SaveBackupDir(faulty, {file_, ""}, "D:\\Nowy\\");
      ADD_FAILURE() << "no error raised";
    } catch (const SettingsWriteError& error) {
      EXPECT_STREQ(error.what(), "Unable to write to MeroBackRes.Ini");
    }
    EXPECT_EQ(ReadFile(file_), kept);
    EXPECT_EQ(Snapshot(config_ + "/").size(), 1u);
    // Each way out of a failed save has to close what it opened; a handle left open would show
    // here.
    EXPECT_EQ(faulty.OpenFiles(), 0);
  }
}

}  // namespace
}  // namespace mero
