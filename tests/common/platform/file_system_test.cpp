/*
 * Runs the default FileSystem and its File objects against real files in a temporary folder. Three
 * styles of failure are told apart: Open, Create and CreateDir return the system's code, the
 * existence tests, Delete and RemoveDir answer with a bool, and Rename, the sync calls and work on
 * a closed File raise an IoError with path and code. Tests that need a special medium mount one
 * and are skipped where that is impossible. Inside those, a returned text names the step that
 * failed, and an empty one means success.
 */
#include "common/platform/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/platform/utf8_path.h"
#include "tests/support/private_mounts.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class FileSystemTest : public ::testing::Test {
 protected:
  FileSystem& files_ = FileSystem::Default();
  // Declared before dir_, which is initialised from it; members are built in the order of
  // declaration. The path ends with a separator, so names are simply appended.
  TempDir temp_;
  const std::string dir_ = temp_.path();
};

TEST_F(FileSystemTest, TestedOperationsReturnTheSystemsCode) {
  struct Row {
    const char* label;
    std::function<int(FilePtr&)> call;
    int expected;
  };
  WriteFile(dir_ + "Ferno.db", "abc");
  fs::create_directory(dir_ + "Dane");
  // ReadWrite on a missing file gives ENOENT, so Open never makes a file; that is left to Create.
  // POSIX open accepts a folder for reading, so the EISDIR expected there cannot be left to that
  // call alone.
  const Row rows[] = {
      {"open an existing file",
       [&](FilePtr& f) { return files_.Open(dir_ + "Ferno.db", Access::ReadWrite, f); }, 0},
      {"open a missing file for reading",
       [&](FilePtr& f) { return files_.Open(dir_ + "Brak.db", Access::Read, f); }, ENOENT},
      {"open a missing file for writing",
       [&](FilePtr& f) { return files_.Open(dir_ + "Brak.db", Access::ReadWrite, f); }, ENOENT},
      {"open a folder for reading",
       [&](FilePtr& f) { return files_.Open(dir_ + "Dane", Access::Read, f); }, EISDIR},
      {"open a folder for writing",
       [&](FilePtr& f) { return files_.Open(dir_ + "Dane", Access::ReadWrite, f); }, EISDIR},
      {"create in a missing folder",
       [&](FilePtr& f) { return files_.Create(dir_ + "Brak/Ferno.db", f); }, ENOENT},
      {"create over a folder", [&](FilePtr& f) { return files_.Create(dir_ + "Dane", f); }, EISDIR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FilePtr file;
    EXPECT_EQ(row.call(file), row.expected);
    // The pointer is filled exactly when the code is 0, so callers may test either.
    EXPECT_EQ(file != nullptr, row.expected == 0);
  }
}

TEST_F(FileSystemTest, SilentOperationsAnswerWithABool) {
  struct Row {
    const char* label;
    std::function<bool()> call;
    bool expected;
  };
  WriteFile(dir_ + "Ferno.db", "abc");
  WriteFile(dir_ + "Usun.db", "x");
  fs::create_directory(dir_ + "Dane");
  // The rows run in order and the last two depend on it: Usun.db must be deleted before the check
  // that it is gone.
  const Row rows[] = {
      {"a file exists", [&] { return files_.FileExists(dir_ + "Ferno.db"); }, true},
      {"a folder is no file", [&] { return files_.FileExists(dir_ + "Dane"); }, false},
      {"a missing file", [&] { return files_.FileExists(dir_ + "Brak.db"); }, false},
      {"a folder exists", [&] { return files_.DirExists(dir_ + "Dane"); }, true},
      {"a folder with its separator", [&] { return files_.DirExists(dir_ + "Dane/"); }, true},
      {"a file is no folder", [&] { return files_.DirExists(dir_ + "Ferno.db"); }, false},
      {"deleting a missing file", [&] { return files_.Delete(dir_ + "Brak.db"); }, false},
      {"deleting a folder", [&] { return files_.Delete(dir_ + "Dane"); }, false},
      {"deleting a file", [&] { return files_.Delete(dir_ + "Usun.db"); }, true},
      {"the deleted file is gone", [&] { return files_.FileExists(dir_ + "Usun.db"); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.call(), row.expected);
  }
  // Delete has answered false for the folder, and here the folder must also still be there.
  EXPECT_TRUE(fs::is_directory(dir_ + "Dane"));
}

TEST_F(FileSystemTest, FindGivesTheStoredNameOfAFileInAnyCase) {
  struct Row {
    const char* label;
    const char* name;
    std::optional<FoundFile> expected;
  };
  // Only the upper-case spelling is on disk, so a search for Ferno.db has to return FERNO.DB, the
  // name that opens the file where case matters.
  WriteFile(dir_ + "FERNO.DB", "12345");
  WriteFile(dir_ + "Pusty.db", "");
  fs::create_directory(dir_ + "Dane.db");
  const Row rows[] = {
      {"exact name", "FERNO.DB", FoundFile{"FERNO.DB", 5}},
      {"name stored in another case", "Ferno.db", FoundFile{"FERNO.DB", 5}},
      {"empty file", "pusty.DB", FoundFile{"Pusty.db", 0}},
      {"missing file", "Brak.db", std::nullopt},
      {"a folder is never found", "Dane.db", std::nullopt},
      {"nor a folder in another case", "DANE.DB", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto found = files_.Find(dir_, row.name);
    // Stops the test on a mismatch, because the lines below read row.expected whenever something
    // was found.
    ASSERT_EQ(found.has_value(), row.expected.has_value());
    if (found) {
      EXPECT_EQ(found->name, row.expected->name);
      EXPECT_EQ(found->size, row.expected->size);
    }
  }
}

TEST_F(FileSystemTest, ReadsWritesAndRewinds) {
  const std::string path = dir_ + "Ferno.db";
  // Twelve old bytes stand here so that the size of 0 after Create proves the file was emptied.
  WriteFile(path, "old contents");
  FilePtr file;
  ASSERT_EQ(files_.Create(path, file), 0);
  EXPECT_EQ(file->Size(), 0);
  EXPECT_EQ(file->Write("abcdef", 6), 6u);
  // The write left the position at 6; without going back to the start the reads below would find
  // nothing.
  file->DropCacheAndRewind();
  EXPECT_FALSE(file->Eof());
  EXPECT_EQ(file->Size(), 6);
  char buffer[4];
  EXPECT_EQ(file->Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  // Two of the six bytes are left, so the count is short and just the first two places of the
  // buffer are compared.
  EXPECT_EQ(file->Read(buffer, 4), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_TRUE(file->Eof());
  // Reading at the end is no error: it gives 0, which is how a copy loop knows to stop.
  EXPECT_EQ(file->Read(buffer, 4), 0u);
  file->Close();
  EXPECT_EQ(ReadFile(path), "abcdef");
}

// The read-back reads the medium in pieces of its own size; the caller's pieces of any
// size must still join up to the whole file, whatever the read position was before.
TEST_F(FileSystemTest, ReadBackGivesTheWholeFileInPiecesOfAnySize) {
  // The length, 204807 bytes, is odd, so the file does not end on the edge of a block of any even
  // size.
  const std::string data = test::PatternBytes(200 * 1024 + 7);
  FilePtr file;
  ASSERT_EQ(files_.Create(dir_ + "Merolinta.001", file), 0);
  ASSERT_EQ(file->Write(data.data(), data.size()), data.size());
  file->DropCacheAndRewind();
  EXPECT_FALSE(file->Eof());
  std::string back;
  std::vector<char> buffer(70000);
  // A first piece of 1 byte moves the later reads off block boundaries, and 70000 is the largest
  // the buffer holds. With each read filled, one round takes 137587 bytes; in the second, after 1
  // and 2047, the third piece gets the last 65172 and the next read gives 0.
  const std::size_t pieces[] = {1, 2047, 65536, 70000, 3};
  for (std::size_t i = 0;; ++i) {
    const std::size_t got = file->Read(buffer.data(), pieces[i % std::size(pieces)]);
    if (got == 0) break;
    back.append(buffer.data(), got);
  }
  EXPECT_EQ(back.size(), data.size());
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing both 200 KB texts.
  EXPECT_TRUE(back == data);
  EXPECT_TRUE(file->Eof());
  file->Close();
}

// Names are UTF-8 inside the programs; every operation must reach the same file, and the
// system must store the name with its letters, as other programs see it.
TEST_F(FileSystemTest, NamesWithPolishLettersWork) {
  const std::string dir = dir_ + "Zażółć gęślą jaźń" + kSeparator;
  fs::create_directories(PathFromUtf8(dir));
  const std::string name = "Michał Źdźbło.db";
  FilePtr file;
  ASSERT_EQ(files_.Create(dir + name, file), 0);
  EXPECT_EQ(file->Write("abc", 3), 3u);
  file->Close();
  EXPECT_TRUE(files_.DirExists(dir));
  EXPECT_TRUE(files_.FileExists(dir + name));
  // Comparing the whole map shows the exact stored name and contents, and also that no second file
  // with a garbled name was made.
  EXPECT_EQ(test::Snapshot(dir), (std::map<std::string, std::string>{{name, "abc"}}));
  const auto found = files_.Find(dir, name);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->name, name);
  EXPECT_EQ(found->size, 3);
  files_.Rename(dir + name, dir + "Łódź.db");
  // The same pointer is used again: the earlier file was closed, and Open puts the renamed one in
  // its place.
  ASSERT_EQ(files_.Open(dir + "Łódź.db", Access::ReadWrite, file), 0);
  char buffer[4];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 3u);
  file->Close();
  EXPECT_EQ(test::Snapshot(dir), (std::map<std::string, std::string>{{"Łódź.db", "abc"}}));
  EXPECT_TRUE(files_.Delete(dir + "Łódź.db"));
  EXPECT_TRUE(test::Snapshot(dir).empty());
}

TEST_F(FileSystemTest, ReadOnlyFileOpensOnlyForReading) {
  // Some accounts, such as root, are not held back by permission bits, and then the EACCES
  // expected below would never come.
  if (const std::string why = test::WhyReadOnlyFilesAreWritable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::string path = dir_ + "Ferno.db";
  WriteFile(path, "abc");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  FilePtr file;
  EXPECT_EQ(files_.Open(path, Access::Read, file), 0);
  file.reset();
  EXPECT_EQ(files_.Open(path, Access::ReadWrite, file), EACCES);
  // Create must not get round the protection by deleting the old file and making a new one,
  // although the folder itself is writable.
  EXPECT_EQ(files_.Create(path, file), EACCES);
}

TEST_F(FileSystemTest, ReadOnlyMediumOpensOnlyForReading) {
  const std::string medium = temp_.Sub("medium");
  // Written before the mount, since nothing can be added to the folder once it is read-only.
  WriteFile(medium + "Ferno.db", "abc");
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (test::MountReadOnly(medium, medium) != 0) return "mounting failed";
    FilePtr file;
    if (const int code = files_.Open(medium + "Ferno.db", Access::Read, file); code != 0) {
      return "open for reading gave " + std::to_string(code);
    }
    char buffer[8];
    if (file->Read(buffer, sizeof buffer) != 3) return "read gave the wrong count";
    file.reset();
    // EROFS tells a medium that is read-only as a whole from a single protected file, which gives
    // EACCES.
    if (const int code = files_.Open(medium + "Ferno.db", Access::ReadWrite, file); code != EROFS) {
      return "open for writing gave " + std::to_string(code);
    }
    if (const int code = files_.Create(medium + "Nowy.db", file); code != EROFS) {
      return "create gave " + std::to_string(code);
    }
    return "";
  });
  if (!outcome) GTEST_SKIP() << "needs a read-only mount; " << test::NoMountsReason();
  EXPECT_EQ(*outcome, "");
}

TEST_F(FileSystemTest, RenameReplacesTheTarget) {
  WriteFile(dir_ + "nowy.tmp", "new");
  WriteFile(dir_ + "Ferno.db", "old");
  files_.Rename(dir_ + "nowy.tmp", dir_ + "Ferno.db");
  EXPECT_EQ(ReadFile(dir_ + "Ferno.db"), "new");
  EXPECT_FALSE(fs::exists(dir_ + "nowy.tmp"));
  try {
    // The first rename used up the source, so this one must fail. The error carries the target's
    // path, although the source is what is missing.
    files_.Rename(dir_ + "nowy.tmp", dir_ + "Ferno.db");
    ADD_FAILURE() << "renaming a missing file raised nothing";
  } catch (const IoError& error) {
    EXPECT_EQ(error.path(), dir_ + "Ferno.db");
    EXPECT_EQ(error.code(), ENOENT);
  }
  // A failed rename has to leave the existing target as it was.
  EXPECT_EQ(ReadFile(dir_ + "Ferno.db"), "new");
}

// Folders are made, listed, moved whole and removed only when empty; files are no
// folders to any of these.
TEST_F(FileSystemTest, FoldersAreMadeListedMovedAndRemovedWhenEmpty) {
  WriteFile(dir_ + "Ferno.db", "abc");
  // CreateDir makes a single level: a missing parent gives ENOENT. A name already taken gives
  // EEXIST, whether a folder or a file holds it, so that code alone does not prove a folder is
  // there.
  EXPECT_EQ(files_.CreateDir(dir_ + "Poprzednie"), 0);
  EXPECT_EQ(files_.CreateDir(dir_ + "Poprzednie"), EEXIST);
  EXPECT_EQ(files_.CreateDir(dir_ + "Ferno.db"), EEXIST);
  EXPECT_EQ(files_.CreateDir(dir_ + "brak" + kSeparator + "Łódź"), ENOENT);
  EXPECT_EQ(files_.CreateDir(dir_ + "Poprzednie" + kSeparator + "2026-12-16_1530"), 0);
  WriteFile(dir_ + "Poprzednie" + kSeparator + "2026-12-16_1530" + kSeparator + "a.db", "a");
  // Neither the file beside the folder nor the folder one level deeper is listed.
  EXPECT_EQ(files_.ListFolders(dir_), std::vector<std::string>{"Poprzednie"});
  // A missing folder lists as empty and raises nothing, so callers cannot tell the two apart from
  // the result.
  EXPECT_TRUE(files_.ListFolders(dir_ + "brak" + kSeparator).empty());

  const std::string old_sets = dir_ + "Poprzednie" + kSeparator;
  // Moves the folder together with the file in it, which is then read under the new name.
  files_.Rename(old_sets + "2026-12-16_1530", old_sets + ".usuwana");
  EXPECT_EQ(files_.ListFolders(old_sets), std::vector<std::string>{".usuwana"});
  EXPECT_EQ(ReadFile(old_sets + ".usuwana" + kSeparator + "a.db"), "a");
  EXPECT_FALSE(files_.RemoveDir(old_sets + ".usuwana"));
  EXPECT_FALSE(files_.RemoveDir(dir_ + "Ferno.db"));
  // The file has to go first: RemoveDir refused the folder above while a.db was still in it.
  EXPECT_TRUE(files_.Delete(old_sets + ".usuwana" + kSeparator + "a.db"));
  EXPECT_TRUE(files_.RemoveDir(old_sets + ".usuwana"));
  EXPECT_TRUE(files_.ListFolders(old_sets).empty());
  EXPECT_TRUE(files_.FileExists(dir_ + "Ferno.db"));
}

TEST_F(FileSystemTest, RaisingOperationsNameTheFile) {
  struct Row {
    const char* label;
    std::function<void(File&)> call;
  };
  const std::string path = dir_ + "Ferno.db";
  // Each call is made on a File that has already been closed. It must raise EBADF and still know
  // its path, so the File keeps the path after Close.
  const Row rows[] = {
      {"read",
       [](File& f) {
         char c;
         f.Read(&c, 1);
       }},
      {"write", [](File& f) { f.Write("x", 1); }},
      {"end-of-file test", [](File& f) { f.Eof(); }},
      {"size", [](File& f) { f.Size(); }},
      {"sync", [](File& f) { f.Sync(); }},
      {"rewind", [](File& f) { f.DropCacheAndRewind(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FilePtr file;
    ASSERT_EQ(files_.Create(path, file), 0);
    file->Close();
    try {
      row.call(*file);
      ADD_FAILURE() << "no error raised on a closed file";
    } catch (const IoError& error) {
      EXPECT_EQ(error.path(), path);
      EXPECT_EQ(error.code(), EBADF);
    }
    // Closing a second time is allowed and raises nothing, so a cleanup path need not know whether
    // the file was closed before.
    EXPECT_NO_THROW(file->Close());
  }
  // The path in the error is the one passed in, with its closing separator.
  try {
    files_.SyncDir(dir_ + "Brak/");
    ADD_FAILURE() << "syncing a missing folder raised nothing";
  } catch (const IoError& error) {
    EXPECT_EQ(error.path(), dir_ + "Brak/");
    EXPECT_EQ(error.code(), ENOENT);
  }
}

TEST_F(FileSystemTest, WriteOnAFullMediumReturnsAShortCount) {
  const std::string medium = temp_.Sub("medium");
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (test::MountTmpfs(medium, "size=64k") != 0) return "mounting failed";
    FilePtr file;
    if (files_.Create(medium + "Merolinta.001", file) != 0) return "create failed";
    // Twice the 64 KiB the medium can hold, so the write cannot be completed.
    const std::string data(128 * 1024, 'd');
    const std::size_t put = file->Write(data.data(), data.size());
    // A full medium is reported by the count, not by an IoError: some bytes must have gone in, but
    // fewer than the 131072 asked for.
    if (put == 0 || put >= data.size()) return "write gave " + std::to_string(put);
    // With no room left even one byte gives a count of 0, again without raising.
    if (file->Write("x", 1) != 0) return "a write after the medium filled put something";
    if (file->Size() != static_cast<std::int64_t>(put)) return "the size is not the count";
    file->Close();
    // What was kept must be the first bytes of the data, as many as the count said, so a caller
    // can go on from that point on another medium.
    if (ReadFile(medium + "Merolinta.001") != data.substr(0, put)) return "wrong bytes kept";
    return "";
  });
  if (!outcome) GTEST_SKIP() << "needs a small tmpfs medium; " << test::NoMountsReason();
  EXPECT_EQ(*outcome, "");
}

}  // namespace
}  // namespace mero
