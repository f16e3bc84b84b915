// What both command lines do with the files around the set: working files never made
// through a link, replaced files that keep their access, names in another case, a
// folder another run holds, and the messages for media that cannot be used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/format/archive_format.h"
#include "scripts/sample_set.h"
#include "tests/support/private_mounts.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using test::Ran;
using test::ReadFile;
using test::RunProgram;
using test::Snapshot;
using test::TempDir;
using test::WriteFile;

using Files = std::map<std::string, std::string>;

const std::string kVictimText = "nie ruszać";

// A program folder with the current files and, in the transfer folder, a backup of an
// earlier state of them; a file outside both that nothing may write.
struct Scene {
  Scene() {
    WriteSampleProgramDir(program, 8 * 1024);
    WriteSampleProgramDir(earlier, 12 * 1024);
    const Ran made = RunProgram({ZABEZPIECZ_EXE, "--program-dir", earlier, "--folder", transfer});
    EXPECT_EQ(made.code, 0) << made.err;
    WriteFile(victim, kVictimText);
  }
  Ran Backup() const {
    // The earlier set came from another folder: taking its place is what is tried here.
    return RunProgram(
        {ZABEZPIECZ_EXE, "--program-dir", program, "--folder", transfer, "--allow-other-source"});
  }
  Ran Restore() const {
    return RunProgram({ODTWORZ_EXE, "--program-dir", program, "--folder", transfer, "--yes"});
  }
  // "P:" and "T:" at the start of `text` stand for the program and the transfer folder.
  std::string In(const std::string& text) const {
    if (text.rfind("P:", 0) == 0) return program + text.substr(2);
    if (text.rfind("T:", 0) == 0) return transfer + text.substr(2);
    return text;
  }

  TempDir root;
  std::string program = root.Sub("program");
  std::string earlier = root.Sub("earlier");
  std::string transfer = root.Sub("kopia");
  std::string victim = root.path() + "victim.txt";
};

enum class Planted { kLinkToFile, kDanglingLink, kFolder, kPipe };

void Plant(const std::string& path, Planted kind, const std::string& victim) {
  switch (kind) {
    case Planted::kLinkToFile:
      fs::create_symlink(victim, path);
      break;
    case Planted::kDanglingLink:
      fs::create_symlink(victim + ".nowy", path);
      break;
    case Planted::kFolder:
      fs::create_directory(path);
      break;
    case Planted::kPipe:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      break;
  }
}

