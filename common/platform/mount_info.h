#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/platform/drive_services.h"

namespace mero {

// What a mounted device is, as far as a backup cares.
enum class DeviceKind {
  kFixed,
  kRemovable,  // a medium the user can take out: a USB device, an SD card
  kOptical,    // a disc, which cannot take a backup
};

// One line of the system's table of mounts (/proc/self/mountinfo).
struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;    // the folder of the file system that is mounted, "/" for all of it
  std::string folder;  // where it is mounted
  DeviceKind kind = DeviceKind::kFixed;
};

// The mounts of a mountinfo text, in the order they were made; the octal escapes
// the kernel writes for spaces and the like are decoded. Malformed lines are skipped,
// and every device is taken as fixed.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

// The folder that stands for drive `letter`, ending in a separator; "" for none. The
// mapping decides; a letter it leaves out takes the next removable medium of `mounts`
// that no letter is mapped to: A the first, B the second when A is not mapped. Binds
// of a subfolder, the root folder and devices other than removable ones are passed over.
std::string ChooseMountFolder(char letter, const DriveMapping& mapping,
                              const std::vector<MountEntry>& mounts);

// Where the system has no drive letters: drive services over mount folders, asking
// `mounts` for the mounts at every call, as media come and go.
using MountLister = std::function<std::vector<MountEntry>()>;
std::unique_ptr<DriveServices> MountDriveServices(const DriveMapping& mapping, MountLister mounts);

// The system's mounts, each device's kind taken from the system.
std::vector<MountEntry> SystemMounts();

}  // namespace mero
