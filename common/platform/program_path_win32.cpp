#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "common/platform/paths.h"
#include "common/platform/program_path.h"
#include "common/platform/text_win32.h"

namespace mero {

std::string ProgramFilePath() {
  // A program under a long path has a name longer than MAX_PATH: the buffer grows until
  // the whole name fits, as a cut one would name some other folder.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), size);
    if (n == 0) return {};
    if (n < size) {
      buffer.resize(n);
      break;
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
  std::string path = Narrow(buffer);
  // The paths shown to the user carry no "\\?\" prefix; the file layer adds it back.
  if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
  if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

std::string ProgramDirectory() {
  return FolderOf(ProgramFilePath());
}

}  // namespace mero
