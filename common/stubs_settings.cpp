// Placeholder until the settings module is built; replaced by the real implementation.
#include <stdexcept>

#include "common/settings.h"

namespace mero {
std::string SettingsFilePath() { throw std::logic_error("settings not built"); }
std::string LoadBackupDir(const std::string& fallback) { return fallback; }
void SaveBackupDir(const std::string&) { throw std::logic_error("settings not built"); }
}  // namespace mero
