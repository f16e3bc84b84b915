#include "common/run/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/format/set_names.h"
#include "common/platform/paths.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FaultyFileSystem;
using test::Op;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The place is repeated in the message whenever the result is not a success, so awkward text is
// tried in two fields at once. A success has an empty message.
HistoryEntry Entry(const std::string& place, HistoryResult result = HistoryResult::kSuccess) {
  return {.time = "2026-12-18 14:30:05",
          .program = "Zabezpiecz",
          .mode = "folder",
          .front = kFrontCommandLine,
          .place = place,
          .set_identity = "0123456789abcdef0123456789abcdef",
          .files = 63,
          .bytes = 434389,
          .seconds = 4,
          .result = result,
          .message = result == HistoryResult::kSuccess ? "" : "Brak pliku: " + place};
}

// The order is kept, so one comparison shows both which entries survive and that the oldest comes
// first.
std::vector<std::string> Places(const std::vector<HistoryEntry>& entries) {
  std::vector<std::string> places;
  for (const HistoryEntry& entry : entries) places.push_back(entry.place);
  return places;
}

// Every field comes back as it was, whatever it holds, and stays on its own line.
TEST(History, AnyTextInAFieldComesBackOnOneLine) {
  // The row of control characters gives its length: three for the path and three for the escapes
  // make 6.
  const struct {
    const char* name;
    std::string place;
  } rows[] = {
      {"Polish letters and blanks", "/media/Zakład Łódź/kopie/"},
      {"a tab and line breaks", "/k/a\tb\nc\r\n"},
      {"backslashes, also before an escape's letter", "C:\\Kopie\\n\\t\\\\x41\\"},
      {"other control characters", std::string("/k/\x01\x1f\x7f", 6)},
      {"empty", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const HistoryResult result : {HistoryResult::kSuccess, HistoryResult::kFailure,
                                       HistoryResult::kCancelled, HistoryResult::kRefused}) {
      const HistoryEntry entry = Entry(row.place, result);
      const std::string line = HistoryLine(entry);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
      const auto back = ParseHistoryLine(line);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, entry);
    }
  }
  // Nor is anything else taken for an entry.
  const std::string whole = HistoryLine(Entry("/k/"));
  // Among these are the file's header line, an entry cut 20 characters short, one with a field too
  // many and one whose result word is exchanged for an unknown one.
  for (const std::string& line :
       {std::string("# czas\tprogram"), whole.substr(0, whole.size() - 20), whole + "\tmore",
        std::string("2026-12-18\tZabezpiecz\tfolder\tx\t/k/\t\tabc\t0\t0\tsukces\t"),
        whole.substr(0, whole.rfind("sukces")) + "wygrana\t", std::string("a\\q")}) {
    EXPECT_FALSE(ParseHistoryLine(line).has_value()) << line;
  }
}

