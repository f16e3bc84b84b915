/*
 * Runs UnpackArchive on a temporary program folder holding current files and a staging index and
 * data file, then compares the folder's whole contents with what is expected. Each test builds a
 * fresh Folder, changes its files or scripts a fault in its file system, calls Unpack and looks at
 * the folder, the recorded user interface calls and the count of open files. Three endings are
 * told apart: success returns true, a refusal returns false with one message, and a failure once
 * writing has begun throws IoError with no box. After the last two the folder must match the
 * snapshot taken just before the call.
 */
#include "restore/core/unpack.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "common/format/archive_format.h"
#include "common/platform/io_error.h"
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
using test::WriteFile;

std::string Bytes(const RecordBytes& record) {
  // The iterator pair copies the record by length, so zero bytes inside it survive; going through
  // a C string would cut it at the first one.
  return {record.begin(), record.end()};
}

// A program folder with current files and a staging pair that replaces two of them,
// adds an empty one and leaves an unlisted file alone.
struct Folder {
  // Builds the scene with the plain file helpers rather than through `fs`, so none of these writes
  // uses up a scripted fault.
  Folder() {
    WriteFile(dir.path() + "Ferno.db", "old a");
    // The old file is longer than its 300-byte replacement, so a tail left over from it would show
    // up in a comparison.
    WriteFile(dir.path() + "Bordeni.mb", std::string(500, 'o'));
    WriteFile(dir.path() + "keep.txt", "not in the archive");
    // A repeating A to Z run instead of one letter, so that data taken from a wrong offset differs
    // from what is expected.
    for (int i = 0; i < 300; ++i) c_contents += static_cast<char>('A' + i % 26);
    // Sizes follow the order of the data file, which holds no separators: Ferno.db is bytes 0 to
    // 13, Balto.px takes nothing, and Bordeni.mb is bytes 14 to 313, 314 in total. Changing a size
    // or the order here means changing the data written below.
    WriteIndex({EncodeRecord("Ferno.db", 14), EncodeRecord("Balto.px", 0),
                EncodeRecord("Bordeni.mb", 300)});
    WriteFile(Data(), "new a contents" + c_contents);
  }
  std::string Index() const { return dir.path() + "Merolinta#.000"; }
  std::string Data() const { return dir.path() + "Merolinta.000"; }
  // Replaces the index the constructor wrote; `tail` adds raw bytes after the last record.
  void WriteIndex(const std::vector<RecordBytes>& records, const std::string& tail = "") {
    std::string bytes;
    for (const auto& record : records) bytes += Bytes(record);
    WriteFile(Index(), bytes + tail);
  }
  bool Unpack() { return UnpackArchive(dir.path(), ui, fs); }

  TempDir dir;
  FakeUi ui;
  FaultyFileSystem fs;
  std::string c_contents;
};

TEST(Unpack, RecreatesEveryListedFileAndDeletesTheStagingPair) {
  Folder f;
  // Bytes past the last whole record and past the total are never used.
  f.WriteIndex(
      {EncodeRecord("Ferno.db", 14), EncodeRecord("Balto.px", 0), EncodeRecord("Bordeni.mb", 300)},
      "xyz");
  // 322 bytes against a total of 314, so the eight bytes of TRAILING belong to no record and must
  // not end up in Bordeni.mb.
  WriteFile(f.Data(), "new a contents" + f.c_contents + "TRAILING");
  ASSERT_TRUE(f.Unpack());
  const std::map<std::string, std::string> expected = {{"Ferno.db", "new a contents"},
                                                       {"Balto.px", ""},
                                                       {"Bordeni.mb", f.c_contents},
                                                       {"keep.txt", "not in the archive"}};
  // Comparing the whole map also proves that the staging pair is gone, that no working file stays
  // behind and that keep.txt is untouched.
  EXPECT_EQ(Snapshot(f.dir.path()), expected);
  // The exact list fixes the order too: one status for each record, the empty file included, then
  // the status cleared before the closing message.
  const std::vector<std::string> calls = {
      "status: Tworzenie pliku: " + f.dir.path() + "Ferno.db",
      "status: Tworzenie pliku: " + f.dir.path() + "Balto.px",
      "status: Tworzenie pliku: " + f.dir.path() + "Bordeni.mb",
      "status: ", "message: Odtworzenie danych zakończyło się pomyślnie."};
  EXPECT_EQ(f.ui.calls, calls);
  EXPECT_EQ(f.fs.OpenFiles(), 0);
}

