#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/platform/drive_services.h"
#include "common/platform/mount_info.h"
#include "common/platform/paths.h"
#include "common/settings/settings.h"

namespace mero {
namespace {

bool IsOctal(char ch, char highest) {
  return ch >= '0' && ch <= highest;
}

std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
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

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileSays(const std::string& path, const std::string& value) {
  std::string text = ReadText(path);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text == value;
}

// A medium the user can take out: a USB device, a disk that says it is removable, or
// an SD card. Optical discs cannot take a backup and are left out.
bool RemovableDevice(unsigned major, unsigned minor) {
  const std::string link = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  char resolved[PATH_MAX];
  if (::realpath(link.c_str(), resolved) == nullptr) return false;
  std::string device = resolved;
  // A partition's own folder lies inside the folder of its disk.
  if (::access((device + "/partition").c_str(), F_OK) == 0) {
    device = device.substr(0, device.rfind('/'));
  }
  const std::string name = device.substr(device.rfind('/') + 1);
  if (name.rfind("sr", 0) == 0) return false;
  return device.find("/usb") != std::string::npos || FileSays(device + "/removable", "1") ||
         FileSays(device + "/device/type", "SD");
}

std::vector<std::string> RemovableMountFolders() {
  std::vector<std::string> folders;
  for (const MountEntry& mount : ParseMountInfo(ReadText("/proc/self/mountinfo"))) {
    // A bind of a subfolder is not a medium of its own.
    if (mount.root != "/" || mount.folder == "/") continue;
    if (!RemovableDevice(mount.major, mount.minor)) continue;
    folders.push_back(WithTrailingSeparator(mount.folder));
  }
  return folders;
}

std::string Configured(char letter) {
  const std::string folder =
      ReadIniString(SettingsFilePath(), "Drives", std::string(1, letter), "");
  return folder.empty() ? folder : WithTrailingSeparator(folder);
}

// The folder that stands for drive A or B, ending in a separator; "" for none. The
// settings file decides; a letter it leaves out takes the next removable medium mounted.
std::string MountFolder(char letter) {
  if (letter != 'A' && letter != 'B') return "";
  const std::string configured[2] = {Configured('A'), Configured('B')};
  const int own = letter - 'A';
  if (!configured[own].empty()) return configured[own];
  std::size_t skip = (own == 1 && configured[0].empty()) ? 1 : 0;
  for (const std::string& folder : RemovableMountFolders()) {
    if (folder == configured[0] || folder == configured[1]) continue;
    if (skip-- == 0) return folder;
  }
  return "";
}

// 0 when a medium is mounted at `folder` and may be entered, kDriveNotReady when
// none is, else the system's error code.
int ProbeMedium(const std::string& folder) {
  struct stat here {};
  if (::stat(folder.c_str(), &here) != 0) return errno == ENOENT ? kDriveNotReady : errno;
  if (!S_ISDIR(here.st_mode)) return ENOTDIR;
  struct stat parent {};
  if (::stat((folder + "..").c_str(), &parent) != 0) return errno;
  // An empty mount folder is a folder of the file system it lies on.
  const bool mounted = here.st_dev != parent.st_dev || here.st_ino == parent.st_ino;
  if (!mounted) return kDriveNotReady;
  if (::access(folder.c_str(), X_OK) != 0) return errno;
  return 0;
}

class PosixDriveServices final : public DriveServices {
 public:
  DriveType GetDriveType(char letter) override {
    return MountFolder(letter).empty() ? DriveType::NoRoot : DriveType::Removable;
  }

  std::int64_t FreeSpace(char letter) override {
    const std::string folder = MountFolder(letter);
    if (folder.empty() || ProbeMedium(folder) != 0) return -1;
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return -1;
    // Writes fail there whatever the file system still counts as free.
    if ((st.f_flag & ST_RDONLY) != 0) return 0;
    const unsigned long long bytes =
        static_cast<unsigned long long>(st.f_bavail) * static_cast<unsigned long long>(st.f_frsize);
    return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX
                                                              : static_cast<std::int64_t>(bytes);
  }

  bool WriteProtected(char letter) override {
    const std::string folder = MountFolder(letter);
    struct statvfs st {};
    return !folder.empty() && ProbeMedium(folder) == 0 && ::statvfs(folder.c_str(), &st) == 0 &&
           (st.f_flag & ST_RDONLY) != 0;
  }

  // Only probes: a process that stands in a medium's folder keeps the system from
  // unmounting it, and the user is asked to swap media while the operations run.
  int ChangeToRoot(char letter) override {
    const std::string folder = MountFolder(letter);
    if (folder.empty()) return letter == 'A' || letter == 'B' ? kDriveNotReady : ENODEV;
    return ProbeMedium(folder);
  }

  std::string Root(char letter) override {
    const std::string folder = MountFolder(letter);
    return folder.empty() ? std::string(1, letter) + ":" + kSeparator : folder;
  }
};

}  // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, folder, options, field;
    if (!(fields >> id >> parent >> device >> root >> folder >> options)) continue;
    while (fields >> field && field != "-") {
    }
    MountEntry mount;
    if (field != "-" || !(fields >> mount.fs_type)) continue;
    const auto colon = device.find(':');
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    mount.major = static_cast<unsigned>(std::strtoul(device.c_str(), &end, 10));
    if (end != device.c_str() + colon) continue;
    const char* minor = device.c_str() + colon + 1;
    mount.minor = static_cast<unsigned>(std::strtoul(minor, &end, 10));
    if (end == minor || *end != '\0') continue;
    mount.root = Unescape(root);
    mount.folder = Unescape(folder);
    mount.fs_type = Unescape(mount.fs_type);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

DriveServices& DriveServices::Default() {
  static PosixDriveServices instance;
  return instance;
}

}  // namespace mero
