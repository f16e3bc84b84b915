// Packs or unpacks a program folder with no window: bench_driver pack|unpack PROGRAM_DIR;
// or makes the second copy of the latest set of a backup folder, as a backup does once
// the set is verified there: bench_driver second-copy BACKUP_DIR TARGET KEEP.
// Statuses are dropped; messages go to standard output. Exits 0 on success.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backup/core/backup.h"
#include "backup/core/second_copy.h"
#include "common/format/backup_set.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/run/retention.h"
#include "common/run/system_env.h"
#include "restore/core/unpack.h"

namespace {

// A user interface that never waits: progress is dropped, texts are printed, and questions are
// answered at once, so a measured run has no pauses for a person.
class SilentUi final : public mero::UserInterface {
 public:
  void SetStatus(const std::string&) override {}
  void StartProgress(std::int32_t, std::int32_t) override {}
  void SetProgress(std::int32_t) override {}
  void ShowMessage(const std::string& text) override { std::printf("%s\n", text.c_str()); }
  // Each question is answered no, so whatever needs consent does not get it here.
  bool AskYesNo(const std::string&) override { return false; }
  void ShowErrorBox(const std::string& text) override { std::printf("%s\n", text.c_str()); }
  void ShowProgressBar(bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "second-copy") == 0) {
    SilentUi ui;
    mero::SystemEnv system;
    mero::SecondCopyRequest request{argv[3]};
    request.keep = mero::OlderSetsPolicy(std::atoi(argv[4]));
    try {
      return mero::WriteSecondCopy(mero::WithTrailingSeparator(argv[2]),
                                   mero::WithTrailingSeparator(argv[2]), request, system.env(), ui)
                     .done
                 ? 0
                 : 1;
    } catch (const mero::IoError& error) {
      std::printf("%s\n", mero::DescribeIoError(error).c_str());
      return 1;
    }
  }
  if (argc != 3 || (std::strcmp(argv[1], "pack") != 0 && std::strcmp(argv[1], "unpack") != 0)) {
    std::fprintf(stderr,
                 "usage: bench_driver pack|unpack PROGRAM_DIR\n"
                 "       bench_driver second-copy BACKUP_DIR TARGET KEEP\n");
    return 2;
  }
  const std::string dir = mero::WithTrailingSeparator(argv[2]);
  SilentUi ui;
  mero::FileSystem& fs = mero::FileSystem::Default();
  try {
    const bool ok = std::strcmp(argv[1], "pack") == 0
                        ? mero::PackBackupSet(dir, mero::BackupSet(), ui, fs)
                        : mero::UnpackArchive(dir, ui, fs);
    return ok ? 0 : 1;
  } catch (const mero::IoError& error) {
    std::printf("%s\n", mero::DescribeIoError(error).c_str());
    return 1;
  }
}
