#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/platform/text_win32.h"
#include "common/settings/settings.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(SettingsLocation, TheWindowsFolderFirstAndTheUsersOwnFolderForAStandardUser) {
  wchar_t windows[MAX_PATH];
  const UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
  ASSERT_GT(n, 0u);
  const SettingsLocation where = DefaultSettingsLocation();
  EXPECT_EQ(where.shared, Narrow(std::wstring(windows, n)) + "\\MeroBackRes.Ini");
  wchar_t app_data[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", app_data, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(where.personal,
            Narrow(std::wstring(app_data, length)) + "\\Merolinta\\MeroBackRes.Ini");
}

// A file the legacy programs wrote holds the system's code page; it must read the same
// here, and after a save they must read ours: every other byte stays as it was.
TEST(SettingsFile, KeepsTheLegacyCodePage) {
  if (::GetACP() != 1250) {
    GTEST_SKIP() << "the system code page is " << ::GetACP() << ", not the Polish 1250";
  }
  TempDir temp;
  const SettingsLocation where{temp.path() + "MeroBackRes.Ini", ""};
  const std::string other_lines =
      "[Inne]\r\nOpis=Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1 \x81\x83\x88\r\n";
  WriteFile(where.shared,
            "; kopia z programu Micha\xB3"
            "a\r\n[Config]\r\n"
            "BackupDir=C:\\Dane Micha\xB3"
            "a\\\r\n" +
                other_lines);
  EXPECT_EQ(LoadBackupDir(FileSystem::Default(), where, "C:\\Merolinta\\"), "C:\\Dane Michała\\");

  SaveBackupDir(FileSystem::Default(), where, "D:\\Kopie Łódź\\");
  const std::string written =
      "; kopia z programu Micha\xB3"
      "a\r\n[Config]\r\n"
      "BackupDir=D:\\Kopie \xA3\xF3"
      "d\x9F\\\r\n" +
      other_lines;
  EXPECT_EQ(ReadFile(where.shared), written);
  EXPECT_EQ(LoadBackupDir(FileSystem::Default(), where, "C:\\Merolinta\\"), "D:\\Kopie Łódź\\");

  // A folder the legacy programs could not read back is not stored in another form.
  try {
    SaveBackupDir(FileSystem::Default(), where, "D:\\Ωmega\\");
    ADD_FAILURE() << "a folder the code page cannot hold was saved";
  } catch (const SettingsWriteError& error) {
    EXPECT_STREQ(error.what(), "Unable to write to MeroBackRes.Ini");
  }
  EXPECT_EQ(ReadFile(where.shared), written);
}

}  // namespace
}  // namespace mero
