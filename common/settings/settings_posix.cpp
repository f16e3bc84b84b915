/*
 * Puts the settings file and both default folders under the user's home on a POSIX system, and
 * passes settings text through unchanged because the file is kept in UTF-8.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "common/platform/paths.h"
#include "common/settings/settings.h"

namespace mero {
namespace {

// A set, non-empty HOME wins, then the password entry of the real user id, then the current
// folder.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* user = ::getpwuid(::getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : ".";
}

}  // namespace

SettingsLocation DefaultSettingsLocation() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The base directory rules ignore a relative path here.
  const std::string folder = config != nullptr && config[0] == '/'
                                 ? std::string(config)
                                 : WithTrailingSeparator(HomeFolder()) + ".config";
  // With no personal path, SaveConfig writes to the shared file and has no second place to try.
  return {WithTrailingSeparator(folder) + kSettingsFileName, ""};
}

DefaultFolders PlatformDefaultFolders() {
  const std::string home = WithTrailingSeparator(HomeFolder());
  return {home, home};
}

// No legacy program writes the file here.
std::string FromSettingsText(const std::string& bytes) {
  return bytes;
}

std::optional<std::string> ToSettingsText(const std::string& utf8) {
  return utf8;
}

}  // namespace mero
