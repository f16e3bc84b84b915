#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "common/platform/file_holders.h"
#include "common/platform/proc_text.h"

namespace mero {
namespace {

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Same(const std::optional<Identity>& a, const std::optional<Identity>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->device == b->device && a->inode == b->inode && a->size == b->size &&
         SameTime(a->modified, b->modified) && SameTime(a->changed, b->changed);
}

std::optional<Identity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

std::chrono::nanoseconds Since(const timespec& t) {
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// How long the identities are waited for to settle, in all, before reading begins.
constexpr std::chrono::milliseconds kMostSettling(2500);

std::string ReadAll(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view BaseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::int64_t> ProcessNumber(const char* name) {
  std::int64_t value = 0;
  if (*name == '\0') return std::nullopt;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    value = value * 10 + (*c - '0');
  }
  return value;
}

std::string CommandName(std::int64_t process) {
  std::string name = ReadAll("/proc/" + std::to_string(process) + "/comm");
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  return name;
}

using FileKey = std::pair<dev_t, ino_t>;

// Who else has the files of `keys` open (through /proc/PID/fd, with the access mode from
// fdinfo) or locked (/proc/locks). The link of an open file is read first and the file
// itself looked at only when its name is one of `names`, so that a file on a stuck
// network mount is never touched. A process of another user is not seen.
std::vector<FileHolder> Scan(const std::map<FileKey, std::string>& keys,
                             const std::set<std::string>& names, bool writers_only) {
  std::vector<FileHolder> holders;
  const auto add = [&](const std::string& path, std::int64_t process, bool locked) {
    for (const FileHolder& known : holders) {
      if (known.path == path && known.process == process) return;
    }
    holders.push_back({path, process > 0 ? CommandName(process) : "", process, locked});
  };
  const std::int64_t self = ::getpid();
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(proc)) {
      const auto process = ProcessNumber(entry->d_name);
      if (!process || *process == self) continue;
      const std::string base = std::string("/proc/") + entry->d_name;
      const int fd_dir = ::open((base + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd_dir < 0) continue;
      DIR* fds = ::fdopendir(fd_dir);
      if (fds == nullptr) {
        ::close(fd_dir);
        continue;
      }
      while (const dirent* fd = ::readdir(fds)) {
        if (fd->d_name[0] == '.') continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(fd_dir, fd->d_name, target, sizeof target);
        if (length <= 0 || target[0] != '/') continue;
        if (names.count(Lower(BaseName({target, static_cast<std::size_t>(length)}))) == 0) {
          continue;
        }
        struct stat st {};
        if (::fstatat(fd_dir, fd->d_name, &st, 0) != 0) continue;
        const auto found = keys.find({st.st_dev, st.st_ino});
        if (found == keys.end()) continue;
        if (writers_only) {
          // Where the mode cannot be read, the file counts as open for writing.
          const auto writes = OpenForWriting(ReadAll(base + "/fdinfo/" + fd->d_name));
          if (writes && !*writes) continue;
        }
        add(found->second, *process, false);
      }
      ::closedir(fds);
    }
    ::closedir(proc);
  }
  const std::string locks = ReadAll("/proc/locks");
  for (std::size_t at = 0; at < locks.size();) {
    const std::size_t end = std::min(locks.find('\n', at), locks.size());
    const auto lock = ParseProcLock(std::string_view(locks).substr(at, end - at));
    at = end + 1;
    if (!lock || lock->process == self || (writers_only && !lock->write)) continue;
    const auto found =
        keys.find({makedev(lock->major, lock->minor), static_cast<ino_t>(lock->inode)});
    if (found != keys.end()) add(found->second, lock->process, true);
  }
  return holders;
}

class ProcWatch : public FileWatch {
 public:
  ProcWatch(const std::vector<std::string>& paths, HoldPurpose purpose)
      : paths_(paths),
        writers_only_(purpose == HoldPurpose::kRead),
        // A restore reads nothing of the records: a change it must see is enough.
        quiet_(purpose == HoldPurpose::kRead ? kQuietBeforeReading : std::chrono::nanoseconds(0)) {
    for (const std::string& path : paths_) names_.insert(Lower(BaseName(path)));
    // A file changed a moment ago is looked at again once it has been quiet long enough.
    // One that changed meanwhile is being written: it counts as changed, and the caller
    // decides whether to try again.
    std::chrono::nanoseconds waited{0};
    while (auto settle = TakeIdentities()) {
      if (waited.count() > 0 && !std::equal(identities_.begin(), identities_.end(), before_.begin(),
                                            before_.end(), Same)) {
        break;
      }
      if (waited + *settle > kMostSettling) break;
      waited += *settle;
      std::this_thread::sleep_for(*settle);
    }
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      if (identities_[i]) keys_[{identities_[i]->device, identities_[i]->inode}] = paths_[i];
    }
    start_.holders = Scan(keys_, names_, writers_only_);
  }

  const HoldFindings& AtStart() const override { return start_; }

  HoldFindings Again() override {
    HoldFindings found;
    std::map<FileKey, std::string> keys = keys_;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      const auto now = IdentityOf(paths_[i]);
      if (!Same(identities_[i], now) || recent_[i]) found.changed.push_back(paths_[i]);
      // A file put in place of the one read is watched too.
      if (now) keys[{now->device, now->inode}] = paths_[i];
    }
    found.holders = Scan(keys, names_, writers_only_);
    return found;
  }

 private:
  std::vector<std::string> paths_;
  bool writers_only_;
  std::chrono::nanoseconds quiet_;
  std::set<std::string> names_;
  std::vector<std::optional<Identity>> identities_;
  std::vector<std::optional<Identity>> before_;  // the identities of the take before
  std::vector<bool> recent_;
  std::map<FileKey, std::string> keys_;
  HoldFindings start_;

  // Takes every file's identity, keeping the ones taken before; how long until the most
  // recent change has been quiet long enough, where it has not yet. The coarse clock is the
  // one the file times come from.
  std::optional<std::chrono::nanoseconds> TakeIdentities() {
    timespec now{};
    timespec tick{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    ::clock_getres(CLOCK_REALTIME_COARSE, &tick);
    before_ = std::move(identities_);
    identities_.clear();
    recent_.clear();
    std::optional<std::chrono::nanoseconds> longest;
    for (const std::string& path : paths_) {
      const auto identity = IdentityOf(path);
      identities_.push_back(identity);
      const auto settle =
          identity ? UntilQuiet(Since(identity->changed), Since(now), Since(tick), quiet_)
                   : std::nullopt;
      recent_.push_back(settle.has_value());
      if (settle && (!longest || *settle > *longest)) longest = settle;
    }
    return longest;
  }
};

class ProcFileHolders : public FileHolders {
 public:
  std::unique_ptr<FileWatch> Watch(const std::vector<std::string>& paths,
                                   HoldPurpose purpose) override {
    return std::make_unique<ProcWatch>(paths, purpose);
  }
};

}  // namespace

FileHolders& FileHolders::Default() {
  static ProcFileHolders holders;
  return holders;
}

}  // namespace mero
