#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mero {

// Kinds of drive as the system reports them; only Removable drives are offered.
enum class DriveType { Unknown, NoRoot, Removable, Fixed, Remote, CdRom, RamDisk };

// Error code of a change to a drive that is not ready (no medium).
inline constexpr int kDriveNotReady = 21;
// Error code of a change to an unformatted medium. Windows gives one of several codes
// for it, which its drive services report as this one.
inline constexpr int kDriveUnformatted = 162;

// The drive services of both programs: which drives are removable, their free space,
// and the readiness check. Letters are upper-case.
class DriveServices {
 public:
  virtual ~DriveServices() = default;

  virtual DriveType GetDriveType(char letter) = 0;
  // Bytes an ordinary user may still write on the drive; -1 when the query fails.
  virtual std::int64_t FreeSpace(char letter) = 0;
  // True when the medium in the drive takes no writes at all (its write-protect tab,
  // a read-only mount), so that it is not called full.
  virtual bool WriteProtected(char letter) {
    static_cast<void>(letter);
    return false;
  }
  // Whether the drive's root can be made the current folder: 0, kDriveNotReady,
  // kDriveUnformatted or another system error code. Only probes: the current folder
  // stays as it is.
  virtual int ChangeToRoot(char letter) = 0;
  // The drive's root folder as used in paths and messages, ending in a separator.
  virtual std::string Root(char letter) = 0;
};

// The folders that stand for drives A and B on a system without drive letters, as the
// settings file names them; "" where it names none.
struct DriveMapping {
  std::string a;
  std::string b;
};

// The system's drive services. Where the system has no drive letters, A and B are the
// folders of `mapping`, else the removable media mounted, in the order they were
// mounted; Windows asks the system and needs no mapping.
std::unique_ptr<DriveServices> SystemDriveServices(const DriveMapping& mapping);

}  // namespace mero
