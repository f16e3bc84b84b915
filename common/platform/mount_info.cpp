/*
 * Turns the text of the mount table into entries, and picks from a list of entries the folder that
 * stands for drive A or B. Both steps work on their arguments alone. Parsing leaves each entry's
 * kind at fixed, so the choice finds no medium until a caller has marked entries as removable.
 */
#include "common/platform/mount_info.h"

#include <cstdlib>
#include <sstream>

#include "common/platform/paths.h"

namespace mero {
namespace {

// The first digit is held to '3' because \377, which is 255, is the largest value a byte takes.
bool IsOctal(char ch, char highest) {
  return ch >= '0' && ch <= highest;
}

std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash without three fitting digits after it is kept as it stands. "\040" gives 0 * 64
    // + 4 * 8 + 0 = 32, a space.
    const bool escape = field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1], '3') &&
                        IsOctal(field[i + 2], '7') && IsOctal(field[i + 3], '7');
    if (escape) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::string AsFolder(const std::string& path) {
  // An empty mapping has to stay empty: with a separator added it would count as mapped.
  return path.empty() ? path : WithTrailingSeparator(path);
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, folder, options, field, fs_type;
    if (!(fields >> id >> parent >> device >> root >> folder >> options)) continue;
    // The number of optional fields before the "-" varies, so they are read past one by one.
    while (fields >> field && field != "-") {
    }
    // A line is whole only up to the file system's type after the separator.
    if (field != "-" || !(fields >> fs_type)) continue;
    MountEntry mount;
    const auto colon = device.find(':');
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    mount.major = static_cast<unsigned>(std::strtoul(device.c_str(), &end, 10));
    // The number must end exactly at the colon: "8:1" gives 8 and 1, "8x:1" is skipped.
    if (end != device.c_str() + colon) continue;
    const char* minor = device.c_str() + colon + 1;
    mount.minor = static_cast<unsigned>(std::strtoul(minor, &end, 10));
    if (end == minor || *end != '\0') continue;
    mount.root = Unescape(root);
    mount.folder = Unescape(folder);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::string ChooseMountFolder(char letter, const DriveMapping& mapping,
                              const std::vector<MountEntry>& mounts) {
  if (letter != 'A' && letter != 'B') return "";
  const std::string mapped[2] = {AsFolder(mapping.a), AsFolder(mapping.b)};
  const int own = letter - 'A';
  if (!mapped[own].empty()) return mapped[own];
  // B without a mapping of A is the second medium: the first stands for A.
  std::size_t skip = (own == 1 && mapped[0].empty()) ? 1 : 0;
  for (const MountEntry& mount : mounts) {
    // A bind of a subfolder is not a medium of its own.
    if (mount.root != "/" || mount.folder == "/" || mount.kind != DeviceKind::kRemovable) continue;
    const std::string folder = AsFolder(mount.folder);
    if (folder == mapped[0] || folder == mapped[1]) continue;
    // For B with neither letter mapped, `skip` is 1: the first medium lowers it to 0 and the
    // second is returned.
    if (skip-- == 0) return folder;
  }
  return "";
}

}  // namespace mero