TEST(WorkingFiles, NoneIsMadeThroughALinkOrInPlaceOfAnotherThing) {
  const std::string link = " (to jest dowiązanie, a nie plik)";
  struct Row {
    const char* label;
    bool backup;
    const char* name;  // "P:" or "T:" and the name
    Planted kind;
    std::string err;  // with "P:" or "T:" for the folder
  };
  const Row rows[] = {
      {"backup: new index copy", true, "T:Merolinta#.001.tmp", Planted::kLinkToFile,
       "Nie można utworzyć pliku: T:Merolinta#.001.tmp" + link},
      {"backup: new volume", true, "T:Merolinta.001.tmp", Planted::kLinkToFile,
       "Nie można utworzyć pliku: T:Merolinta.001.tmp" + link},
      {"backup: new volume, a folder", true, "T:Merolinta.001.tmp", Planted::kFolder,
       "Nie można utworzyć pliku: T:Merolinta.001.tmp (to jest folder)"},
      {"backup: earlier index set aside", true, "T:Merolinta#.001.old", Planted::kLinkToFile,
       "Nie można utworzyć pliku: T:Merolinta#.001.old" + link},
      {"backup: the plan", true, "T:Merolinta#.jrn", Planted::kLinkToFile,
       "Nie można użyć pliku T:Merolinta#.jrn" + link + ". Usuń go i uruchom program ponownie."},
      {"restore: a file written beside its name", false, "P:Ferno.db.~odt", Planted::kLinkToFile,
       "Błąd otwarcia pliku: P:Ferno.db.~odt" + link},
      {"restore: a current file set aside", false, "P:Ferno.db.~old", Planted::kLinkToFile,
       "Błąd otwarcia pliku: P:Ferno.db.~old" + link},
      {"restore: the plan", false, "P:Merolinta#.jrn", Planted::kDanglingLink,
       "Nie można użyć pliku P:Merolinta#.jrn" + link + ". Usuń go i uruchom program ponownie."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    const std::string path = s.In(row.name);
    Plant(path, row.kind, s.victim);
    const Files program = Snapshot(s.program);
    const Files transfer = Snapshot(s.transfer);
    const Ran ran = row.backup ? s.Backup() : s.Restore();
    std::string err = row.err;
    for (const char* folder : {"P:", "T:"}) {
      for (auto at = err.find(folder); at != std::string::npos; at = err.find(folder)) {
        err.replace(at, 2, s.In(folder));
      }
    }
    EXPECT_EQ(ran.code, 1);
    // The outcome line follows what went wrong.
    EXPECT_EQ(ran.err.rfind(err + "\n", 0), 0u) << ran.err;
    EXPECT_EQ(ReadFile(s.victim), kVictimText);
    EXPECT_FALSE(fs::exists(s.victim + ".nowy"));
    EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << "what stood there was removed";
    EXPECT_EQ(Snapshot(s.program), program);
    EXPECT_EQ(Snapshot(s.transfer), transfer);
  }
}

// A folder run makes no staging pair: what stands at its names in the program folder is
// neither written through nor removed, and the run goes on.
TEST(WorkingFiles, AFolderRunLeavesWhatStandsAtTheStagingNames) {
  const struct {
    const char* label;
    bool backup;
    const char* name;
    Planted kind;
  } rows[] = {
      {"backup: a link at the staging index", true, "P:Merolinta#.000", Planted::kLinkToFile},
      {"backup: a link to nowhere at the staging data", true, "P:Merolinta.000",
       Planted::kDanglingLink},
      {"restore: a link at the staging index", false, "P:Merolinta#.000", Planted::kLinkToFile},
      {"restore: a named pipe at the staging data", false, "P:Merolinta.000", Planted::kPipe},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    const std::string path = s.In(row.name);
    Plant(path, row.kind, s.victim);
    const Ran ran = row.backup ? s.Backup() : s.Restore();
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ReadFile(s.victim), kVictimText);
    EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << "what stood there was removed";
  }
}

// The files of the set are still read as the folder shows them, links included.
TEST(WorkingFiles, FilesOfTheSetAreReadThroughTheirLinks) {
  Scene s;
  const std::string real = s.root.path() + "Ferno.db";
  fs::rename(s.program + "Ferno.db", real);
  fs::create_symlink(real, s.program + "Ferno.db");
  const Files program = Snapshot(s.program);
  EXPECT_EQ(s.Backup().code, 0);
  const std::string restored = s.root.Sub("restored");
  EXPECT_EQ(
      RunProgram({ODTWORZ_EXE, "--program-dir", restored, "--folder", s.transfer, "--yes"}).code,
      0);
  EXPECT_EQ(Snapshot(restored), program);
}

struct Access {
  unsigned mode = 0;
  unsigned uid = 0;
  unsigned gid = 0;
  bool operator==(const Access&) const = default;
};

Access AccessOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_mode & 07777u, st.st_uid, st.st_gid};
}

