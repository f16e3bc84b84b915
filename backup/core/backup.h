#pragma once

#include <string>
#include <vector>

#include "common/platform/drive_services.h"
#include "common/platform/file_system.h"
#include "common/user_interface.h"

namespace mero {

// Each operation reports every failure to the user itself and returns false; an
// IoError from a read, write or close it does not test itself leaves it, with every
// file it opened closed. Folder paths end in a separator.

// Packs the files of `backup_set` from `program_dir` into the staging pair there, for
// the media.
bool PackBackupSet(const std::string& program_dir, const std::vector<std::string>& backup_set,
                   UserInterface& ui, FileSystem& fs);

// Packs the files of `backup_set` from `program_dir` straight into `backup_dir` as a
// transfer set of one volume, replacing an earlier set there only once the new one is
// verified on the medium. No staging pair is made.
bool WriteToFolder(const std::string& program_dir, const std::vector<std::string>& backup_set,
                   const std::string& backup_dir, UserInterface& ui, FileSystem& fs);

// Spreads the staging pair over removable media in drive `letter`, one volume per medium.
bool WriteToDiskettes(const std::string& program_dir, char letter, UserInterface& ui,
                      DriveServices& drives, FileSystem& fs);

}  // namespace mero
