#include "common/window/app_title.h"

namespace mero {

std::string DefaultAppTitle(const std::string& program_file) {
  const std::size_t slash = program_file.find_last_of("/\\");
  std::string name = slash == std::string::npos ? program_file : program_file.substr(slash + 1);
  // Only the last extension goes; a name that is all extension keeps it.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == 0 && c >= 'a' && c <= 'z') name[i] = static_cast<char>(c - 'a' + 'A');
    if (i > 0 && c >= 'A' && c <= 'Z') name[i] = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace mero
