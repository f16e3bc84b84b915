#pragma once

#include <string>

#include "common/platform/drive_services.h"
#include "common/platform/file_system.h"
#include "common/user_interface.h"

namespace mero {

// Each operation reports every failure to the user itself and returns false; an
// IoError from a read, write or close it does not test itself leaves it, with every
// file it opened closed. Folder paths end in a separator.

// Rebuilds the staging pair in `program_dir` from the media in drive `letter`.
bool ReadFromDiskettes(char letter, const std::string& program_dir, UserInterface& ui,
                       DriveServices& drives, FileSystem& fs);

// Rebuilds the staging pair in `program_dir` from the transfer set in `backup_dir`.
bool ReadFromFolder(const std::string& backup_dir, const std::string& program_dir,
                    UserInterface& ui, FileSystem& fs);

// Recreates every file the staging pair lists in `program_dir`, all or nothing, then
// deletes the staging pair.
bool UnpackArchive(const std::string& program_dir, UserInterface& ui, FileSystem& fs);

}  // namespace mero
