#pragma once

#include <string>

#include "common/platform/drive_services.h"
#include "common/platform/file_system.h"
#include "common/ui/user_interface.h"
#include "restore/core/set_reading.h"

namespace mero {

// Each operation reports every failure to the user itself and returns false; an
// IoError from a read, write or close it does not test itself leaves it, with every
// file it opened closed. Folder paths end in a separator.

// Rebuilds the staging pair in `program_dir` from the media in drive `letter`. A
// medium that is not the one asked for, or whose files differ from its sums, is
// refused and asked for again. A first medium that an earlier version most likely wrote
// over one of ours, in one volume, is read as `without_sums` says.
bool ReadFromDiskettes(char letter, const std::string& program_dir, UserInterface& ui,
                       DriveServices& drives, FileSystem& fs, SetReading* reading = nullptr,
                       WithoutSums without_sums = WithoutSums::kRefuse);

}  // namespace mero