// The oldest lines go once the cap is reached, through a file written whole beside the
// history; a line a kill cut short is passed over, and the next entry starts its own line.
TEST(History, IsCappedAndSurvivesALineCutShort) {
  TempDir tmp;
  FaultyFileSystem fs;
  const HistoryLocation where{tmp.Sub("config") + kHistoryFileName, ""};
  for (const char* place : {"1", "2", "3"})
    ASSERT_TRUE(AppendToHistory(fs, where, Entry(place), 3).written);
  EXPECT_EQ(Places(ReadHistory(fs, where)), (std::vector<std::string>{"1", "2", "3"}));

  ASSERT_TRUE(AppendToHistory(fs, where, Entry("4"), 3).written);
  ASSERT_TRUE(AppendToHistory(fs, where, Entry("5"), 3).written);
  EXPECT_EQ(Places(ReadHistory(fs, where)), (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(ReadFile(where.shared).rfind("# czas\t", 0), 0u);
  // No temporary file left; the lock stays, empty.
  EXPECT_EQ(test::Snapshot(tmp.Sub("config")),
            (std::map<std::string, std::string>{
                {kHistoryFileName, ReadFile(where.shared)},
                {std::string(kHistoryFileName) + kHistoryLockEnding, ""}}));

  const std::string line = HistoryLine(Entry("6"));
  WriteFile(where.shared, ReadFile(where.shared) + line.substr(0, 30));
  EXPECT_EQ(Places(ReadHistory(fs, where)), (std::vector<std::string>{"3", "4", "5"}));
  ASSERT_TRUE(AppendToHistory(fs, where, Entry("7"), 10).written);
  EXPECT_EQ(Places(ReadHistory(fs, where)), (std::vector<std::string>{"3", "4", "5", "7"}));
  EXPECT_EQ(fs.OpenFiles(), 0);
}

// A history that cannot be written says so with false and raises nothing; where the
// shared folder refuses it, the personal one takes it, and is read from then on.
TEST(History, AnUnwritableHistoryOnlyAnswersFalse) {
  TempDir tmp;
  WriteFile(tmp.path() + "plik", "");
  const std::string sep(1, kSeparator);
  const std::string nowhere = tmp.path() + "plik" + sep + kHistoryFileName;
  const struct {
    const char* name;
    std::function<void(FaultyFileSystem&)> faults;
    HistoryLocation where;
    bool written;
    std::string file;  // where it went
  } rows[] = {
      {"its folder is a file", nullptr, {nowhere, ""}, false, ""},
      {"the temporary file is refused",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kCreate, 1, EACCES); },
       {tmp.Sub("a") + kHistoryFileName, ""},
       false,
       ""},
      {"the write fails midway",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kWrite, 1, EIO); },
       {tmp.Sub("b") + kHistoryFileName, ""},
       false,
       ""},
      {"the rename fails",
       [](FaultyFileSystem& fs) { fs.FailNth(Op::kRename, 1, EIO); },
       {tmp.Sub("c") + kHistoryFileName, ""},
       false,
       ""},
      {"the shared folder refuses: the personal one",
       nullptr,
       {nowhere, tmp.path() + "d" + sep + "e" + sep + kHistoryFileName},
       true,
       tmp.path() + "d" + sep + "e" + sep + kHistoryFileName},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FaultyFileSystem fs;
    if (row.faults) row.faults(fs);
    EXPECT_EQ(AppendToHistory(fs, row.where, Entry("/k/")).written, row.written);
    EXPECT_EQ(ReadHistory(fs, row.where).size(), row.written ? 1u : 0u);
    if (!row.file.empty()) {
      EXPECT_EQ(ReadHistory(fs, {"", row.file}).size(), 1u);
    }
    EXPECT_EQ(fs.OpenFiles(), 0);
  }
}

// A line names the program folder, the set and the run, and ends in named fields for what
// later runs add; an earlier version's lines, which end after the message, still read.
TEST(History, LinesOfThisAndTheEarlierVersionRead) {
  HistoryEntry full = Entry("/k/", HistoryResult::kRefused);
  full.program_dir = "/srv/merolinta/";
  full.set_name = "2026-12-16_1530";
  full.run = "0123456789abcdef";
  full.SetNamed(kHolderField, "Merolinta.exe (PID 4242)\tz=1");
  full.SetNamed(kSecondCopyField, "sukces");
  full.SetNamed("przyszłe pole", "");
  HistoryEntry started = Entry("/k/");
  started.result = HistoryResult::kStarted;
  started.run = "feedc0de00000001";
  HistoryEntry older = Entry("/k/", HistoryResult::kFailure);
  const std::string older_line = HistoryLine(older).substr(0, HistoryLine(older).size() - 3);
  const struct {
    const char* name;
    std::string line;
    std::optional<HistoryEntry> want;
  } rows[] = {
      {"every field, named ones too", HistoryLine(full), full},
      {"a start line", HistoryLine(started), started},
      {"a line of the earlier version", older_line, older},
      {"a start line without its run's mark", HistoryLine([] {
         HistoryEntry e = Entry("/k/");
         e.result = HistoryResult::kStarted;
         return e;
       }()),
       std::nullopt},
      {"a named field without its name", HistoryLine(Entry("/k/")) + "\t=x", std::nullopt},
      {"a named field without =", HistoryLine(Entry("/k/")) + "\tx", std::nullopt},
      {"twelve fields", older_line + "\t/srv/", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParseHistoryLine(row.line), row.want) << row.line;
  }
  EXPECT_EQ(full.Named(kHolderField), "Merolinta.exe (PID 4242)\tz=1");
  EXPECT_EQ(full.Named("brak"), "");
}

