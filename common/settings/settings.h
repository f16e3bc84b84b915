#pragma once

#include <stdexcept>
#include <string>

#include "common/platform/file_system.h"

namespace mero {

inline constexpr const char* kSettingsFileName = "MeroBackRes.Ini";
inline constexpr const char* kDefaultBackupDirBackup = "C:\\Merolinta\\";
inline constexpr const char* kDefaultBackupDirRestore = "C:\\Wertalo\\";

// Where the shared settings file lives: the Windows folder on Windows,
// $XDG_CONFIG_HOME (by default ~/.config) elsewhere.
std::string SettingsFilePath();

// Reads `key` of `section` from an ini file, as the private-profile services do:
// a missing file, section or key gives `fallback`; a present empty value gives "".
// Section and key names match without regard to case; values are taken raw.
std::string ReadIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& fallback,
                          FileSystem& files = FileSystem::Default());

// Writes `key` = `value` into `section`, creating the file, section or key as needed
// and keeping every other line. A refused write raises SettingsWriteError.
void WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value, FileSystem& files = FileSystem::Default());

class SettingsWriteError : public std::runtime_error {
 public:
  // "Unable to write to MeroBackRes.Ini"
  explicit SettingsWriteError(const std::string& name)
      : std::runtime_error("Unable to write to " + name) {}
};

// Config/BackupDir of the shared settings file.
std::string LoadBackupDir(const std::string& fallback);
void SaveBackupDir(const std::string& value);

}  // namespace mero
