#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform/file_system.h"
#include "common/run/history.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

constexpr int kRuns = 50;

// Starts `runs` processes of `argv` with `envp` at one moment (each waits on a pipe that
// closes for all at once) and returns their exit codes.
std::vector<int> RunTogether(const std::vector<std::vector<std::string>>& runs,
                             const std::vector<std::string>& env) {
  int gate[2];
  if (::pipe(gate) != 0) return {};
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<pid_t> children;
  for (const auto& args : runs) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) > 0) {
      }
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  std::vector<int> codes;
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

// Fifty runs that start and end together, each appending its start line and its end
// line, leave fifty whole entries, also when the history stands at its cap and the
// appends rewrite it meanwhile; no line of the file is broken.
TEST(History, FiftyRunsEndingTogetherLeaveFiftyWholeLines) {
  const struct {
    const char* name;
    int earlier;  // entries already in the history
  } rows[] = {
      {"no history yet", 0},
      {"a history at its cap", static_cast<int>(kHistoryCap + kHistoryCap / 10) - 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempDir tmp;
    const std::string config = tmp.Sub("config");
    const std::string path = config + kHistoryFileName;
    if (row.earlier > 0) {
      std::string text = "# czas\tprogram\n";
      for (int i = 0; i < row.earlier; ++i) {
        HistoryEntry old{.time = "2026-12-18 14:30:05",
                         .program = "Zabezpiecz",
                         .mode = "folder",
                         .front = kFrontScheduled,
                         .place = "/stare/" + std::to_string(i) + "/",
                         .result = HistoryResult::kSuccess};
        std::string line = HistoryLine(old);
        // Every other one as the earlier version wrote it.
        if (i % 2 == 0) line.resize(line.size() - 3);
        text += line + "\n";
      }
      test::WriteFile(path, text);
    }
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < kRuns; ++i) {
      runs.push_back({ODTWORZ_EXE, "--list", "--folder", tmp.path() + "brak-" + std::to_string(i)});
    }
    const std::vector<int> codes = RunTogether(runs, {"XDG_CONFIG_HOME=" + config, "LANG=C.UTF-8"});
    ASSERT_EQ(codes, std::vector<int>(kRuns, 1));

    std::istringstream file(test::ReadFile(path));
    std::size_t lines = 0;
    for (std::string line; std::getline(file, line); ++lines) {
      if (line.rfind("# ", 0) == 0) continue;
      EXPECT_TRUE(ParseHistoryLine(line).has_value()) << "broken: " << line;
    }
    std::map<std::string, int> ours;
    std::size_t entries = 0;
    for (const HistoryEntry& e : ReadHistory(FileSystem::Default(), {path, ""})) {
      ++entries;
      if (e.place.rfind(tmp.path() + "brak-", 0) != 0) continue;
      EXPECT_EQ(e.mode, kModeListing);
      EXPECT_NE(e.result, HistoryResult::kStarted);  // every run ended
      ++ours[e.place];
    }
    EXPECT_EQ(ours.size(), static_cast<std::size_t>(kRuns));
    for (const auto& [place, count] : ours) EXPECT_EQ(count, 1) << place;
    EXPECT_LE(entries, kHistoryCap + kHistoryCap / 10);
    EXPECT_GE(entries, row.earlier > 0 ? kHistoryCap : static_cast<std::size_t>(kRuns));
  }
}

}  // namespace
}  // namespace mero
