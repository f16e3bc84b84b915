#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "common/platform/paths.h"
#include "common/platform/text_win32.h"
#include "common/settings/settings.h"

namespace mero {
namespace {

std::string WindowsFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  UINT n = ::GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  if (n >= buffer.size()) {
    buffer.resize(n);
    n = ::GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  }
  if (n == 0 || n >= buffer.size()) return "C:\\Windows";
  buffer.resize(n);
  return Narrow(buffer);
}

// The user's roaming application-data folder; "" when the system names none.
std::string ApplicationDataFolder() {
  PWSTR folder = nullptr;
  std::string path;
  if (SUCCEEDED(
          ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
    path = Narrow(folder);
  }
  ::CoTaskMemFree(folder);
  return path;
}

}  // namespace

DefaultFolders PlatformDefaultFolders() {
  return {kDefaultBackupDirBackup, kDefaultBackupDirRestore};
}

// The private-profile services keep a bare file name in the Windows folder; a 64-bit
// program writing there is not redirected to a folder of the user's, so a standard
// user's setting goes into the application-data folder instead.
SettingsLocation DefaultSettingsLocation() {
  SettingsLocation where;
  where.shared = WithTrailingSeparator(WindowsFolder()) + kSettingsFileName;
  const std::string data = ApplicationDataFolder();
  if (!data.empty()) {
    where.personal = WithTrailingSeparator(data) + "Merolinta\\" + kSettingsFileName;
  }
  return where;
}

std::string FromSettingsText(const std::string& bytes) {
  return FromCodePage(bytes, CP_ACP);
}

std::optional<std::string> ToSettingsText(const std::string& utf8) {
  return ToCodePage(utf8, CP_ACP);
}

}  // namespace mero
