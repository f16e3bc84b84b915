#pragma once

#include <string>
#include <vector>

namespace mero {

// One line of the system's table of mounts (/proc/self/mountinfo).
struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;    // the folder of the file system that is mounted, "/" for all of it
  std::string folder;  // where it is mounted
  std::string fs_type;
};

// The mounts of a mountinfo text, in the order they were made; the octal escapes
// the kernel writes for spaces and the like are decoded. Malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

}  // namespace mero
