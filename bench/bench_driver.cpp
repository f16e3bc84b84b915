// Packs or unpacks a program folder with no window: bench_driver pack|unpack PROGRAM_DIR
// Statuses are dropped; messages go to standard output. Exits 0 on success.
#include <cstdio>
#include <cstring>
#include <string>

#include "backup/core/backup.h"
#include "common/format/backup_set.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "restore/core/unpack.h"

namespace {

class SilentUi final : public mero::UserInterface {
 public:
  void SetStatus(const std::string&) override {}
  void StartProgress(std::int32_t, std::int32_t) override {}
  void SetProgress(std::int32_t) override {}
  void ShowMessage(const std::string& text) override { std::printf("%s\n", text.c_str()); }
  bool AskYesNo(const std::string&) override { return false; }
  void ShowErrorBox(const std::string& text) override { std::printf("%s\n", text.c_str()); }
  void ShowProgressBar(bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "pack") != 0 && std::strcmp(argv[1], "unpack") != 0)) {
    std::fprintf(stderr, "usage: bench_driver pack|unpack PROGRAM_DIR\n");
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