// A run's start line stands for it only until its end line comes: a run killed midway
// stays as started, among the runs after it, and counts towards the cap as one run.
TEST(History, AStartLineStandsForARunOnlyUntilItsEnd) {
  TempDir tmp;
  FaultyFileSystem fs;
  const HistoryLocation where{tmp.Sub("config") + kHistoryFileName, ""};
  const auto record = [&](const std::string& place) {
    return RunRecord{.fs = fs,
                     .where = where,
                     .program = "Odtworz",
                     .mode = "folder",
                     .front = kFrontCommandLine,
                     .place = place,
                     .unwritten = {},
                     .program_dir = "/srv/m/",
                     .set_name = kLatestSetName};
  };
  const auto results = [&] {
    std::vector<std::string> said;
    for (const HistoryEntry& e : ReadHistory(fs, where)) {
      said.push_back(e.place + " " + ResultWord(e.result));
    }
    return said;
  };
  test::FakeUi ui;
  {
    HistoryRun killed(record("/a/"), ui);
    HistoryRun done(record("/b/"), ui);
    EXPECT_EQ(results(), (std::vector<std::string>{"/a/ rozpoczęto", "/b/ rozpoczęto"}));
    RunOutcome success;
    success.end = RunEnd::kDone;
    done.End(success);
    // `killed` never ends.
  }
  EXPECT_EQ(results(), (std::vector<std::string>{"/a/ rozpoczęto", "/b/ sukces"}));
  const std::vector<HistoryEntry> entries = ReadHistory(fs, where);
  EXPECT_EQ(entries[1].program_dir, "/srv/m/");
  EXPECT_EQ(entries[1].set_name, "najnowsza");
  EXPECT_NE(entries[0].run, entries[1].run);

  // At the cap the ended runs' start lines go, the unended one's stays.
  const auto ended = [&](const char* place) { HistoryRun(record(place), ui).End({}); };
  ended("/c/");
  ended("/d/");
  { const HistoryRun killed_too(record("/g/"), ui); }
  ended("/e/");
  ASSERT_TRUE(AppendToHistory(fs, where, Entry("/f/"), 4).written);
  EXPECT_EQ(results(),
            (std::vector<std::string>{"/d/ błąd", "/g/ rozpoczęto", "/e/ błąd", "/f/ sukces"}));
  const std::string file = ReadFile(where.shared);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 5);  // the heading and four runs
  EXPECT_EQ(fs.OpenFiles(), 0);
}

TEST(History, LivesBesideTheSettingsFile) {
  const std::string sep(1, kSeparator);
  const std::string shared = sep + "config" + sep;
  const std::string personal = sep + "dane" + sep + "Merolinta" + sep;
  const HistoryLocation where =
      HistoryBeside({shared + "MeroBackRes.Ini", personal + "MeroBackRes.Ini"});
  EXPECT_EQ(where.shared, shared + kHistoryFileName);
  EXPECT_EQ(where.personal, personal + kHistoryFileName);
  // An empty personal path must stay empty; with the file name added it would point into the
  // current folder.
  EXPECT_EQ(HistoryBeside({shared + "MeroBackRes.Ini", ""}).personal, "");
}

}  // namespace
}  // namespace mero
