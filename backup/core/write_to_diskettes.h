#pragma once

#include <string>

#include "common/platform/drive_services.h"
#include "common/platform/file_system.h"
#include "common/ui/user_interface.h"

namespace mero {

// Reports every failure to the user itself and returns false; an IoError from a read,
// write or close it does not test itself leaves it, with every file it opened closed.
// Folder paths end in a separator.

// Spreads the staging pair over removable media in drive `letter`, one volume per medium,
// saying before each prompt which medium it asks for. A medium holding files of an
// earlier set under the names its own take counts their room as free and has them
// removed; nothing else of it is touched. `media`, when given, gets how many media the
// set took once it is written.
bool WriteToDiskettes(const std::string& program_dir, char letter, UserInterface& ui,
                      DriveServices& drives, FileSystem& fs, int* media = nullptr);

}  // namespace mero