TEST(Unpack, EmptyIndexCreatesNothingAndStillSucceeds) {
  Folder f;
  // With no records the total is 0, so the 314 bytes still in the data file are all surplus and do
  // not make the archive damaged.
  f.WriteIndex({});
  ASSERT_TRUE(f.Unpack());
  // The three are Ferno.db, Bordeni.mb and keep.txt, the files that were there besides the staging
  // pair.
  EXPECT_EQ(Snapshot(f.dir.path()).size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(f.Index()));
  EXPECT_FALSE(std::filesystem::exists(f.Data()));
  EXPECT_EQ(f.ui.Boxes(),
            std::vector<std::string>{"message: Odtworzenie danych zakończyło się pomyślnie."});
}

TEST(Unpack, IndexThatCannotBeDeletedStaysAndTheRestoreStillSucceeds) {
  Folder f;
  // Fails just the first delete of the index; the data file must still be deleted and the new
  // contents kept, since by then the restore itself is done.
  f.fs.FailNth(Op::kDelete, 1, EACCES, "Merolinta#.000");
  ASSERT_TRUE(f.Unpack());
  EXPECT_TRUE(std::filesystem::exists(f.Index()));
  EXPECT_FALSE(std::filesystem::exists(f.Data()));
  EXPECT_EQ(ReadFile(f.dir.path() + "Bordeni.mb"), f.c_contents);
}

TEST(Unpack, RefusalsLeaveTheProgramFolderExactlyAsItWas) {
  struct Row {
    const char* label;
    std::function<void(Folder&)> setup;
    std::string message;  // '|' stands for the program folder
  };
  // The valid Ferno.db record comes first, so a restore that checked names one by one while
  // writing would already have replaced that file. `name` is captured by value because the
  // returned setup outlives this call, and as a std::string so that a NUL byte inside it is kept.
  const auto bad_name = [](std::string name) {
    return [name](Folder& f) {
      f.WriteIndex({EncodeRecord("Ferno.db", 14), EncodeRecord(name, 0)});
    };
  };
  const std::string open_error = "Błąd otwarcia pliku: |";
  RecordBytes long_name = EncodeRecord(std::string(20, 'n'), 0);
  // Byte 0 of a record is the name's length. The name field holds 20 bytes, so 21 points past it;
  // the message is expected to show just those 20.
  long_name[0] = 21;
  // One row for each reason to refuse. Control bytes in a name are expected as \xHH in the
  // message, while a backslash stays single. The short data row drops one letter, leaving 313
  // bytes for a total of 314. The last rows fail on opening or creating a target, which must still
  // be a refusal and not an IoError.
  const Row rows[] = {
      {"no staging index", [](Folder& f) { std::filesystem::remove(f.Index()); },
       "Brak pliku: |Merolinta#.000"},
      {"index cannot be opened",
       [](Folder& f) { f.fs.FailNth(Op::kOpen, 1, EACCES, "Merolinta#.000"); },
       open_error + "Merolinta#.000"},
      {"no staging data", [](Folder& f) { std::filesystem::remove(f.Data()); },
       "Brak pliku: |Merolinta.000"},
      {"data cannot be opened",
       [](Folder& f) { f.fs.FailNth(Op::kOpen, 1, EACCES, "Merolinta.000"); },
       open_error + "Merolinta.000"},
      {"name ..", bad_name(".."), open_error + ".."},
      {"name .", bad_name("."), open_error + "."},
      {"empty name", bad_name(""),
       "Uszkodzone archiwum (pusta nazwa pliku w indeksie): |Merolinta#.000"},
      {"name with a slash", bad_name("a/b"), open_error + "a/b"},
      {"name with a backslash", bad_name("a\\b"), open_error + "a\\b"},
      {"name with a drive prefix", bad_name("c:x"), open_error + "c:x"},
      {"name with a NUL byte", bad_name(std::string("a\0b", 3)), open_error + "a\\x00b"},
      {"name with a line break, a terminal escape and a backslash", bad_name("a\n\x1b[2Jb\\"),
       open_error + "a\\x0A\\x1B[2Jb\\"},
      {"name with a terminal escape alone", bad_name("\x1b]0;x\x07.db"),
       open_error + "\\x1B]0;x\\x07.db"},
      {"length byte above 20",
       [&](Folder& f) {
         f.WriteIndex({EncodeRecord("Ferno.db", 14), long_name});
       },
       open_error + std::string(20, 'n')},
      {"name of the staging data file", bad_name("merolinta.000"), open_error + "merolinta.000"},
      {"name of a working file", bad_name("Ferno.db.~old"), open_error + "Ferno.db.~old"},
      {"negative size",
       [](Folder& f) {
         f.WriteIndex({EncodeRecord("Ferno.db", 14), EncodeRecord("Bordeni.mb", -1)});
       },
       "Uszkodzone archiwum (ujemna długość pliku w indeksie): |Merolinta#.000"},
      {"name repeated in another case",
       [](Folder& f) {
         // The sizes add up to 14, well within the data file, so the repeated name is the sole
         // reason to refuse.
         f.WriteIndex({EncodeRecord("Ferno.db", 7), EncodeRecord("FERNO.DB", 7)});
       },
       "Uszkodzone archiwum (nazwa pliku powtórzona w indeksie): |Merolinta#.000"},
      {"data file shorter than the total",
       [](Folder& f) { WriteFile(f.Data(), "new a contents" + f.c_contents.substr(1)); },
       "Uszkodzone archiwum (plik danych jest za krótki): |Merolinta.000"},
      {"read-only target", [](Folder& f) { f.fs.FailNth(Op::kOpen, 1, EACCES, "Bordeni.mb"); },
       open_error + "Bordeni.mb"},
      {"target is a folder",
       [](Folder& f) { std::filesystem::create_directory(f.dir.path() + "Balto.px"); },
       open_error + "Balto.px (to jest folder)"},
      {"last target cannot be written beside its name",
       [](Folder& f) { f.fs.FailNth(Op::kCreate, 1, EACCES, "Bordeni.mb"); },
       open_error + "Bordeni.mb"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Folder f;
    row.setup(f);
    // Taken after the setup, so what the row itself removed or added counts as the starting state.
    const auto before = Snapshot(f.dir.path());
    EXPECT_FALSE(f.Unpack());
    std::string message = row.message;
    // Every row's message needs a '|': without one, find gives npos and replace throws
    // std::out_of_range.
    message.replace(message.find('|'), 1, f.dir.path());
    EXPECT_EQ(f.ui.Boxes(), std::vector<std::string>{"message: " + message});
    EXPECT_EQ(Snapshot(f.dir.path()), before);
    // Names such as "a/b", or "a" followed by a NUL byte, could leave an entry called "a" if they
    // reached the system.
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() + "a"));
    EXPECT_EQ(f.fs.OpenFiles(), 0);
  }
}

