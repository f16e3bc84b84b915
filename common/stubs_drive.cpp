// Placeholder until the drive services are built; replaced by the real implementation.
#include <stdexcept>

#include "common/drive_ready.h"

namespace mero {
DriveServices& DriveServices::Default() { throw std::logic_error("drive services not built"); }
char UpperDriveLetter(char letter) { return letter >= 'a' && letter <= 'z' ? letter - 32 : letter; }
bool DriveReady(char, Program, UserInterface&, DriveServices&) { throw std::logic_error("todo"); }
DriveBoxState FillDriveBox(DriveServices&) { return {}; }
char ChosenDriveLetter(const DriveBoxState&) { return 'A'; }
}  // namespace mero
