/*
 * Answers for Windows without mounting: `body` is not called and the result is nullopt, while both
 * mount calls give ENOSYS.
 */
#include <cerrno>

#include "tests/support/private_mounts.h"

namespace mero::test {

std::optional<std::string> InPrivateMounts(const std::function<std::string()>&) {
  return std::nullopt;
}

int MountTmpfs(const std::string&, const std::string&) {
  return ENOSYS;
}

int MountReadOnly(const std::string&, const std::string&) {
  return ENOSYS;
}

std::string NoMountsReason() {
  return "Windows has no such mounts";
}

}  // namespace mero::test