// A restore replaces the contents, not who may read them.
TEST(WorkingFiles, ReplacedFilesKeepTheirPermissionBitsAndOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct Row {
    const char* label;
    bool backup;
    const char* name;
    std::function<void(const std::string&)> arrange;
    Access expected;
  };
  const Row rows[] = {
      {"restore: a file of another user, mode 0600",
       false,
       "P:Ferno.db",
       [](const std::string& p) {
         ASSERT_EQ(::chown(p.c_str(), 1234, 1234), 0);
         ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
       },
       {0600, 1234, 1234}},
      {"restore: group 1234 may read, others not",
       false,
       "P:Balto.px",
       [](const std::string& p) {
         ASSERT_EQ(::chown(p.c_str(), 0, 1234), 0);
         ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
       },
       {0640, 0, 1234}},
      {"restore: a file that was missing gets the usual mode",
       false,
       "P:Sweno.px",
       [](const std::string& p) { fs::remove(p); },
       {0666u & ~mask, 0, 0}},
      {"backup: an index copy of another user, mode 0600",
       true,
       "T:Merolinta#.001",
       [](const std::string& p) {
         ASSERT_EQ(::chown(p.c_str(), 1234, 1234), 0);
         ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
       },
       {0600, 1234, 1234}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    const std::string path = s.In(row.name);
    row.arrange(path);
    const Ran ran = row.backup ? s.Backup() : s.Restore();
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(AccessOf(path), row.expected);
  }
}

// A folder that stores a name of the set in another case has that one file replaced,
// as on a folder that does not tell case apart; no second file appears beside it.
TEST(WorkingFiles, AFileStoredInAnotherCaseIsReplacedUnderItsStoredName) {
  struct Row {
    const char* label;
    const char* archived;  // the name as the archive has it
    const char* stored;    // the name as the program folder has it
  };
  const Row rows[] = {{"the folder in capitals", "Ferno.db", "FERNO.DB"},
                      {"the archive in capitals", "FERNO.DB", "Ferno.db"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    fs::rename(s.earlier + "Ferno.db", s.earlier + row.archived);
    ASSERT_EQ(RunProgram({ZABEZPIECZ_EXE, "--program-dir", s.earlier, "--folder", s.transfer}).code,
              0);
    fs::rename(s.program + "Ferno.db", s.program + row.stored);
    Files expected = Snapshot(s.earlier);
    const std::string contents = expected[row.archived];
    expected.erase(row.archived);
    expected[row.stored] = contents;

    const Ran ran = s.Restore();
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(Snapshot(s.program), expected);
  }
}

// Two runs over one transfer folder would put the index of one beside the volume of the
// other; the second stops before it touches anything.
TEST(WorkingFiles, ATransferFolderAnotherRunHoldsIsLeftAlone) {
  Scene s;
  const Files program = Snapshot(s.program);
  const Files transfer = Snapshot(s.transfer);
  const int held = ::open(s.transfer.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::string busy =
      "Z tego foldera kopii korzysta już inna archiwizacja lub odtwarzanie danych: " + s.transfer +
      "\n";
  for (const Ran& ran : {s.Backup(), s.Restore()}) {
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.err.rfind(busy, 0), 0u) << ran.err;
  }
  ::close(held);
  EXPECT_EQ(Snapshot(s.program), program);
  EXPECT_EQ(Snapshot(s.transfer), transfer);
}

// A backup into the program folder itself would be lost with the records: refused with
// exit code 1, and nothing is written anywhere.
TEST(WorkingFiles, ABackupIntoTheProgramFolderItselfIsRefused) {
  Scene s;
  const auto before = FolderTree(s.root.path());
  const Ran into_itself =
      RunProgram({ZABEZPIECZ_EXE, "--program-dir", s.program, "--folder", s.program});
  EXPECT_EQ(into_itself.code, 1);
  EXPECT_EQ(into_itself.err, "Kopii nie można zapisać w folderze programu: " + s.program +
                                 ". Zginęłaby razem z danymi, które ma chronić. Wybierz inny "
                                 "folder, najlepiej na innym dysku.\n"
                                 "Archiwizacja przerwana. Nic nie zostało zmienione.\n");
  EXPECT_EQ(FolderTree(s.root.path()), before);
}

TEST(WorkingFiles, MessagesNameTheUsersFileAndTheRealCause) {
  struct Row {
    const char* label;
    std::function<void(Scene&)> arrange;
    std::function<Ran(const Scene&)> run;
    std::function<std::string(const Scene&)> err;
  };
  const Row rows[] = {
      {"backup: the destination is a file",
       [](Scene& s) { WriteFile(s.root.path() + "plik", "x"); },
       [](const Scene& s) {
         return RunProgram(
             {ZABEZPIECZ_EXE, "--program-dir", s.program, "--folder", s.root.path() + "plik"});
       },
       [](const Scene& s) {
         return "Podana ścieżka wskazuje plik, a nie folder: " + s.root.path() + "plik\n";
       }},
      {"restore: the source is a file", [](Scene& s) { WriteFile(s.root.path() + "plik", "x"); },
       [](const Scene& s) {
         return RunProgram({ODTWORZ_EXE, "--program-dir", s.program, "--folder",
                            s.root.path() + "plik", "--yes"});
       },
       [](const Scene& s) {
         return "Podana ścieżka wskazuje plik, a nie folder: " + s.root.path() + "plik\n";
       }},
      {"restore: an index far longer than any archive",
       [](Scene& s) {
         WriteFile(s.transfer + "Merolinta#.001",
                   std::string(static_cast<std::size_t>(kMaxRecords + 1) * kRecordSize, '\0'));
       },
       [](const Scene& s) { return s.Restore(); },
       [](const Scene& s) {
         return "Uszkodzony indeks archiwum: " + s.transfer + "Merolinta#.001\n";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    row.arrange(s);
    const Files program = Snapshot(s.program);
    const Ran ran = row.run(s);
    EXPECT_EQ(ran.code, 1);
    // The outcome line follows what went wrong.
    EXPECT_EQ(ran.err.rfind(row.err(s), 0), 0u) << ran.err;
    EXPECT_EQ(Snapshot(s.program), program);
  }
}

TEST(WorkingFiles, AWriteProtectedDestinationIsNamedAsSuch) {
  Scene s;
  const Files transfer = Snapshot(s.transfer);
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (::mount(s.transfer.c_str(), s.transfer.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, s.transfer.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
            0) {
      return "mounting failed";
    }
    const Ran ran = s.Backup();
    const std::string expected =
        "Nie można utworzyć pliku: " + s.transfer + "Merolinta#.001 (nośnik tylko do odczytu)\n";
    if (ran.code != 1 || ran.err.rfind(expected, 0) != 0) return "the backup said: " + ran.err;
    return "";
  });
  if (!outcome) GTEST_SKIP() << "a read-only medium needs root to mount";
  EXPECT_EQ(*outcome, "");
  EXPECT_EQ(Snapshot(s.transfer), transfer);
  EXPECT_EQ(Snapshot(s.program).count("Merolinta.000"), 0u) << "the staging pair stayed";
}

// Ctrl+C or SIGTERM in the middle of a copy: the run stops at the next block, says so and
// leaves both folders as they were.
TEST(WorkingFiles, AStoppedRunRemovesWhatItMade) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  struct Row {
    const char* label;
    bool backup;
    const char* signal;
    int nth_write;
  };
  // A folder backup packs straight into the new volume: its records and data alternate.
  const Row rows[] = {{"backup, Ctrl+C early in the packing", true, "SIGINT", 20},
                      {"backup, SIGTERM late in the packing", true, "SIGTERM", 100},
                      {"restore, Ctrl+C while writing the files", false, "SIGINT", 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Scene s;
    const Files program = Snapshot(s.program);
    const Files transfer = Snapshot(s.transfer);
    std::vector<std::string> command = {"/usr/bin/strace",
                                        "-f",
                                        "-qq",
                                        "-o",
                                        "/dev/null",
                                        "-e",
                                        "trace=write",
                                        "-e",
                                        "inject=write:signal=" + std::string(row.signal) +
                                            ":when=" + std::to_string(row.nth_write)};
    command.insert(command.end(), test::kStraceWithoutLeakCheck.begin(),
                   test::kStraceWithoutLeakCheck.end());
    const std::vector<std::string> run =
        row.backup
            ? std::vector<std::string>{ZABEZPIECZ_EXE, "--program-dir", s.program,
                                       "--folder",     s.transfer,      "--allow-other-source"}
            : std::vector<std::string>{ODTWORZ_EXE, "--program-dir", s.program,
                                       "--folder",  s.transfer,      "--yes"};
    command.insert(command.end(), run.begin(), run.end());
    const Ran ran = RunProgram(command);
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.err, "Przerwano na żądanie (Ctrl+C lub polecenie zakończenia programu).\n");
    EXPECT_EQ(Snapshot(s.program), program);
    EXPECT_EQ(Snapshot(s.transfer), transfer);
  }
}

}  // namespace
}  // namespace mero
