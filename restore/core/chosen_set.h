#pragma once

#include <optional>
#include <string>

#include "common/format/set_info.h"
#include "common/platform/file_system.h"
#include "common/ui/user_interface.h"

namespace mero {

// True for the names a restore takes for its set: "" or kLatestSetName for the latest,
// else a generation's name.
bool IsSetName(const std::string& name);
// The text refusing a set name that is none, pointing to the listing of `folder`.
std::string NotASetNameText(const std::string& name, const std::string& folder);

// Before anything of a run happens: false, after telling the user, for a name that is no
// set's, or for a generation that folder `given` (as the user gave it) does not hold.
bool SetLooksThere(const std::string& name, const std::string& given, FileSystem& fs,
                   UserInterface& ui);

// The folder to read the set `name` from, in backup folder `dir` (taken, ending in a
// separator); nothing, after telling the user, when that generation is not there.
std::optional<std::string> TakeSetFolder(const std::string& name, const std::string& dir,
                                         FileSystem& fs, UserInterface& ui);

// "z kopii z 2026-12-16 15:30 (Poprzednie/2026-12-16_1530) w folderze D": the set a restore
// read, for its outcome; the time where the set recorded it, the generation unless it is
// the latest.
std::string RestoredSetText(const std::string& name, const std::optional<SetInfo>& info,
                            const std::string& dir);

// For a restore that refused set `name` of backup folder `dir` because it is damaged: the
// other sets there that are whole as far as a quick look tells (their sums read, their
// lengths right, no damage mark), and how to restore one; or that there is none.
std::string OtherWholeSetsText(const std::string& name, const std::string& dir, FileSystem& fs);

}  // namespace mero
