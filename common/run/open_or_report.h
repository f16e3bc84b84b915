#pragma once

#include <string>

#include "common/platform/file_system.h"
#include "common/ui/user_interface.h"

namespace mero {

// Opens an existing file, or tells the user why it cannot: "Brak pliku: " when there is
// none, "Błąd otwarcia pliku: " when it will not open, each followed by the path. False
// after telling.
bool OpenOrReport(FileSystem& fs, UserInterface& ui, const std::string& path, Access access,
                  FilePtr& out);

}  // namespace mero
