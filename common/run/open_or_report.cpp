#include "common/run/open_or_report.h"

#include "common/ui/messages.h"

namespace mero {

bool OpenOrReport(FileSystem& fs, UserInterface& ui, const std::string& path, Access access,
                  FilePtr& out) {
  if (!fs.FileExists(path)) {
    // A folder, pipe or broken link at the name is there, only not a file.
    const int code = fs.Examine(path);
    ui.ShowMessage(TakenByNoFile(code) ? WithCause(kOpenErrorText + path, code)
                                       : kNoFileText + path);
    return false;
  }
  if (fs.Open(path, access, out) != 0) {
    ui.ShowMessage(kOpenErrorText + path);
    return false;
  }
  return true;
}

}  // namespace mero
