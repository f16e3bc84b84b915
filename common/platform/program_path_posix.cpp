/*
 * Reads the program's path from the kernel's link for the running process and cuts the folder from
 * it.
 */
#include <unistd.h>

#include <vector>

#include "common/platform/paths.h"
#include "common/platform/program_path.h"

namespace mero {

std::string ProgramFilePath() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // readlink adds no terminator, so its count sets the length.
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

std::string ProgramDirectory() {
  return FolderOf(ProgramFilePath());
}

}  // namespace mero
