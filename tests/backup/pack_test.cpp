/*
 * Checks PackBackupSet on a real temporary folder holding the sample files. Each test builds a
 * Folder, arranges faults or odd answers through its ChangingFs, packs, and then compares the
 * index, data and sums files and the calls recorded by FakeUi with what the folder holds. Failures
 * come in two kinds, each with its own table: those reported in a message with false returned, and
 * those raised as IoError. Both tables also check which staging files remain and that no file is
 * left open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "backup/core/backup.h"
#include "common/format/backup_set.h"
#include "common/format/set_sums.h"
#include "common/platform/io_error.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FakeUi;
using test::FaultyFileSystem;
using test::Op;
using test::ReadFile;
using test::Snapshot;
using test::TempDir;

// A folder that changes under the packing: sizes the search reports, files that the
// search stops finding, files that refuse to be opened for writing.
class ChangingFs : public FaultyFileSystem {
 public:
  // From its `from`-th search on, the search for a listed name reports `size`.
  void ReportSize(const std::string& name, std::int64_t size, int from = 1) {
    // Only the reported size changes; the bytes on disk stay, which lets a test claim 2 GiB
    // without writing it.
    sizes_[name] = {from, size};
  }
  // Only the first n searches for a listed name find it.
  void FoundTimes(const std::string& name, int n) { found_[name] = n; }
  std::set<std::string> read_only;  // paths

  std::optional<FoundFile> Find(const std::string& dir, const std::string& name) override {
    // Counted per name from 1, before either rule applies, so searches that are made to find
    // nothing count too.
    const int search = ++searches_[name];
    // With FoundTimes(name, 2), searches 1 and 2 find the file and search 3 does not.
    if (found_.count(name) != 0 && search > found_.at(name)) return std::nullopt;
    auto found = FaultyFileSystem::Find(dir, name);
    const auto lie = sizes_.find(name);
    // A file that is really absent stays absent: only the size of a found one is replaced.
    if (found && lie != sizes_.end() && search >= lie->second.first)
      found->size = lie->second.second;
    return found;
  }
  int Open(const std::string& path, Access access, FilePtr& out) override {
    // Refuses only opening for both reading and writing, so a packing that asks for read access
    // alone goes through.
    if (access == Access::ReadWrite && read_only.count(path) != 0) return EACCES;
    return FaultyFileSystem::Open(path, access, out);
  }

 private:
  // For each name, the number of the first search that is answered falsely, then the size it
  // reports.
  std::map<std::string, std::pair<int, std::int64_t>> sizes_;
  std::map<std::string, int> found_;
  std::map<std::string, int> searches_;
};

// A sample program folder with the interface and file system to pack it. The staging files land in
// the same folder, and names are appended to dir.path() directly, so that path ends with a
// separator.
struct Folder {
  Folder() { WriteSampleProgramDir(dir.path(), 64 * 1024); }
  std::string Index() const { return dir.path() + "Merolinta#.000"; }
  std::string Data() const { return dir.path() + "Merolinta.000"; }
  bool Pack() { return PackBackupSet(dir.path(), BackupSet(), ui, fs); }
  // The first n files of the set, joined.
  std::string Joined(std::size_t n) const {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes += ReadFile(dir.path() + BackupSet()[i]);
    return bytes;
  }

  TempDir dir;
  FakeUi ui;
  ChangingFs fs;
};

TEST(Pack, PacksEveryFileWithOneStatusBeforeAndAfterEach) {
  Folder f;
  ASSERT_TRUE(f.Pack());
  std::vector<std::string> expected;
  for (const auto& name : BackupSet()) {
    expected.push_back("status: Dołączanie pliku: " + f.dir.path() + name);
    expected.push_back("status: ");
  }
  // One more clearing ends the packing, after the one that follows the last file.
  expected.push_back("status: ");
  EXPECT_EQ(f.ui.calls, expected);
  // 63 records of 28 bytes each.
  EXPECT_EQ(ReadFile(f.Index()).size(), 1764u);
  EXPECT_EQ(ReadFile(f.Data()), f.Joined(63));
  EXPECT_EQ(f.fs.OpenFiles(), 0);

  const auto sums = DecodeSums(ReadFile(f.dir.path() + kStagingSumsName));
  ASSERT_TRUE(sums);
  EXPECT_EQ(sums->medium, 0);
  // The sums cover the same bytes twice: the index and the joined data as wholes, then each file
  // by itself, in the order of the set.
  EXPECT_EQ(sums->index, (Piece{1764, ChecksumOf(ReadFile(f.Index()))}));
  EXPECT_EQ(sums->volume, (Piece{static_cast<std::int64_t>(f.Joined(63).size()),
                                 ChecksumOf(ReadFile(f.Data()))}));
  // An assertion rather than an expectation, because the loop below indexes all 63 entries.
  ASSERT_EQ(sums->files.size(), 63u);
  for (std::size_t i = 0; i < 63; ++i) {
    const std::string bytes = ReadFile(f.dir.path() + BackupSet()[i]);
    EXPECT_EQ(sums->files[i], (Piece{static_cast<std::int64_t>(bytes.size()), ChecksumOf(bytes)}))
        << BackupSet()[i];
  }
}

TEST(Pack, EachPackingNamesItsSetAnew) {
  Folder f;
  ASSERT_TRUE(f.Pack());
  // Read before packing again, since the second packing writes to the same names. Unchanged files
  // must then give the same data and file sums, and only the set's own mark may differ.
  const auto first = DecodeSums(ReadFile(f.dir.path() + kStagingSumsName));
  const std::string data = ReadFile(f.Data());
  ASSERT_TRUE(f.Pack());
  const auto second = DecodeSums(ReadFile(f.dir.path() + kStagingSumsName));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(ReadFile(f.Data()), data);
  EXPECT_NE(first->set, second->set);
  EXPECT_EQ(first->files, second->files);
}

TEST(Pack, ReadOnlyFileIsPacked) {
  Folder f;
  // Opening this file for writing would now fail with EACCES and show a message, so success proves
  // that the packing only needs to read it.
  f.fs.read_only.insert(f.dir.path() + "Ferno.db");
  ASSERT_TRUE(f.Pack());
  EXPECT_TRUE(f.ui.Boxes().empty());
  EXPECT_EQ(ReadFile(f.Data()), f.Joined(63));
}

TEST(Pack, NameStoredInAnotherCaseIsRecordedAsStored) {
  Folder f;
  std::filesystem::rename(f.dir.path() + "Ferno.db", f.dir.path() + "FERNO.DB");
  // Looks at the names as listed, because asking for the file by name would succeed under either
  // spelling where case is ignored.
  if (Snapshot(f.dir.path()).count("FERNO.DB") == 0) {
    GTEST_SKIP() << "this system ignores a rename that changes only the case of a name (Wine)";
  }
  const std::string contents = ReadFile(f.dir.path() + "FERNO.DB");
  ASSERT_TRUE(f.Pack());
  const std::string index = ReadFile(f.Index());
  // Offset 28 is the second record, which begins with a length byte, 8 here, followed by the name
  // as stored on disk.
  EXPECT_EQ(index.substr(28, 9), std::string("\x08") + "FERNO.DB");
  // The status keeps the spelling of the set's list. Calls 0 and 1 belong to the first file,
  // Merolinta.exe, so call 2 is the second file's.
  EXPECT_EQ(f.ui.calls.at(2), "status: Dołączanie pliku: " + f.dir.path() + "Ferno.db");
  const std::string data = ReadFile(f.Data());
  const std::string first = ReadFile(f.dir.path() + "Merolinta.exe");
  // The data file has no separators: the second file starts right where the first one ends.
  EXPECT_EQ(data.substr(first.size(), contents.size()), contents);
}

TEST(Pack, FileTheSearchNoLongerFindsAfterOpeningIsSkipped) {
  Folder f;
  // The first two searches find the file; the third, made once it is open, does not.
  f.fs.FoundTimes("Ferno.px", 2);
  ASSERT_TRUE(f.Pack());
  const std::string index = ReadFile(f.Index());
  // The skipped file leaves no gap: 62 records remain, and Balto.db moves up to the third place,
  // at offset 2 * 28 = 56.
  ASSERT_EQ(index.size(), 62u * 28);
  EXPECT_EQ(index.substr(2 * 28, 9), std::string("\x08") + "Balto.db");
  // The status line is written only for files that are really added, so the skipped one must never
  // be named.
  EXPECT_EQ(std::count(f.ui.calls.begin(), f.ui.calls.end(),
                       "status: Dołączanie pliku: " + f.dir.path() + "Ferno.px"),
            0);
  // The skipped file had already been opened, so it must have been closed again.
  EXPECT_EQ(f.fs.OpenFiles(), 0);
}

TEST(Pack, FailuresAreReportedAndLeaveTheDocumentedFiles) {
  // A failed packing leaves no staging file: an earlier pair stays only when the packing
  // failed before replacing it.
  enum class Left { kNothingNew, kNone };
  // In the message, "|" marks the spot where the test inserts the temporary folder's path, which
  // is not known until the row runs.
  struct Row {
    const char* label;
    std::function<void(Folder&)> setup;
    std::string message;  // path part appended to the folder
    Left left;
    std::string last_status = "";  // file named by the status bar at the end, "" for cleared
  };
  const std::string changed = "Plik zmienił się podczas archiwizacji: ";
  const Row rows[] = {
      {"only the first missing file is reported",
       [](Folder& f) {
         // Two files are missing, but only Ferno.px may be named, and the planted earlier index
         // must survive.
         std::filesystem::remove(f.dir.path() + "Ferno.px");
         std::filesystem::remove(f.dir.path() + "Lannigor.yg0");
         test::WriteFile(f.Index(), "earlier index");
       },
       "Brak pliku: |Ferno.px", Left::kNothingNew},
      {"a folder of a listed name is named as one",
       [](Folder& f) {
         std::filesystem::remove(f.dir.path() + "Balto.db");
         std::filesystem::create_directory(f.dir.path() + "Balto.db");
       },
       "Błąd otwarcia pliku: |Balto.db (to jest folder)", Left::kNothingNew},
      {"file of 2 GiB is refused before anything is created",
       [](Folder& f) { f.fs.ReportSize("Balto.db", 2147483648LL); },
       "Plik jest za duży do archiwizacji (ponad 2 147 483 647 bajtów): |Balto.db",
       Left::kNothingNew},
      {"total past the limit is refused at the file that passes it",
       [](Folder& f) {
         // The first two sizes add up to 1073741824 + 1073741823 = 2147483647, exactly the limit,
         // and are accepted; the single byte of Ferno.px passes it, so the message names that
         // file.
         f.fs.ReportSize("Merolinta.exe", 1073741824);
         f.fs.ReportSize("Ferno.db", 1073741823);
         f.fs.ReportSize("Ferno.px", 1);
       },
       "Łączny rozmiar plików przekracza 2 147 483 647 bajtów po dołączeniu pliku: |Ferno.px",
       Left::kNothingNew},
      {"index cannot be created",
       [](Folder& f) { f.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta#.000"); },
       "Błąd otwarcia pliku: |Merolinta#.000", Left::kNothingNew},
      {"data file cannot be created, the new index goes",
       [](Folder& f) { f.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta.000"); },
       "Błąd otwarcia pliku: |Merolinta.000", Left::kNothingNew},
      {"file gone after the check", [](Folder& f) { f.fs.FoundTimes("Ferno.px", 1); },
       "Brak pliku: |Ferno.px", Left::kNone},
      {"file cannot be opened", [](Folder& f) { f.fs.FailNth(Op::kOpen, 1, EACCES, "Ferno.px"); },
       "Błąd otwarcia pliku: |Ferno.px", Left::kNone},
      {"record written short", [](Folder& f) { f.fs.ShortWriteNth(3, "Merolinta#.000"); },
       "Błąd zapisu do pliku: |Merolinta#.000", Left::kNone},
      {"file shrank after the search",
       [](Folder& f) {
         // The search promises one byte more than the file holds, so the copy runs out early. This
         // fails in the middle of a file, which is why the status bar still names it.
         const auto size = std::filesystem::file_size(f.dir.path() + "Ferno.px");
         f.fs.ReportSize("Ferno.px", static_cast<std::int64_t>(size) + 1);
       },
       changed + "|Ferno.px", Left::kNone, "Ferno.px"},
      {"file grew past the limit after the check",
       [](Folder& f) { f.fs.ReportSize("Ferno.db", 2147483648LL, 3); }, changed + "|Ferno.db",
       Left::kNone},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Folder f;
    const std::string sums = f.dir.path() + kStagingSumsName;
    // Planted so that each row shows whether the sums of an earlier packing were kept or removed.
    test::WriteFile(sums, "sums of an earlier packing");
    row.setup(f);
    // Taken after the setup, so files that the row removed or planted count as the starting state.
    const auto before = Snapshot(f.dir.path());
    EXPECT_FALSE(f.Pack());
    const auto bar = row.message.find('|');
    const std::string message =
        row.message.substr(0, bar) + f.dir.path() + row.message.substr(bar + 1);
    EXPECT_EQ(f.ui.Boxes(), std::vector<std::string>{"message: " + message});
    EXPECT_EQ(f.ui.status,
              row.last_status.empty() ? "" : "Dołączanie pliku: " + f.dir.path() + row.last_status);
    EXPECT_EQ(f.fs.OpenFiles(), 0);
    switch (row.left) {
      case Left::kNothingNew:
        // Compares the whole folder, names and contents, so an index created and not removed again
        // would show up here as well.
        EXPECT_EQ(Snapshot(f.dir.path()), before);
        break;
      case Left::kNone:
        // The failure came after the old files began to be replaced, so the planted sums must go
        // too: they would no longer describe any data.
        EXPECT_FALSE(std::filesystem::exists(f.Index()));
        EXPECT_FALSE(std::filesystem::exists(f.Data()));
        EXPECT_FALSE(std::filesystem::exists(sums));
        break;
    }
  }
}

TEST(Pack, RaisedErrorsLeaveNoStagingFileBehind) {
  struct Row {
    const char* label;
    std::function<void(Folder&)> setup;
    int code;
    std::string path;  // file name the error names
    std::vector<std::string> boxes;
  };
  // A write that falls short without an error of its own is expected to be raised as ENOSPC, the
  // same as a full disk.
  const Row rows[] = {
      {"data file full",
       [](Folder& f) { f.fs.FailNth(Op::kWrite, 2, ENOSPC, "Merolinta.000"); },
       ENOSPC,
       "Merolinta.000",
       {}},
      {"data write falls short",
       [](Folder& f) { f.fs.ShortWriteNth(1, "Merolinta.000"); },
       ENOSPC,
       "Merolinta.000",
       {}},
      {"data write fails",
       [](Folder& f) { f.fs.FailNth(Op::kWrite, 1, EIO, "Merolinta.000"); },
       EIO,
       "Merolinta.000",
       {}},
      {"read fails",
       [](Folder& f) { f.fs.FailNth(Op::kRead, 1, EIO, "Ferno.db"); },
       EIO,
       "Ferno.db",
       {}},
      {"index close fails",
       [](Folder& f) { f.fs.FailNth(Op::kClose, 1, EIO, "Merolinta#.000"); },
       EIO,
       "Merolinta#.000",
       {}},
      {"new index cannot be removed after the data file failed",
       [](Folder& f) {
         // Two faults in a row: the data file cannot be created, which is reported in a message,
         // and then the new index cannot be removed, which is raised. The raised error names the
         // index and carries EIO, not the EACCES injected here.
         f.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta.000");
         f.fs.FailNth(Op::kClearWorkingName, 1, EACCES, "Merolinta#.000");
       },
       EIO,
       "Merolinta#.000",
       {"message: Błąd otwarcia pliku: |Merolinta.000"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Folder f;
    row.setup(f);
    // Caught by hand because the error's code and path are checked, not just its type.
    try {
      f.Pack();
      // Reached whenever Pack returns, with true or false: these failures must be raised, not
      // reported by the result.
      ADD_FAILURE() << "no error raised";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), row.code);
      EXPECT_EQ(error.path(), f.dir.path() + row.path);
    }
    std::vector<std::string> boxes;
    // The box is copied, as the rows are constant and the folder's path replaces the "|" in place.
    for (auto box : row.boxes) boxes.push_back(box.replace(box.find('|'), 1, f.dir.path()));
    EXPECT_EQ(f.ui.Boxes(), boxes);
    EXPECT_EQ(f.fs.OpenFiles(), 0);
    // Only the index that could not be removed stays.
    EXPECT_EQ(std::filesystem::exists(f.Index()), !row.boxes.empty());
    // Holds for the last row too, where the index stays behind.
    EXPECT_FALSE(std::filesystem::exists(f.Data()));
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() + kStagingSumsName));
  }
}

}  // namespace
}  // namespace mero
