#pragma once

#include <stdexcept>
#include <string>

#include "common/platform/drive_services.h"
#include "common/platform/file_system.h"

namespace mero {

inline constexpr const char* kSettingsFileName = "MeroBackRes.Ini";
inline constexpr const char* kDefaultBackupDirBackup = "C:\\Merolinta\\";
inline constexpr const char* kDefaultBackupDirRestore = "C:\\Wertalo\\";

// Where the shared settings file lives: the Windows folder on Windows,
// $XDG_CONFIG_HOME (by default ~/.config) elsewhere.
std::string SettingsFilePath();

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

// Config/BackupDir of the settings file `file`.
std::string LoadBackupDir(FileSystem& fs, const std::string& file, const std::string& fallback);
void SaveBackupDir(FileSystem& fs, const std::string& file, const std::string& value);

// Drives/A and Drives/B of the settings file `file`: the folders that stand for the
// drives on a system without drive letters.
DriveMapping LoadDriveMapping(FileSystem& fs, const std::string& file);

}  // namespace mero
