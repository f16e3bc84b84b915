#include <windows.h>

#include "common/platform/paths.h"
#include "common/platform/program_path.h"

namespace mero {

std::string ProgramFilePath() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD n = ::GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  return std::string(buffer, n);
}

std::string ProgramDirectory() {
  return FolderOf(ProgramFilePath());
}

}  // namespace mero
