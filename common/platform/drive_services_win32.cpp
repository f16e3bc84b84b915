#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "common/platform/drive_services.h"
#include "common/platform/errors_win32.h"

namespace mero {
namespace {

std::wstring WideRoot(char letter) {
  return {static_cast<wchar_t>(letter), L':', L'\\'};
}

class Win32DriveServices final : public DriveServices {
 public:
  DriveType GetDriveType(char letter) override {
    switch (::GetDriveTypeW(WideRoot(letter).c_str())) {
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
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(WideRoot(letter).c_str(), &available, nullptr, nullptr)) return -1;
    constexpr auto kMax = static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max());
    return available.QuadPart > kMax ? std::numeric_limits<std::int64_t>::max()
                                     : static_cast<std::int64_t>(available.QuadPart);
  }

  bool WriteProtected(char letter) override {
    DWORD flags = 0;
    return ::GetVolumeInformationW(WideRoot(letter).c_str(), nullptr, 0, nullptr, nullptr, &flags,
                                   nullptr, 0) &&
           (flags & FILE_READ_ONLY_VOLUME) != 0;
  }

  // Only probes, opening the root as a change of folder would and letting go of it at
  // once: a process whose current folder is on the medium blocks its safe removal, and
  // a relative program folder would then be taken on the medium.
  int ChangeToRoot(char letter) override {
    const HANDLE root = ::CreateFileW(WideRoot(letter).c_str(), FILE_TRAVERSE | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (root == INVALID_HANDLE_VALUE) return DriveCodeFromWin32(::GetLastError());
    ::CloseHandle(root);
    return 0;
  }

  std::string Root(char letter) override { return std::string(1, letter) + ":\\"; }
};

}  // namespace

std::unique_ptr<DriveServices> SystemDriveServices(const DriveMapping&) {
  return std::make_unique<Win32DriveServices>();
}

}  // namespace mero
