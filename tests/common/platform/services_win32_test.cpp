/*
 * Tests the Windows side of the platform layer on the running system: text conversion, long paths,
 * error codes, the drive check and file operations. Text and errors are checked by tables of
 * inputs and expected results. The file tests each work in their own TempDir, where FileSystem
 * does the program's part and direct system calls play another program or make folders, with
 * WidePath turning UTF-8 paths into what those calls take. Where a Holder is used, the file must
 * be written before it is held and released before it is read back.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/drive_services.h"
#include "common/platform/errors_win32.h"
#include "common/platform/file_system.h"
#include "common/platform/io_error.h"
#include "common/platform/text_win32.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(Win32Text, PolishLettersCrossCodePage1250BothWays) {
  struct Row {
    const char* label;
    std::string utf8;
    std::string cp1250;
  };
  // The code page texts are spelled as byte values. The path is split after \xB3 because a hex
  // escape takes in every hex digit that follows, and the "a" of the name would become part of it.
  const Row rows[] = {
      {"small letters", "ąćęłńóśźż", "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"},
      {"capital letters", "ĄĆĘŁŃÓŚŹŻ", "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"},
      {"a path", "C:\\Dane Michała\\",
       "C:\\Dane Micha\xB3"
       "a\\"},
      {"nothing", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(FromCodePage(row.cp1250, 1250), row.utf8);
    EXPECT_EQ(ToCodePage(row.utf8, 1250), row.cp1250);
    EXPECT_EQ(Narrow(Widen(row.utf8)), row.utf8);
  }
}

TEST(Win32Text, ATextTheCodePageCannotHoldIsRefusedNotReplaced) {
  struct Row {
    const char* label;
    std::string utf8;
  };
  // Putting a plain A for Ā would give a valid path to a different folder, so a near match has to
  // be refused as well. In the last row, C5 opens a two-byte UTF-8 sequence, but a backslash
  // follows instead of the second byte.
  const Row rows[] = {
      {"a Greek letter", "C:\\Ωmega\\"},
      {"a letter with only a look-alike there", "C:\\Ā\\"},
      {"broken UTF-8", "C:\\\xC5\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ToCodePage(row.utf8, 1250), std::nullopt);
  }
}

TEST(Win32Text, OnlyLongPathsGetTheLongPathPrefix) {
  const std::string short_path = "C:/Merolinta/Merolinta.exe";
  EXPECT_EQ(WidePath(short_path), Widen(short_path));

  const std::string folder(300, 'f');
  // The prefix switches off the system's own reading of the path, so WidePath must first turn
  // slashes into backslashes and resolve "..": "/sub/../Merolinta.001" ends up as
  // "\Merolinta.001".
  EXPECT_EQ(WidePath("C:\\" + folder + "/sub/../Merolinta.001"),
            Widen("\\\\?\\C:\\" + folder + "\\Merolinta.001"));
  // For a network path, "UNC\" after the prefix takes the place of the two leading backslashes.
  EXPECT_EQ(WidePath("\\\\serwer\\kopie\\" + folder),
            Widen("\\\\?\\UNC\\serwer\\kopie\\" + folder));
  // A path that has the prefix already must not get a second one.
  const std::wstring already = Widen("\\\\?\\C:\\" + folder);
  EXPECT_EQ(WidePath(Narrow(already)), already);

  // A relative one is taken from the current folder, as the system would take it.
  const std::wstring relative = WidePath(folder + "\\Merolinta.001");
  EXPECT_EQ(relative.rfind(L"\\\\?\\", 0), 0u);
  // The front depends on the current folder, so just the tail is compared: the 300 letters of the
  // folder and the 14 characters of "\Merolinta.001".
  EXPECT_EQ(relative.substr(relative.size() - folder.size() - 14),
            Widen(folder + "\\Merolinta.001"));
}

TEST(Win32Errors, SystemCodesMapToTheFileLayersReasons) {
  struct Row {
    const char* label;
    DWORD error;
    int code;
    std::string reason;
    // Both ENOSPC rows set this although their reasons differ, so a full medium is to be
    // recognised by NoSpace() and not by the text.
    bool no_space;
  };
  const Row rows[] = {
      {"disk full", ERROR_DISK_FULL, ENOSPC, "brak miejsca na nośniku", true},
      {"quota used up", 1295, ENOSPC, "przekroczony przydział miejsca na dysku", true},
      {"name too long", ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG,
       "za długa nazwa lub ścieżka pliku", false},
      {"held by another program", ERROR_SHARING_VIOLATION, EBUSY, "plik jest zajęty", false},
      {"refused", ERROR_ACCESS_DENIED, EACCES, "brak dostępu", false},
      {"write-protected medium", ERROR_WRITE_PROTECT, EROFS, "nośnik tylko do odczytu", false},
      {"no medium", ERROR_NOT_READY, EIO, "błąd urządzenia", false},
      {"missing folder", ERROR_PATH_NOT_FOUND, ENOENT, "brak pliku lub foldera", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const IoError error = Win32IoError("A:\\Merolinta.001", row.error);
    EXPECT_EQ(error.code(), row.code);
    EXPECT_EQ(error.reason(), row.reason);
    EXPECT_EQ(error.NoSpace(), row.no_space);
    EXPECT_EQ(DescribeIoError(error),
              "Błąd wejścia/wyjścia (" + row.reason + "): A:\\Merolinta.001");
  }
  // A code with no text of ours is told in the system's own words, not as a device error.
  const IoError crc = Win32IoError("A:\\Merolinta.001", ERROR_CRC);
  EXPECT_EQ(crc.code(), EIO);
  EXPECT_FALSE(crc.reason().empty());
  EXPECT_NE(crc.reason(), "błąd urządzenia");
}

TEST(Win32Errors, EveryUnformattedMediumCodeAsksTheSameQuestion) {
  struct Row {
    const char* label;
    DWORD error;
    int code;
  };
  // Three system codes fold into kDriveUnformatted, while the last row shows a code without a
  // special meaning passing through unchanged.
  const Row rows[] = {
      {"no medium", ERROR_NOT_READY, kDriveNotReady},
      {"unrecognised medium", ERROR_UNRECOGNIZED_MEDIA, kDriveUnformatted},
      {"not a DOS disk", ERROR_NOT_DOS_DISK, kDriveUnformatted},
      {"unrecognised volume", ERROR_UNRECOGNIZED_VOLUME, kDriveUnformatted},
      {"no such drive", ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(DriveCodeFromWin32(row.error), row.code);
  }
}

// The check of a drive must leave the current folder alone: a relative program folder
// would otherwise be looked for on the medium.
TEST(Win32Drives, TheDriveCheckOnlyProbes) {
  const std::filesystem::path before = std::filesystem::current_path();
  const auto system = SystemDriveServices({});
  DriveServices& drives = *system;
  EXPECT_EQ(drives.ChangeToRoot('C'), 0);
  EXPECT_EQ(std::filesystem::current_path(), before);
  char missing = 0;
  // Looks from Y down to E for a letter without a drive and stops at the first one; missing stays
  // 0 if there is none.
  for (char letter = 'Y'; letter > 'D' && missing == 0; --letter) {
    if (drives.GetDriveType(letter) == DriveType::NoRoot) missing = letter;
  }
  ASSERT_NE(missing, 0) << "every letter is taken";
  EXPECT_NE(drives.ChangeToRoot(missing), 0);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

// Holds a file the way a virus scanner does: nobody else may open it meanwhile.
class Holder {
 public:
  // The share mode of 0 is what shuts others out. A failed open does not throw but leaves the
  // invalid handle, so a test must ask holds() before it relies on the hold.
  explicit Holder(const std::string& path)
      : handle_(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() { Release(); }
  // A copy would close the same handle a second time.
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    // Marks the handle as closed, so that the destructor does nothing after an early Release.
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

TEST(Win32Files, AFileHeldForAMomentIsWaitedFor) {
  TempDir temp;
  const std::string fresh = temp.path() + "Merolinta.001.new";
  const std::string final_name = temp.path() + "Merolinta.001";
  WriteFile(fresh, "nowy");
  Holder scanner(fresh);
  ASSERT_TRUE(scanner.holds());
  // The hold ends 150 ms after this thread starts, so a rename begun meanwhile succeeds only if it
  // keeps trying for that long.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    scanner.Release();
  });
  EXPECT_NO_THROW(FileSystem::Default().Rename(fresh, final_name));
  // The thread uses scanner by reference, and scanner's destructor calls Release too, so the
  // thread must have ended before scanner goes.
  release.join();
  EXPECT_EQ(ReadFile(final_name), "nowy");
}

TEST(Win32Files, AFileHeldForGoodIsReportedAsBusy) {
  TempDir temp;
  const std::string path = temp.path() + "Merolinta.001";
  WriteFile(path, "stary");
  Holder scanner(path);
  ASSERT_TRUE(scanner.holds());
  FileSystem& files = FileSystem::Default();
  try {
    files.Rename(path, temp.path() + "Merolinta.002");
    ADD_FAILURE() << "renaming a held file raised nothing";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), EBUSY);
    // The error names the new name, not the held file that was to be renamed.
    EXPECT_EQ(error.path(), temp.path() + "Merolinta.002");
  }
  FilePtr file;
  EXPECT_EQ(files.Open(path, Access::Read, file), EBUSY);
  // Unlike Rename, Delete tells of the failure by its result and raises nothing.
  EXPECT_FALSE(files.Delete(path));
  // The hold would keep ReadFile out as well, so it has to end first. The old content then shows
  // that the failed calls left the file as it was.
  scanner.Release();
  EXPECT_EQ(ReadFile(path), "stary");
}

// A scanner or a backup program of the office may rename or delete a file the
// programs hold open.
TEST(Win32Files, AnOpenFileMayBeRenamedByOthers) {
  TempDir temp;
  const std::string path = temp.path() + "Merolinta.001";
  WriteFile(path, "dane");
  FilePtr file;
  ASSERT_EQ(FileSystem::Default().Open(path, Access::Read, file), 0);
  const std::wstring moved = WidePath(temp.path() + "Merolinta.old");
  // Windows permits this move only if the file was opened with sharing for deletion, so it tests
  // how Open opens files.
  EXPECT_TRUE(::MoveFileExW(WidePath(path).c_str(), moved.c_str(), 0));
  char buffer[8];
  // The open handle belongs to the file and not to its name, so the 4 bytes can still be read
  // after the move.
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 4u);
  file->Close();
}

// Paths past the classic limit of 260 characters, as a program folder deep in a user's
// documents may give, work in every operation.
TEST(Win32Files, LongPathsWork) {
  TempDir temp;
  std::string dir = temp.path();
  std::vector<std::string> made;
  // CreateDirectoryW makes one level at a time. Each level adds 41 characters, so the path ends up
  // 400 to 440 long.
  while (dir.size() < 400) {
    dir += std::string(40, 'g') + "\\";
    ASSERT_TRUE(::CreateDirectoryW(WidePath(dir).c_str(), nullptr)) << ::GetLastError();
    made.push_back(dir);
  }
  FileSystem& files = FileSystem::Default();
  FilePtr file;
  ASSERT_EQ(files.Create(dir + "Merolinta.001", file), 0);
  EXPECT_EQ(file->Write("abc", 3), 3u);
  file->Close();
  EXPECT_TRUE(files.DirExists(dir));
  EXPECT_TRUE(files.FileExists(dir + "Merolinta.001"));
  // Asked for in small letters, the file must be found regardless of case and returned with its
  // name as stored.
  const auto found = files.Find(dir, "merolinta.001");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->name, "Merolinta.001");
  files.Rename(dir + "Merolinta.001", dir + "Merolinta.002");
  ASSERT_EQ(files.Open(dir + "Merolinta.002", Access::Read, file), 0);
  char buffer[4];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 3u);
  file->Close();
  EXPECT_TRUE(files.Delete(dir + "Merolinta.002"));
  EXPECT_FALSE(files.FileExists(dir + "Merolinta.002"));
  // Deepest folder first, since RemoveDirectoryW refuses a folder that is not empty; for the same
  // reason the file had to be deleted before.
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    EXPECT_TRUE(::RemoveDirectoryW(WidePath(*it).c_str()));
  }
}

}  // namespace
}  // namespace mero
