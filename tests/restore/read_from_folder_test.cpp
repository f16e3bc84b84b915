#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/format/archive_format.h"
#include "common/messages.h"
#include "common/platform/io_error.h"
#include "common/platform/utf8_path.h"
#include "restore/core/wczytaj.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/private_mounts.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FakeUi;
using test::FaultyFileSystem;
using test::Op;
using test::PatternBytes;
using test::ReadFile;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

std::string Record(const std::string& name, std::int32_t size) {
  const auto bytes = EncodeRecord(name, size);
  return {bytes.begin(), bytes.end()};
}

// An index of two files whose sizes add up to `total`.
std::string IndexOf(std::int64_t total) {
  const auto first = static_cast<std::int32_t>(total / 3);
  return Record("Merolinta.exe", first) +
         Record("Ferno.db", static_cast<std::int32_t>(total - first));
}

// A transfer set in the chosen folder and an empty program folder.
struct FolderRead {
  explicit FolderRead(std::size_t total = 5000) {
    restore_msg::InitMessages();
    index = IndexOf(static_cast<std::int64_t>(total));
    volume = PatternBytes(total, 3);
    WriteFile(IndexCopy(), index);
    WriteFile(Volume(), volume);
  }
  std::string IndexCopy() const { return backup + "Merolinta#.001"; }
  std::string Volume() const { return backup + "Merolinta.001"; }
  std::string StagingIndex() const { return program + "Merolinta#.000"; }
  std::string StagingData() const { return program + "Merolinta.000"; }
  bool Read() { return ReadFromFolder(backup, program, ui, fs); }

  TempDir root;
  std::string backup = root.Sub("kopia");
  std::string program = root.Sub("program");
  std::string index;
  std::string volume;
  FakeUi ui;
  FaultyFileSystem fs;
};

TEST(ReadFromFolder, RebuildsTheStagingPairFromTheSet) {
  FolderRead r;
  const Files source = Snapshot(r.backup);
  ASSERT_TRUE(r.Read());
  EXPECT_EQ(Snapshot(r.program), (Files{{"Merolinta#.000", r.index}, {"Merolinta.000", r.volume}}));
  EXPECT_EQ(Snapshot(r.backup), source);
  EXPECT_EQ(r.ui.calls.front(), "progress: 0..5000");
  EXPECT_EQ(r.ui.Shown(),
            (std::vector<std::string>{"status: Kopiowanie pliku: " + r.Volume(), "status: "}));
  EXPECT_EQ(r.fs.OpenFiles(), 0);
}

