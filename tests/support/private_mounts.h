#pragma once

#include <functional>
#include <optional>
#include <string>

namespace mero::test {

// Runs `body` in a child process with its own mount table, so that whatever it mounts
// vanishes with the child, even when it crashes. Returns what `body` returned ("" when
// all held), or nullopt when this process may not mount (not root, or not Linux).
std::optional<std::string> InPrivateMounts(const std::function<std::string()>& body);

// Mounts a fresh tmpfs with `options` (such as "size=64k") on `dir`: 0 or the error code.
int MountTmpfs(const std::string& dir, const std::string& options);

// Mounts the folder `dir` once more, read-only, on `at` (which may be `dir`): 0 or the
// error code.
int MountReadOnly(const std::string& dir, const std::string& at);

// Why a test that mounts media of its own is skipped here.
std::string NoMountsReason();

}  // namespace mero::test
