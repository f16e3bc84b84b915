// The second copy against the real rclone and a real SFTP server on the loopback address
// (rclone serve sftp), and into a plain folder: the programs run as the user runs them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/set_names.h"
#include "common/format/set_sums.h"
#include "common/run/history.h"
#include "common/settings/settings.h"
#include "scripts/sample_set.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FolderTree;
using test::ReadFile;
using test::RunProgram;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

namespace fs = std::filesystem;

const char* const kUser = "merolinta";
const char* const kPassword = "tajne-haslo";

// The rclone on the PATH, "" when there is none.
std::string RealRclone() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(at, end - at) + "/rclone";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

// What rclone writes when asked to hide a password in its configuration.
std::string Obscured(const std::string& rclone, const std::string& password) {
  const test::Outcome ran = RunProgram(rclone, {"obscure", password});
  std::string text = ran.out;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// `rclone serve sftp` over a folder, on the loopback address; stopped by its process id,
// as a server that goes away in the middle of an upload. Started again on the same port.
class LoopbackServer {
 public:
  LoopbackServer(std::string rclone, std::string served, std::string log, std::string pid_file)
      : rclone_(std::move(rclone)),
        served_(std::move(served)),
        log_(std::move(log)),
        pid_file_(std::move(pid_file)) {}
  ~LoopbackServer() { Stop(); }

  // False, with `why`, when it does not come up within a few seconds.
  bool Start(std::string& why, const std::string& wrapper = "") {
    Stop();
    WriteFile(log_, "");
    const std::string addr = "127.0.0.1:" + std::to_string(port_);
    std::vector<std::string> words;
    if (!wrapper.empty()) words = {"/bin/sh", "-c", wrapper, "sh"};
    for (const std::string& w :
         {rclone_, std::string("serve"), std::string("sftp"), served_, std::string("--addr"), addr,
          std::string("--user"), std::string(kUser), std::string("--pass"),
          std::string(kPassword)}) {
      words.push_back(w);
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(log_.c_str(), O_WRONLY | O_APPEND);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    WriteFile(pid_file_, std::to_string(pid_));
    for (int i = 0; i < 500; ++i) {
      const std::string said = ReadFile(log_);
      const std::size_t at = said.find("listening on 127.0.0.1:");
      if (at != std::string::npos) {
        port_ = std::stoi(said.substr(at + 23));
        return true;
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        why = "rclone serve sftp ended at once: " + said;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    why = "rclone serve sftp did not start listening: " + ReadFile(log_);
    return false;
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Reap();
  }
  // Waits for a server some other process stopped.
  void Reap() {
    if (pid_ <= 0) return;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  int port() const { return port_; }

 private:
  std::string rclone_;
  std::string served_;
  std::string log_;
  std::string pid_file_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Stands in for rclone: every call goes to the real one, except that the server is
// stopped at the point named in the file `stop-at`, once: "VERB NAME" just before the
// call VERB (copyto, copy, cat) for the file NAME, or for any with "*"; "check NAME" just
// before the read that follows an upload of NAME; "during NAME" while NAME is being put
// there.
const char* const kWrapper = R"sh(#!/bin/sh
point=$(cat "$MERO_TEST_DIR/stop-at" 2>/dev/null)
verb=${point%% *}
name=${point#* }
for last; do :; done
file=${last##*/}
[ "$name" = "*" ] && file="*"
if [ "$2" = copy ]; then
  target="$MERO_TEST_DIR/serwer/${last#*:}/$name"
else
  target="$MERO_TEST_DIR/serwer/${last#*:}"
fi
uploaded=$(cat "$MERO_TEST_DIR/last-upload" 2>/dev/null)
case "$2" in
  lsjson) rm -f "$MERO_TEST_DIR/last-upload" ;;
  copyto|copy) echo "$*" > "$MERO_TEST_DIR/last-upload" ;;
esac
if [ -z "$point" ]; then
  :
elif { [ "$verb" = "$2" ] && [ "$file" = "$name" ]; } ||
     { [ "$verb" = check ] && [ "$2" = cat ] && [ "${uploaded#*/"$name"}" != "$uploaded" ]; }; then
  rm -f "$MERO_TEST_DIR/stop-at"
  kill -9 "$(cat "$MERO_TEST_DIR/server.pid")"
elif [ "$verb" = during ] && { [ "$2" = copy ] || [ "$file" = "$name" ]; }; then
  rm -f "$MERO_TEST_DIR/stop-at"
  "$MERO_REAL_RCLONE" --bwlimit 1M "$@" &
  upload=$!
  until [ -s "$target" ] && [ "$(stat -c %s "$target")" -gt 65536 ]; do sleep 0.01; done
  kill -9 "$(cat "$MERO_TEST_DIR/server.pid")"
  wait "$upload"
  exit $?
fi
exec "$MERO_REAL_RCLONE" "$@"
)sh";

// A program folder, its backup folder, a second folder, a served folder for the remote,
// a settings file and a history of their own.
class SecondCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rclone_ = RealRclone();
    if (rclone_.empty()) GTEST_SKIP() << "rclone is not installed (scripts/setup installs it)";
    program_ = dir_.Sub("program");
    WriteSampleProgramDir(program_);
    // A record larger than the sample's, so that an upload lasts long enough to be cut.
    WriteFile(program_ + "Ferno.db", test::PatternBytes(512 * 1024, 7));
    copies_ = dir_.Sub("kopia");
    served_ = dir_.Sub("serwer");
    config_ = dir_.Sub("config");
    wrapper_ = dir_.path() + "rclone-test";
    WriteFile(wrapper_, kWrapper);
    ::chmod(wrapper_.c_str(), 0755);
    server_.emplace(rclone_, served_, dir_.path() + "server.log", dir_.path() + "server.pid");
    std::string why;
    if (!server_->Start(why)) GTEST_SKIP() << why;
    environment_.emplace_back("XDG_CONFIG_HOME", config_);
    environment_.emplace_back("MERO_TEST_DIR", dir_.path());
    environment_.emplace_back("MERO_REAL_RCLONE", rclone_);
    environment_.emplace_back("RCLONE_CONFIG_OFF_TYPE", "sftp");
    environment_.emplace_back("RCLONE_CONFIG_OFF_HOST", "127.0.0.1");
    environment_.emplace_back("RCLONE_CONFIG_OFF_PORT", std::to_string(server_->port()));
    environment_.emplace_back("RCLONE_CONFIG_OFF_USER", kUser);
    environment_.emplace_back("RCLONE_CONFIG_OFF_PASS", Obscured(rclone_, kPassword));
    // A refused or lost server is told at once, not after rclone's own retries.
    environment_.emplace_back("RCLONE_LOW_LEVEL_RETRIES", "1");
    environment_.emplace_back("RCLONE_RETRIES", "1");
    environment_.emplace_back("RCLONE_CONTIMEOUT", "2s");
    for (const auto& [name, value] : environment_) {
      scoped_.push_back(std::make_unique<ScopedEnv>(name.c_str(), value.c_str()));
    }
    UseRclone(wrapper_);
  }

  // The settings' Rclone key: the program a copy to a remote runs.
  void UseRclone(const std::string& program) {
    WriteFile(config_ + kSettingsFileName, "[Config]\nRclone=" + program + "\n");
  }

  test::Outcome Backup(const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--program-dir", program_, "--folder", copies_};
    args.insert(args.end(), more.begin(), more.end());
    return RunProgram(ZABEZPIECZ_EXE, args);
  }
  test::Outcome Restore(const std::vector<std::string>& args) {
    return RunProgram(ODTWORZ_EXE, args);
  }

  // Changes one record, so that each backup saves other bytes.
  void ChangeRecords(int n) {
    WriteFile(program_ + "Ferno.db", test::PatternBytes(512 * 1024 + 4096 * n, 100 + n));
  }

  // The sets' folders on the remote, and of each the files with their bytes.
  std::map<std::string, std::map<std::string, std::string>> Remote() const {
    std::map<std::string, std::map<std::string, std::string>> sets;
    const fs::path root = fs::path(served_) / "kopie";
    if (!fs::is_directory(root)) return sets;
    for (const auto& folder : fs::directory_iterator(root)) {
      auto& files = sets[folder.path().filename().string()];
      for (const auto& file : fs::directory_iterator(folder.path())) {
        files[file.path().filename().string()] = ReadFile(file.path().string());
      }
    }
    return sets;
  }
  // The newest of the remote's sets by their names (which a map does not sort by time:
  // "_10" comes before "_9" there).
  using RemoteSets = std::map<std::string, std::map<std::string, std::string>>;
  static RemoteSets::const_iterator Newest(const RemoteSets& sets) {
    auto newest = sets.begin();
    for (auto it = sets.begin(); it != sets.end(); ++it) {
      if (NewerGeneration(it->first, newest->first)) newest = it;
    }
    return newest;
  }
  static RemoteSets::const_iterator Oldest(const RemoteSets& sets) {
    auto oldest = sets.begin();
    for (auto it = sets.begin(); it != sets.end(); ++it) {
      if (NewerGeneration(oldest->first, it->first)) oldest = it;
    }
    return oldest;
  }
  // The latest set of the backup folder, file by file.
  std::map<std::string, std::string> Latest() const {
    return {{kIndexCopyName, ReadFile(copies_ + kIndexCopyName)},
            {kFirstVolumeName, ReadFile(copies_ + kFirstVolumeName)},
            {SumsName(1), ReadFile(copies_ + SumsName(1))}};
  }
  // Every complete set of the remote is some backup's latest set, whole.
  static bool Whole(const std::map<std::string, std::string>& set) {
    if (set.size() != 3 || !set.count(SumsName(1))) return false;
    const auto sums = DecodeSums(set.at(SumsName(1)));
    return sums && set.at(kIndexCopyName).size() == static_cast<std::size_t>(sums->index.length) &&
           set.at(kFirstVolumeName).size() == static_cast<std::size_t>(sums->volume.length) &&
           ChecksumOf(set.at(kFirstVolumeName)) == sums->volume.sum;
  }
  // The last line of the history.
  std::optional<HistoryEntry> LastRun() const {
    const auto entries = ReadHistory(FileSystem::Default(), {config_ + kHistoryFileName, ""});
    if (entries.empty()) return std::nullopt;
    return entries.back();
  }
  void StopAt(const std::string& point) { WriteFile(dir_.path() + "stop-at", point); }
  bool RestartServer() {
    server_->Reap();
    std::string why;
    const bool started = server_->Start(why);
    EXPECT_TRUE(started) << why;
    return started;
  }

  const std::string kRemote = "rclone:off:kopie";

  TempDir dir_;
  std::string rclone_;
  std::string program_;
  std::string copies_;
  std::string served_;
  std::string config_;
  std::string wrapper_;
  std::optional<LoopbackServer> server_;
  std::vector<std::pair<std::string, std::string>> environment_;
  std::vector<std::unique_ptr<ScopedEnv>> scoped_;
};

TEST_F(SecondCopyTest, FiveBackupsInARowKeepTheLatestByteForByteAndTheOlderByTheRules) {
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE("backup " + std::to_string(n));
    ChangeRecords(n);
    const test::Outcome ran = Backup({"--keep", "2", "--copy-to", kRemote});
    ASSERT_EQ(ran.code, 0) << ran.err;
    const auto sets = Remote();
    // The latest and the two before it.
    ASSERT_EQ(sets.size(), static_cast<std::size_t>(std::min(n, 3)));
    // Names sort by time: the last is the newest.
    EXPECT_TRUE(Newest(sets)->second == Latest());
    for (const auto& [name, set] : sets) EXPECT_TRUE(Whole(set)) << name;
    EXPECT_NE(ran.err.find("Druga kopia zapisana w rclone:off:kopie/" + Newest(sets)->first + "."),
              std::string::npos)
        << ran.err;
    const auto run = LastRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->result, HistoryResult::kSuccess);
    EXPECT_EQ(run->Named(kSecondCopyField), "sukces: rclone:off:kopie/" + Newest(sets)->first);
  }
}

TEST_F(SecondCopyTest, RestoresTheNewestCompleteSetOrANamedOneFromTheRemote) {
  ChangeRecords(1);
  ASSERT_EQ(Backup({"--copy-to", kRemote}).code, 0);
  const auto first = test::Snapshot(program_);
  ChangeRecords(2);
  ASSERT_EQ(Backup({"--copy-to", kRemote}).code, 0);
  const auto second = test::Snapshot(program_);
  // An upload cut short leaves a newer folder that is no set.
  StopAt("during " + std::string(kFirstVolumeName));
  ChangeRecords(3);
  ASSERT_EQ(Backup({"--copy-to", kRemote}).code, 3);
  ASSERT_TRUE(RestartServer());
  const auto names = Remote();
  ASSERT_EQ(names.size(), 3u);
  std::string second_name;
  for (const auto& [name, set] : names) {
    if (name != Newest(names)->first && name != Oldest(names)->first) second_name = name;
  }

  const std::string into = dir_.Sub("odtworzony");
  const test::Outcome listed = Restore({"--program-dir", into, "--from", kRemote, "--list"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_NE(listed.out.find(Newest(names)->first + " - bez opisu - USZKODZONA: niepełna"),
            std::string::npos)
      << listed.out;

  const test::Outcome latest = Restore({"--program-dir", into, "--from", kRemote, "--yes"});
  ASSERT_EQ(latest.code, 0) << latest.err;
  EXPECT_TRUE(test::Snapshot(into) == second);
  EXPECT_NE(latest.err.find(" w rclone:off:kopie/" + second_name + ": 63 pliki"), std::string::npos)
      << latest.err;
  // Nothing stays beside the program folder.
  EXPECT_FALSE(fs::exists(dir_.path() + "odtworzony.~pobrana-kopia"));

  const test::Outcome older =
      Restore({"--program-dir", into, "--from", kRemote, "--set", Oldest(names)->first, "--yes"});
  ASSERT_EQ(older.code, 0) << older.err;
  EXPECT_TRUE(test::Snapshot(into) == first);

  const test::Outcome checked = Restore({"--program-dir", into, "--from", kRemote, "--check"});
  EXPECT_EQ(checked.code, 1) << checked.out;  // the program folder holds the older set

  // The incomplete one is refused, naming why; the program folder stays.
  const test::Outcome incomplete =
      Restore({"--program-dir", into, "--from", kRemote, "--set", Newest(names)->first, "--yes"});
  EXPECT_EQ(incomplete.code, 1);
  EXPECT_NE(incomplete.err.find("nie ma pełnej kopii " + Newest(names)->first), std::string::npos)
      << incomplete.err;
  EXPECT_TRUE(test::Snapshot(into) == first);

  // A server that is not there: nothing changes.
  server_->Stop();
  const test::Outcome unreachable = Restore({"--program-dir", into, "--from", kRemote, "--yes"});
  EXPECT_EQ(unreachable.code, 1);
  EXPECT_NE(unreachable.err.find("nie można połączyć się z serwerem"), std::string::npos)
      << unreachable.err;
  EXPECT_TRUE(test::Snapshot(into) == first);
}

// The server stopped at each point of an upload: the first copy is written, the remote's
// earlier sets stay whole, the new one is absent or incomplete, and the next copy removes
// what was left and writes a whole set.
TEST_F(SecondCopyTest, AServerStoppedMidUploadLeavesTheRemoteSetsWholeAndTheNextCopyCleansUp) {
  struct Row {
    const char* name;
    std::string point;
    bool leaves_complete;  // the new set was whole before the server went
  };
  const Row rows[] = {
      {"before the index and the volume", "copy *", false},
      {"during the volume", "during " + std::string(kFirstVolumeName), false},
      {"before their check", "check " + std::string(kFirstVolumeName), false},
      {"before the sums file", "copyto " + SumsName(1), false},
      {"before the sums file's check", "check " + SumsName(1), true},
  };
  ChangeRecords(0);
  ASSERT_EQ(Backup({"--keep", "1", "--copy-to", kRemote}).code, 0);
  int n = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto before = Remote();
    StopAt(row.point);
    ChangeRecords(n++);
    const test::Outcome cut = Backup({"--keep", "1", "--copy-to", kRemote});
    EXPECT_EQ(cut.code, 3) << cut.err;
    EXPECT_NE(cut.err.find("Druga kopia nie powiodła się (rclone:off:kopie); kopia w folderze " +
                           copies_ + " jest zapisana i sprawdzona."),
              std::string::npos)
        << cut.err;
    EXPECT_TRUE(cut.err.find("połączenie z serwerem zostało przerwane") != std::string::npos ||
                cut.err.find("nie można połączyć się z serwerem") != std::string::npos)
        << cut.err;
    const auto run = LastRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->result, HistoryResult::kSuccess);
    EXPECT_EQ(run->Named(kSecondCopyField).rfind("błąd: rclone:off:kopie: Błąd drugiej kopii", 0),
              0u)
        << run->Named(kSecondCopyField);
    EXPECT_FALSE(fs::exists(dir_.path() + "stop-at")) << "the point was never reached";
    const auto after = Remote();
    for (const auto& [name, set] : before) EXPECT_TRUE(after.at(name) == set) << name;
    std::size_t whole = 0;
    for (const auto& [name, set] : after) whole += Whole(set) ? 1 : 0;
    EXPECT_EQ(whole, before.size() + (row.leaves_complete ? 1 : 0));
    if (row.leaves_complete) {
      EXPECT_TRUE(Newest(after)->second == Latest());
    }

    ASSERT_TRUE(RestartServer());
    const test::Outcome next = Backup({"--keep", "1", "--copy-to", kRemote});
    ASSERT_EQ(next.code, 0) << next.err;
    const auto cleaned = Remote();
    for (const auto& [name, set] : cleaned) EXPECT_TRUE(Whole(set)) << name;
    EXPECT_TRUE(Newest(cleaned)->second == Latest());
  }
}

TEST_F(SecondCopyTest, AFailedSecondCopySaysWhichAndWhyAndEndsWithCodeThree) {
  struct Row {
    const char* name;
    std::string rclone;  // the settings' Rclone
    const char* password;
    std::string copy_to;
    std::string said;
  };
  const Row rows[] = {
      {"a wrong password", "", "zle-haslo", kRemote,
       "serwer nie przyjął logowania (błędna nazwa użytkownika lub hasło)"},
      {"rclone missing", dir_.path() + "nie-ma/rclone", nullptr, kRemote,
       "nie znaleziono programu rclone (" + dir_.path() + "nie-ma/rclone)"},
      {"a remote rclone does not know", "", nullptr, "rclone:nieznane:kopie",
       "rclone nie zna takiego miejsca zdalnego"},
      {"a share that is not there", "", nullptr, dir_.path() + "udzial",
       "Podana ścieżka nie istnieje. Nie ma foldera: " + dir_.path() + "udzial"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UseRclone(row.rclone.empty() ? rclone_ : row.rclone);
    std::optional<ScopedEnv> password;
    if (row.password != nullptr) {
      password.emplace("RCLONE_CONFIG_OFF_PASS", Obscured(rclone_, row.password).c_str());
    }
    const auto earlier = test::FolderTree(copies_);
    const test::Outcome ran = Backup({"--copy-to", row.copy_to});
    EXPECT_EQ(ran.code, 3) << ran.err;
    EXPECT_NE(ran.err.find(row.said), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("Druga kopia nie powiodła się (" + row.copy_to + ")"), std::string::npos)
        << ran.err;
    // The first copy is the new set, verified, beside the earlier one's generation.
    EXPECT_FALSE(test::FolderTree(copies_) == earlier);
    EXPECT_TRUE(Remote().empty());
    const auto run = LastRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->result, HistoryResult::kSuccess);
    const std::string recorded = run->Named(kSecondCopyField);
    EXPECT_EQ(recorded.rfind("błąd: " + row.copy_to + ": ", 0), 0u) << recorded;
    EXPECT_NE(recorded.find(row.said), std::string::npos) << recorded;
  }
}

TEST_F(SecondCopyTest, AFullRemoteIsToldAsSuch) {
  if (::geteuid() != 0) GTEST_SKIP() << "a small tmpfs for the served folder needs root";
  server_->Stop();
  const std::string small = dir_.Sub("maly");
  // The server in a mount namespace of its own, over a 512 KiB tmpfs: the set takes more.
  // Each step execs the next, so that the process stopped at the end is the server.
  LoopbackServer full(rclone_, small, dir_.path() + "full.log", dir_.path() + "server.pid");
  std::string why;
  if (!full.Start(why,
                  "exec unshare -m --propagation private sh -c 'mount -t tmpfs -o size=512k "
                  "tmpfs \"$4\" && exec \"$@\"' sh \"$@\"")) {
    GTEST_SKIP() << why;
  }
  ScopedEnv port("RCLONE_CONFIG_OFF_PORT", std::to_string(full.port()).c_str());
  UseRclone(rclone_);
  const test::Outcome ran = Backup({"--copy-to", kRemote});
  EXPECT_EQ(ran.code, 3) << ran.err;
  EXPECT_NE(ran.err.find("brak miejsca w miejscu zdalnym"), std::string::npos) << ran.err;
}

TEST_F(SecondCopyTest, IntoAFolderAsIntoTheFirst) {
  const std::string nas = dir_.Sub("nas");
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE("backup " + std::to_string(n));
    ChangeRecords(n);
    const test::Outcome ran = Backup({"--keep", "2", "--copy-to", nas});
    ASSERT_EQ(ran.code, 0) << ran.err;
    // The same sets under the same names: the latest at its place, the older ones in
    // Poprzednie by the same rules.
    EXPECT_TRUE(FolderTree(nas) == FolderTree(copies_));
    const auto run = LastRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->Named(kSecondCopyField), "sukces: " + nas);
  }
  const std::string into = dir_.Sub("odtworzony");
  const test::Outcome restored = Restore({"--program-dir", into, "--folder", nas, "--yes"});
  ASSERT_EQ(restored.code, 0) << restored.err;
  EXPECT_TRUE(test::Snapshot(into) == test::Snapshot(program_));
}

}  // namespace
}  // namespace mero
