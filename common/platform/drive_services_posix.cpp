#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "common/platform/drive_services.h"
#include "common/platform/mount_info.h"
#include "common/platform/paths.h"

namespace mero {
namespace {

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
// an SD card. Optical discs cannot take a backup and are told apart.
DeviceKind KindOfDevice(unsigned major, unsigned minor) {
  const std::string link = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  char resolved[PATH_MAX];
  if (::realpath(link.c_str(), resolved) == nullptr) return DeviceKind::kFixed;
  std::string device = resolved;
  // A partition's own folder lies inside the folder of its disk.
  if (::access((device + "/partition").c_str(), F_OK) == 0) {
    device = device.substr(0, device.rfind('/'));
  }
  const std::string name = device.substr(device.rfind('/') + 1);
  if (name.rfind("sr", 0) == 0) return DeviceKind::kOptical;
  const bool removable = device.find("/usb") != std::string::npos ||
                         FileSays(device + "/removable", "1") ||
                         FileSays(device + "/device/type", "SD");
  return removable ? DeviceKind::kRemovable : DeviceKind::kFixed;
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
  PosixDriveServices(const DriveMapping& mapping, MountLister mounts)
      : mapping_(mapping), mounts_(std::move(mounts)) {}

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

 private:
  std::string MountFolder(char letter) {
    // Only a letter left to the media needs the mounts.
    const bool mapped =
        (letter == 'A' && !mapping_.a.empty()) || (letter == 'B' && !mapping_.b.empty());
    return ChooseMountFolder(letter, mapping_, mapped ? std::vector<MountEntry>() : mounts_());
  }

  const DriveMapping mapping_;
  const MountLister mounts_;
};

}  // namespace

std::unique_ptr<DriveServices> MountDriveServices(const DriveMapping& mapping, MountLister mounts) {
  return std::make_unique<PosixDriveServices>(mapping, std::move(mounts));
}

std::vector<MountEntry> SystemMounts() {
  std::vector<MountEntry> mounts = ParseMountInfo(ReadText("/proc/self/mountinfo"));
  for (MountEntry& mount : mounts) mount.kind = KindOfDevice(mount.major, mount.minor);
  return mounts;
}

std::unique_ptr<DriveServices> SystemDriveServices(const DriveMapping& mapping) {
  return MountDriveServices(mapping, SystemMounts);
}

}  // namespace mero