TEST(Unpack, ErrorWhileWritingOrPuttingInPlaceUndoesEverything) {
  struct Row {
    const char* label;
    std::function<void(Folder&)> setup;
    int code;
    std::string path;  // the user's file the error names, in the program folder
  };
  // Faults that strike after the checks have passed. The nth call is counted for the named file:
  // for Bordeni.mb the first rename moves the current file aside and the second puts the new one
  // in place. A short write carries no error code of its own and is expected as ENOSPC. An empty
  // path means the error names the program folder itself.
  const Row rows[] = {
      {"medium full while writing",
       [](Folder& f) { f.fs.FailNth(Op::kWrite, 1, ENOSPC, "Bordeni.mb"); }, ENOSPC, "Bordeni.mb"},
      {"write falls short", [](Folder& f) { f.fs.ShortWriteNth(1, "Bordeni.mb"); }, ENOSPC,
       "Bordeni.mb"},
      {"staging data cannot be read",
       [](Folder& f) { f.fs.FailNth(Op::kRead, 2, EIO, "Merolinta.000"); }, EIO, "Merolinta.000"},
      {"written file cannot be flushed",
       [](Folder& f) { f.fs.FailNth(Op::kSync, 1, EIO, "Ferno.db"); }, EIO, "Ferno.db"},
      {"current file cannot be moved aside",
       [](Folder& f) { f.fs.FailNth(Op::kRename, 1, EIO, "Bordeni.mb"); }, EIO, "Bordeni.mb"},
      {"new file cannot be put in place",
       [](Folder& f) { f.fs.FailNth(Op::kRename, 2, EIO, "Bordeni.mb"); }, EIO, "Bordeni.mb"},
      {"folder cannot be flushed", [](Folder& f) { f.fs.FailNth(Op::kSyncDir, 1, EIO); }, EIO, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Folder f;
    row.setup(f);
    const auto before = Snapshot(f.dir.path());
    // Caught by hand because both the code and the path of the error are checked. ADD_FAILURE does
    // not end the test, so the checks below still run when nothing was thrown.
    try {
      f.Unpack();
      ADD_FAILURE() << "no error raised";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), row.code);
      EXPECT_EQ(error.path(), f.dir.path() + row.path);
    }
    // Boxes leaves out status lines, so progress reported before the fault is allowed here.
    EXPECT_TRUE(f.ui.Boxes().empty());
    EXPECT_EQ(Snapshot(f.dir.path()), before);
    EXPECT_EQ(f.fs.OpenFiles(), 0);
  }
}

}  // namespace
}  // namespace mero
