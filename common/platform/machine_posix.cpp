/*
 * Answers the machine's questions with POSIX calls, each failure that is checked giving a neutral
 * value: offset 0, an empty name, the folder as given, or no identity.
 */
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>

#include "common/platform/machine.h"
#include "common/platform/paths.h"

namespace mero {
namespace {

class PosixMachine : public Machine {
 public:
  std::int64_t Now() override { return static_cast<std::int64_t>(::time(nullptr)); }

  int UtcOffsetMinutes(std::int64_t when) override {
    const auto t = static_cast<time_t>(when);
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr) return 0;
    // tm_gmtoff is in seconds, summer time at `when` included: 7200 gives 120.
    return static_cast<int>(local.tm_gmtoff / 60);
  }

  std::string Name() override {
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte is held back and stays zero, so even a cut-off name is terminated.
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
  }

  std::string ResolvedFolder(const std::string& folder) override {
    // Given no buffer, realpath allocates one with malloc, hence free.
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(folder.c_str(), nullptr),
                                                        &::free);
    return real ? WithTrailingSeparator(real.get()) : folder;
  }

  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    struct stat st {};
    // stat follows links, so a link and its target give the same pair.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                          static_cast<std::uint64_t>(st.st_ino)};
  }
};

}  // namespace

Machine& Machine::Default() {
  static PosixMachine machine;
  return machine;
}

}  // namespace mero
