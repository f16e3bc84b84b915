#include <windows.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "common/platform/drive_services.h"

namespace mero {
namespace {

std::string RootOf(char letter) {
  return std::string(1, letter) + ":\\";
}

// A drive without a medium answers with an error code instead of the system's own
// "no disk" box, so that the program's question is the one the user sees.
class QuietDriveErrors {
 public:
  QuietDriveErrors() : previous_(::SetErrorMode(SEM_FAILCRITICALERRORS)) {
    ::SetErrorMode(previous_ | SEM_FAILCRITICALERRORS);
  }
  ~QuietDriveErrors() { ::SetErrorMode(previous_); }
  QuietDriveErrors(const QuietDriveErrors&) = delete;
  QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

 private:
  UINT previous_;
};

class Win32DriveServices final : public DriveServices {
 public:
  DriveType GetDriveType(char letter) override {
    switch (::GetDriveTypeA(RootOf(letter).c_str())) {
      case DRIVE_NO_ROOT_DIR:
        return DriveType::NoRoot;
      case DRIVE_REMOVABLE:
        return DriveType::Removable;
      case DRIVE_FIXED:
        return DriveType::Fixed;
      case DRIVE_REMOTE:
        return DriveType::Remote;
      case DRIVE_CDROM:
        return DriveType::CdRom;
      case DRIVE_RAMDISK:
        return DriveType::RamDisk;
      default:
        return DriveType::Unknown;
    }
  }

  std::int64_t FreeSpace(char letter) override {
    const QuietDriveErrors quiet;
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExA(RootOf(letter).c_str(), &available, nullptr, nullptr)) return -1;
    constexpr auto kMax = static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max());
    return available.QuadPart > kMax ? std::numeric_limits<std::int64_t>::max()
                                     : static_cast<std::int64_t>(available.QuadPart);
  }

  int ChangeToRoot(char letter) override {
    const QuietDriveErrors quiet;
    if (::SetCurrentDirectoryA(RootOf(letter).c_str())) return 0;
    return static_cast<int>(::GetLastError());
  }

  std::string Root(char letter) override { return RootOf(letter); }
};

}  // namespace

std::unique_ptr<DriveServices> SystemDriveServices(const DriveMapping&) {
  return std::make_unique<Win32DriveServices>();
}

}  // namespace mero