// Counted in bytes read, one position per 2048-byte block and one for the last pass.
TEST(ReadFromFolder, ShowsThePositionAfterEvery2048ByteBlock) {
  const struct {
    const char* name;
    std::size_t size;
  } rows[] = {
      {"one whole block", 2048},
      {"a part block at the end", 5000},
      {"past one system-sized transfer", (1u << 20) + 3000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FolderRead r(row.size);
    ASSERT_TRUE(r.Read());
    const auto size = static_cast<std::int32_t>(row.size);
    std::vector<std::int32_t> expected;
    for (std::int32_t at = 0; at < size;) expected.push_back(at = std::min(at + 2048, size));
    expected.push_back(size);
    EXPECT_EQ(r.ui.positions, expected);
    EXPECT_EQ(ReadFile(r.StagingData()), r.volume);
  }
}

struct Edge {
  const char* name;
  std::string index;
  std::optional<std::string> volume;
  Files staged;
};

TEST(ReadFromFolder, EdgesOfTheIndexAndTheVolume) {
  const std::string long_volume = PatternBytes(6000, 5);
  const Edge rows[] = {
      {"empty index, no volume", "", std::nullopt, {{"Merolinta#.000", ""}, {"Merolinta.000", ""}}},
      {"only empty files, no volume",
       Record("Dunka.db", 0) + Record("Ferno.db", 0),
       std::nullopt,
       {{"Merolinta#.000", Record("Dunka.db", 0) + Record("Ferno.db", 0)}, {"Merolinta.000", ""}}},
      {"bytes after the last whole record are left",
       IndexOf(5000) + "tail of 13 b",
       PatternBytes(5000, 3),
       {{"Merolinta#.000", IndexOf(5000)}, {"Merolinta.000", PatternBytes(5000, 3)}}},
      {"a volume longer than the index is copied whole",
       IndexOf(5000),
       long_volume,
       {{"Merolinta#.000", IndexOf(5000)}, {"Merolinta.000", long_volume}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FolderRead r;
    WriteFile(r.IndexCopy(), row.index);
    if (row.volume) {
      WriteFile(r.Volume(), *row.volume);
    } else {
      std::remove(r.Volume().c_str());
    }
    EXPECT_TRUE(r.Read());
    EXPECT_EQ(Snapshot(r.program), row.staged);
    EXPECT_TRUE(r.ui.Boxes().empty());
    EXPECT_EQ(r.ui.status, "");
    EXPECT_EQ(r.fs.OpenFiles(), 0);
  }
}

struct Refusal {
  const char* name;
  std::function<void(FolderRead&)> arrange;
  std::function<std::string(const FolderRead&)> message;
  // What stays in the program folder.
  std::function<Files(const FolderRead&)> left;
};

TEST(ReadFromFolder, RefusesWhatItCannotReadOrCopyWhole) {
  const auto nothing = [](const FolderRead&) { return Files{}; };
  const auto index_only = [](const FolderRead& r) { return Files{{"Merolinta#.000", r.index}}; };
  const auto index_and_empty_data = [](const FolderRead& r) {
    return Files{{"Merolinta#.000", r.index}, {"Merolinta.000", ""}};
  };
  const std::string no_space = " (brak miejsca na nośniku)";
  const Refusal rows[] = {
      {"index copy missing", [](FolderRead& r) { std::remove(r.IndexCopy().c_str()); },
       [](const FolderRead& r) { return "Brak pliku: " + r.IndexCopy(); }, nothing},
      {"index copy cannot be opened",
       [](FolderRead& r) { r.fs.FailNth(Op::kOpen, 1, EACCES, "Merolinta#.001"); },
       [](const FolderRead& r) { return "Błąd otwarcia pliku: " + r.IndexCopy(); }, nothing},
      {"staging index cannot be created",
       [](FolderRead& r) { r.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta#.000"); },
       [](const FolderRead& r) { return "Błąd utworzenia zbioru: " + r.StagingIndex(); }, nothing},
      {"staging data cannot be created",
       [](FolderRead& r) { r.fs.FailNth(Op::kCreate, 1, EACCES, "Merolinta.000"); },
       [](const FolderRead& r) { return "Błąd utworzenia zbioru: " + r.StagingData(); },
       index_only},
      {"volume missing", [](FolderRead& r) { std::remove(r.Volume().c_str()); },
       [](const FolderRead& r) { return "Brak pliku: " + r.Volume(); }, index_and_empty_data},
      {"volume cannot be opened",
       [](FolderRead& r) { r.fs.FailNth(Op::kOpen, 1, EACCES, "kopia/Merolinta.001"); },
       [](const FolderRead& r) { return "Błąd otwarcia pliku: " + r.Volume(); },
       index_and_empty_data},
      {"volume shorter than the index says",
       [](FolderRead& r) { WriteFile(r.Volume(), r.volume.substr(0, 4999)); },
       [](const FolderRead& r) {
         return "Plik jest krótszy, niż podaje indeks archiwum: " + r.Volume();
       },
       nothing},
      {"empty volume", [](FolderRead& r) { WriteFile(r.Volume(), ""); },
       [](const FolderRead& r) {
         return "Plik jest krótszy, niż podaje indeks archiwum: " + r.Volume();
       },
       nothing},
      {"staging data written short", [](FolderRead& r) { r.fs.ShortWriteNth(1, "Merolinta.000"); },
       [no_space](const FolderRead& r) {
         return "Błąd zapisu do pliku: " + r.StagingData() + no_space;
       },
       nothing},
      {"staging index written short",
       [](FolderRead& r) { r.fs.ShortWriteNth(2, "Merolinta#.000"); },
       [no_space](const FolderRead& r) {
         return "Błąd zapisu do pliku: " + r.StagingIndex() + no_space;
       },
       nothing},
      {"a record with a negative size",
       [](FolderRead& r) {
         WriteFile(r.IndexCopy(), Record("Merolinta.exe", 5001) + Record("Ferno.db", -1));
       },
       [](const FolderRead& r) { return "Uszkodzony indeks archiwum: " + r.IndexCopy(); }, nothing},
      {"sizes adding up past what the format holds",
       [](FolderRead& r) {
         WriteFile(r.IndexCopy(), Record("Merolinta.exe", 0x7FFFFFFF) +
                                      Record("Ferno.db", 0x7FFFFFFF) + Record("Balto.db", 2));
       },
       [](const FolderRead& r) { return "Uszkodzony indeks archiwum: " + r.IndexCopy(); }, nothing},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FolderRead r;
    row.arrange(r);
    const Files source = Snapshot(r.backup);
    EXPECT_FALSE(r.Read());
    EXPECT_EQ(r.ui.Boxes(), std::vector<std::string>{"message: " + row.message(r)});
    EXPECT_EQ(Snapshot(r.program), row.left(r));
    EXPECT_EQ(Snapshot(r.backup), source);
    EXPECT_EQ(r.fs.OpenFiles(), 0);
  }
}

TEST(ReadFromFolder, ADamagedIndexIsRefusedBeforeTheVolumeIsOpened) {
  FolderRead r;
  WriteFile(r.IndexCopy(), Record("Merolinta.exe", -5000));
  EXPECT_FALSE(r.Read());
  EXPECT_EQ(r.fs.Calls(Op::kOpen), 1);
  EXPECT_TRUE(r.ui.positions.empty());
}

TEST(ReadFromFolder, AReadErrorLeavesNoFileOpen) {
  const struct {
    const char* name;
    const char* path_part;
  } rows[] = {{"in the index copy", "Merolinta#.001"}, {"in the volume", "kopia/Merolinta.001"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FolderRead r;
    r.fs.FailNth(Op::kRead, 1, EIO, row.path_part);
    EXPECT_THROW(r.Read(), IoError);
    EXPECT_EQ(r.fs.OpenFiles(), 0);
  }
}

// A write-protected medium holds a set like any other: the set is only read.
TEST(ReadFromFolder, ReadsASetOnAReadOnlyMedium) {
  FolderRead r;
  const std::string read_only = r.root.Sub("ro");
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (test::MountReadOnly(r.backup, read_only) != 0) return "cannot mount read-only";
    FilePtr probe;
    if (FileSystem::Default().Open(read_only + "Merolinta#.001", Access::ReadWrite, probe) == 0) {
      return "the mount is writable";
    }
    if (!ReadFromFolder(read_only, r.program, r.ui)) return "refused: " + r.ui.calls.back();
    return ReadFile(r.StagingData()) == r.volume ? "" : "staging data differs";
  });
  if (outcome) {
    EXPECT_EQ(*outcome, "");
  } else {
    // Without the right to mount, file modes do the same for a user other than root.
    namespace fs = std::filesystem;
    const auto read = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(PathFromUtf8(r.IndexCopy()), read);
    fs::permissions(PathFromUtf8(r.Volume()), read);
    fs::permissions(PathFromUtf8(r.backup), read | enter);
    EXPECT_TRUE(r.Read());
    EXPECT_EQ(ReadFile(r.StagingData()), r.volume);
  }
  EXPECT_EQ(ReadFile(r.StagingIndex()), r.index);
}

}  // namespace
}  // namespace mero
