#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/child_process.h"

namespace mero {

// A remote that rclone reaches, as the user writes it: "rclone:REMOTE:path".
inline constexpr const char* kRclonePrefix = "rclone:";
// The program looked for on the PATH when the settings name no other.
inline constexpr const char* kRcloneProgram = "rclone";

// True for a target written as a remote; anything else names a folder.
bool IsRemoteTarget(std::string_view target);
// "REMOTE:path" of "rclone:REMOTE:path"; nothing, with the reason in Polish in `error`,
// for one that names no remote (no name, no colon after it, or a name rclone would take
// for an option).
std::optional<std::string> RemoteOf(std::string_view target, std::string& error);
// `remote` ("REMOTE:path" or "REMOTE:") with `name` below it.
std::string RemoteChild(const std::string& remote, const std::string& name);

// What went wrong in a call of rclone, as far as the user can act on it.
enum class RemoteProblem {
  kNone,
  kNoRclone,       // the program is not there
  kUnknownRemote,  // its configuration has no remote of that name
  kUnreachable,    // the server cannot be reached: refused, no route, no such host
  kLogin,          // the server refused the login, or a crypt remote's password is wrong
  kFull,           // the remote has no room left
  kDropped,        // the connection was lost midway
  kNotFound,       // the folder or file asked for is not there
  kStopped,        // a request to stop the run ended it
  kOther,
};

// How one call of rclone ended.
struct RemoteCall {
  RemoteProblem problem = RemoteProblem::kNone;
  int exit_code = 0;
  std::string said;  // rclone's last error line, without its time stamp
  bool ok() const { return problem == RemoteProblem::kNone; }
};

// rclone says what kind of failure it met only in its own words, on its standard error,
// and in a few exit codes; this is the one place they are read.
RemoteProblem ClassifyRcloneErrors(int exit_code, std::string_view errors);
// The last line of what rclone wrote on its standard error, without its time stamp.
std::string LastErrorLine(std::string_view errors);
// The problem in Polish, followed by what rclone said: "nie można połączyć się z serwerem
// (rclone: ...)". `program` is the rclone the run used.
std::string RemoteProblemText(const RemoteCall& call, const std::string& program);

// One entry of a remote folder's listing.
struct RemoteEntry {
  std::string path;  // below the folder listed, with '/' between its parts
  std::int64_t size = -1;
  bool dir = false;
};
// The entries of `rclone lsjson` output; nothing when it is not such a listing.
std::optional<std::vector<RemoteEntry>> ParseListing(std::string_view json);

// Runs rclone for the calls a copy needs. Every path is one argument of its own, after
// "--", so that no name of a folder, a file or a remote is taken for an option.
class Rclone {
 public:
  Rclone(ChildPrograms& programs, std::string program);

  const std::string& program() const { return program_; }
  // The files and folders of `remote` to two levels down; a folder that is not there
  // lists nothing.
  RemoteCall List(const std::string& remote, std::vector<RemoteEntry>& entries);
  // Puts `local_file` at `remote_file`, leaving the check of what arrived to the caller.
  RemoteCall Upload(const std::string& local_file, const std::string& remote_file);
  // Puts the files `names` of the local folder `local_dir` into `remote_dir` in one call,
  // leaving the check of what arrived to the caller as Upload does. The names are the
  // programs' own, with no character a filter of rclone reads as a pattern.
  RemoteCall UploadFiles(const std::string& local_dir, const std::vector<std::string>& names,
                         const std::string& remote_dir);
  // Streams the bytes of `remote_file` to `chunk`.
  RemoteCall Read(const std::string& remote_file,
                  const std::function<void(const char*, std::size_t)>& chunk);
  // Streams the files `names` of folder `remote_dir` to `chunk` one after the other, in
  // the order rclone lists them (by name, as it does here; a caller checks what it got).
  // A name may hold "*/" for any folder below.
  RemoteCall ReadFiles(const std::string& remote_dir, const std::vector<std::string>& names,
                       const std::function<void(const char*, std::size_t)>& chunk);
  // Copies the files of folder `remote_dir` into the local folder `local_dir`.
  RemoteCall Download(const std::string& remote_dir, const std::string& local_dir);
  // Removes folder `remote_dir` with all it holds.
  RemoteCall Remove(const std::string& remote_dir);

 private:
  RemoteCall Call(std::vector<std::string> arguments,
                  const std::function<void(const char*, std::size_t)>& output = {});

  ChildPrograms& programs_;
  std::string program_;
};

}  // namespace mero
