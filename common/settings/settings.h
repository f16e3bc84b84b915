#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/platform/drive_services.h"
#include "common/platform/file_system.h"

namespace mero {

inline constexpr const char* kSettingsFileName = "MeroBackRes.Ini";
inline constexpr const char* kDefaultBackupDirBackup = "C:\\Merolinta\\";
inline constexpr const char* kDefaultBackupDirRestore = "C:\\Wertalo\\";

// Where the shared settings file is kept. `shared` is the file every program and user
// of the machine reads; `personal`, where there is one, takes a user's setting when the
// shared file may not be written, and is read first once it exists.
struct SettingsLocation {
  std::string shared;
  std::string personal;  // empty: none
};

// The platform's: on Windows the file in the Windows folder, where the legacy programs
// keep it, and one in the user's application-data folder (a standard user may not
// write the Windows folder); elsewhere $XDG_CONFIG_HOME (by default ~/.config) alone.
SettingsLocation DefaultSettingsLocation();

// The file the settings are read from: `personal` when it exists, else `shared`.
std::string SettingsFileToRead(FileSystem& fs, const SettingsLocation& where);

// The text of the settings file is in the system's code page on Windows, where the
// legacy programs read and write it so, and UTF-8 elsewhere. Values are converted on
// the way in and out; the rest of the file is kept byte for byte.
std::string FromSettingsText(const std::string& bytes);
// nullopt when the text has a character the file's encoding cannot hold.
std::optional<std::string> ToSettingsText(const std::string& utf8);

// Reads `key` of `section` from an ini file through `fs`, as the private-profile
// services do: a missing file, section or key gives `fallback`; a present empty value
// gives "". Section and key names match without regard to case; values are taken raw.
std::string ReadIniString(FileSystem& fs, const std::string& file, const std::string& section,
                          const std::string& key, const std::string& fallback);

// Writes `key` = `value` into `section` through `fs`, creating the file, section or key
// as needed and keeping every other line. A refused write raises SettingsWriteError.
void WriteIniString(FileSystem& fs, const std::string& file, const std::string& section,
                    const std::string& key, const std::string& value);

class SettingsWriteError : public std::runtime_error {
 public:
  // "Unable to write to MeroBackRes.Ini"
  explicit SettingsWriteError(const std::string& name)
      : std::runtime_error("Unable to write to " + name) {}
};

// Config/BackupDir of the settings at `where`. The value is written into the shared
// file, or into the personal one when the shared one refuses it; once the personal file
// exists, there alone, as it is the one read. A refused write raises SettingsWriteError.
std::string LoadBackupDir(FileSystem& fs, const SettingsLocation& where,
                          const std::string& fallback);
void SaveBackupDir(FileSystem& fs, const SettingsLocation& where, const std::string& value);

// Config/Archiwizacja of the settings at `where`: where the last backup that succeeded
// went, "folder" or "dyskietki"; nothing when none is remembered or the value is neither.
// Written as BackupDir is.
enum class BackupMode { kMedia, kFolder };
std::optional<BackupMode> LoadBackupMode(FileSystem& fs, const SettingsLocation& where);
void SaveBackupMode(FileSystem& fs, const SettingsLocation& where, BackupMode mode);

// The folders a window offers when the settings name none. On Windows those of the
// legacy programs (kDefaultBackupDirBackup, kDefaultBackupDirRestore); elsewhere, where
// no C:\ folder exists, the user's home folder for both. Each ends in a separator.
struct DefaultFolders {
  std::string backup;   // the backup's destination
  std::string restore;  // the restore's source
};
DefaultFolders PlatformDefaultFolders();

// A count of sets kept in a backup folder (Config/Pokolenia and the rules beside it, or
// the command line's): a whole number from 0 to kMaxKeptGenerations; nothing otherwise.
inline constexpr int kMaxKeptGenerations = 999;
std::optional<int> ParseKeptGenerations(const std::string& text);

// Config/DrugaKopia of the settings at `where`: where a folder backup puts its second
// copy, a folder or "rclone:REMOTE:path"; "" for none. Config/Rclone: the rclone program a
// copy to a remote runs, `fallback` (the name, looked for on the PATH) when not set.
std::string LoadSecondCopy(FileSystem& fs, const SettingsLocation& where);
std::string LoadRcloneProgram(FileSystem& fs, const SettingsLocation& where,
                              const std::string& fallback);
// Config/CzekajMinut of the settings at `where`: how long a scheduled run waits, in all,
// for a program folder another run holds and for records another program holds. A
// missing key, or a value that is no number of minutes from 0 to kMaxWaitMinutes (a
// fraction too, "0.5" or "0,5"), gives kDefaultWaitMinutes.
inline constexpr int kDefaultWaitMinutes = 30;
inline constexpr int kMaxWaitMinutes = 1440;
std::chrono::milliseconds LoadWaitLimit(FileSystem& fs, const SettingsLocation& where);
// The same rule for minutes given another way (--wait); nothing when it breaks it.
std::optional<std::chrono::milliseconds> ParseWaitMinutes(const std::string& text);

// The address each good scheduled backup calls (key SygnalKontrolny of [Config]): an
// http:// or https:// address; "" when the key is missing or holds anything else.
std::string LoadHeartbeatUrl(FileSystem& fs, const SettingsLocation& where);

// Drives/A and Drives/B of the settings at `where`: the folders that stand for the
// drives on a system without drive letters.
DriveMapping LoadDriveMapping(FileSystem& fs, const SettingsLocation& where);

}  // namespace mero
