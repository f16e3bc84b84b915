// Times the check of who holds the records: holders_check PROGRAM_DIR ROUNDS
// Prints the median and the slowest of ROUNDS runs of
//   search    the look through every process for one that holds a file (a watch of none)
//   watch     the start of a watch over the 63 files: their identities and the search
//   again     the look again after the reads: the identities compared and the search
// and, as the difference of the medians, what the 63 files' identities add to a search.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/format/backup_set.h"
#include "common/platform/file_holders.h"
#include "common/platform/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double median_ms;
  double slowest_ms;
};

template <typename Step>
Figures Time(int rounds, const Step& step) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    step();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

void Print(const char* label, const Figures& f) {
  std::printf("  %-58s %7.2f ms (slowest %7.2f ms)\n", label, f.median_ms, f.slowest_ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: holders_check PROGRAM_DIR ROUNDS\n");
    return 2;
  }
  const std::string dir = mero::WithTrailingSeparator(argv[1]);
  const int rounds = std::max(1, std::atoi(argv[2]));
  std::vector<std::string> paths;
  for (const auto& name : mero::BackupSet()) paths.push_back(dir + name);
  mero::FileHolders& holders = mero::FileHolders::Default();
  // Once untimed: a file changed a moment ago is waited for, which the rounds must not see.
  holders.Watch(paths, mero::HoldPurpose::kRead);

  const Figures search = Time(rounds, [&] { holders.Watch({}, mero::HoldPurpose::kRead); });
  const Figures watch = Time(rounds, [&] { holders.Watch(paths, mero::HoldPurpose::kRead); });
  const auto held = holders.Watch(paths, mero::HoldPurpose::kRead);
  const Figures again = Time(rounds, [&] { held->Again(); });
  Print("search for holders through every process", search);
  Print("watch begun: 63 identities + the search", watch);
  Print("looked again: 63 identities compared + the search", again);
  std::printf("  %-58s %7.2f ms\n", "the 63 identities alone (watch - search, medians)",
              std::max(0.0, watch.median_ms - search.median_ms));
  if (!held->AtStart().holders.empty()) std::printf("  (a file of the set is held)\n");
  return 0;
}
