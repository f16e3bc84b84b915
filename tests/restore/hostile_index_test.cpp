#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/backup_set.h"
#include "common/format/set_sums.h"
#include "common/ui/messages.h"
#include "restore/core/check_run.h"
#include "restore/core/restore_run.h"
#include "tests/support/path_log.h"
#include "tests/support/run_scene.h"
#include "tests/support/set_sums.h"
#include "tests/support/test_machine.h"

namespace mero {
namespace {

using test::PathLog;
using test::RunScene;
using test::Snapshot;
using test::WriteFile;

// One record as the index stores it, length byte and name field as given.
std::string RawRecord(std::uint8_t length, const std::string& name, std::int32_t size) {
  RecordBytes bytes = EncodeRecord("", size);
  bytes[0] = length;
  for (std::size_t i = 0; i < name.size() && i < kMaxNameLength; ++i) {
    bytes[1 + i] = static_cast<unsigned char>(name[i]);
  }
  return {bytes.begin(), bytes.end()};
}

std::string Record(const std::string& name, std::int32_t size = 3) {
  return RawRecord(static_cast<std::uint8_t>(name.size()), name, size);
}

const std::map<std::string, std::string> kCurrent = {{"Merolinta.exe", "current program"},
                                                     {"Ferno.db", "current table"},
                                                     {"Zabezpiecz", "the backup program"}};

struct HostileRow {
  const char* name;
  std::string record;   // between two good records
  std::string message;  // "@prog" and "@dest" for the two folders
};

std::string Nuls(int n) {
  std::string shown;
  for (int i = 0; i < n; ++i) shown += "\\x00";
  return shown;
}

std::string NotAFile(const std::string& shown) {
  return "message: Błąd otwarcia pliku: @prog" + shown;
}
const std::string kEmpty =
    "message: Uszkodzone archiwum (pusta nazwa pliku w indeksie): @destMerolinta#.001";
const std::string kRepeated =
    "message: Uszkodzone archiwum (nazwa pliku powtórzona w indeksie): @destMerolinta#.001";
std::string Program(const std::string& name) {
  return "message: Kopia nie może zastąpić programu " + name +
         " (wymienia go indeks archiwum): @destMerolinta#.001";
}

std::string OutsideTheSet(const std::string& name) {
  return "message: Kopia nie może zapisać pliku " + name +
         ", który nie należy do archiwizowanych danych (wymienia go indeks archiwum): "
         "@destMerolinta#.001";
}

const HostileRow kRows[] = {
    // Control characters, shown escaped.
    {"a control character", Record("Fer\x01no.db"), NotAFile("Fer\\x01no.db")},
    {"a line feed", Record("a\nb.db"), NotAFile("a\\x0Ab.db")},
    {"a terminal escape", Record("\x1b[2J.db"), NotAFile("\\x1B[2J.db")},
    {"DEL", Record("x\x7f.db"), NotAFile("x\\x7F.db")},
    {"a tab", Record("tab\there"), NotAFile("tab\\x09here")},
    // Names that climb out of the program folder or name it.
    {"..", Record(".."), NotAFile("..")},
    {".", Record("."), NotAFile(".")},
    {"../x", Record("../x"), NotAFile("../x")},
    {"../outside.txt", Record("../outside.txt"), NotAFile("../outside.txt")},
    {"..\\x", Record("..\\x"), NotAFile("..\\x")},
    // Separators and absolute paths.
    {"a/b", Record("a/b"), NotAFile("a/b")},
    {"/", Record("/"), NotAFile("/")},
    {"dir/", Record("dir/"), NotAFile("dir/")},
    {"/etc/passwd", Record("/etc/passwd"), NotAFile("/etc/passwd")},
    {"/tmp/x", Record("/tmp/x"), NotAFile("/tmp/x")},
    {"C:\\x.db", Record("C:\\x.db"), NotAFile("C:\\x.db")},
    {"C:x.db", Record("C:x.db"), NotAFile("C:x.db")},
    {"a\\b", Record("a\\b"), NotAFile("a\\b")},
    {"\\x", Record("\\x"), NotAFile("\\x")},
    {"\\\\srv\\s", Record("\\\\srv\\s"), NotAFile("\\\\srv\\s")},
    // Length bytes past the name field.
    {"a length byte of 200", RawRecord(200, "Ferno.db", 3), NotAFile("Ferno.db" + Nuls(12))},
    {"a length byte of 21", RawRecord(21, std::string(20, 'a'), 3), NotAFile(std::string(20, 'a'))},
    // Empty names.
    {"an empty name", RawRecord(0, "", 3), kEmpty},
    {"a name of NULs", RawRecord(3, "", 3), NotAFile(Nuls(3))},
    // The same file twice.
    {"a repeated name", Record("Merolinta.exe"), kRepeated},
    {"a repeated name in another case", Record("MEROLINTA.EXE"), kRepeated},
};

// Names of the pair's own programs and working files, and names Windows takes for others.
const HostileRow kOwnNames[] = {
    {"the backup program", Record("Zabezpiecz"), Program("Zabezpiecz")},
    {"the backup program file", Record("Zabezpiecz.exe"), Program("Zabezpiecz.exe")},
    {"the restore program in capitals", Record("ODTWORZ.EXE"), Program("ODTWORZ.EXE")},
    {"the restore program", Record("odtworz"), Program("odtworz")},
    {"the restore program with a trailing dot", Record("Odtworz.exe."), Program("Odtworz.exe.")},
    {"the staging index", Record("Merolinta#.000"), NotAFile("Merolinta#.000")},
    {"the staging sums", Record("merolinta-sumy.000"), NotAFile("merolinta-sumy.000")},
    {"a restore's working file", Record("Ferno.db.~odt"), NotAFile("Ferno.db.~odt")},
    {"dots alone", Record("..."), NotAFile("...")},
    {"a name Windows takes for another", Record("Ferno.db. "), OutsideTheSet("Ferno.db. ")},
    {"a device", Record("CON"), NotAFile("CON")},
    {"a device with an extension", Record("nul.db"), NotAFile("nul.db")},
    {"a port in another case", Record("Com1.txt"), NotAFile("Com1.txt")},
    {"a printer port with a blank", Record("LPT9 .db"), NotAFile("LPT9 .db")},
    {"a character Windows names cannot hold", Record("a?b.db"), NotAFile("a?b.db")},
};

struct Ran {
  bool done = false;
  std::vector<std::string> boxes;
  std::vector<std::string> outside;  // paths looked at outside the two folders
};

// A set of the records `index` holds, each of 3 bytes, with sums that match when `sums`,
// restored or checked over a program folder holding `current`.
Ran RunSet(const std::string& index, const std::map<std::string, std::string>& current, bool sums,
           bool check) {
  RunScene s;
  for (const auto& [name, bytes] : current) WriteFile(s.program + name, bytes);
  WriteFile(s.root.path() + "outside.txt", "beside the program folder");
  std::string volume;
  for (std::size_t i = 0; i < index.size() / kRecordSize * 3; ++i) {
    volume += static_cast<char>('a' + i % 26);
  }
  WriteFile(s.dest + kIndexCopyName, index);
  WriteFile(s.dest + kFirstVolumeName, volume);
  if (sums) WriteFile(s.dest + SumsName(1), test::MediaSums(index, {volume})[0]);
  const auto before = Snapshot(s.program);

  PathLog log(s.fs);
  Env env{log, s.drives, TestMachine()};
  const RestoreRequest request{s.program, s.At("@dest"), true};
  Ran ran;
  ran.done = (check ? RunCheck(request, env, s.ui) : RunRestore(request, env, s.ui)).done();
  for (std::string box : s.ui.Boxes()) {
    for (const auto& [folder, mark] : {std::pair{s.program, "@prog"}, std::pair{s.dest, "@dest"}}) {
      for (auto at = box.find(folder); at != std::string::npos; at = box.find(folder)) {
        box.replace(at, folder.size(), mark);
      }
    }
    ran.boxes.push_back(box);
  }
  ran.outside = log.Outside({s.program, s.dest});
  EXPECT_EQ(Snapshot(s.program), before);
  EXPECT_EQ(s.fs.OpenFiles(), 0);
  return ran;
}

// A set of three files whose middle record is `hostile`.
Ran Run(const std::string& hostile, bool sums, bool check) {
  return RunSet(Record("Merolinta.exe") + hostile + Record("Ferno.db"), kCurrent, sums, check);
}

void ExpectRefusedAlike(const HostileRow& row) {
  for (const bool sums : {false, true}) {
    SCOPED_TRACE(std::string(row.name) + (sums ? ", sums rewritten to match" : ", no sums"));
    const Ran restore = Run(row.record, sums, false);
    const Ran check = Run(row.record, sums, true);
    EXPECT_FALSE(restore.done);
    EXPECT_FALSE(check.done);
    EXPECT_EQ(restore.boxes, std::vector<std::string>{row.message});
    EXPECT_EQ(check.boxes, (std::vector<std::string>{
                               row.message, std::string("message: ") + restore_msg::kCheckFailed}));
    EXPECT_EQ(restore.outside, std::vector<std::string>{});
    EXPECT_EQ(check.outside, std::vector<std::string>{});
  }
}

// The check runs the restore's tests of the index, with or without sums that vouch for
// it: what the restore refuses, the check refuses with the same words, before either
// looks at anything outside the program folder and the set's folder.
TEST(HostileIndex, TheCheckRefusesWhatTheRestoreRefusesWithTheSameMessage) {
  for (const auto& row : kRows) ExpectRefusedAlike(row);
}

TEST(HostileIndex, NeitherReplacesItsOwnProgramsNorWorkingFiles) {
  for (const auto& row : kOwnNames) ExpectRefusedAlike(row);
}

// Every set a backup writes holds the files of the backup set and no other: a set that
// also names a module, a library Windows would load from the program folder, the
// uninstaller or any other file plants nothing, whether sums vouch for it or not.
TEST(HostileIndex, NothingBesideTheFilesOfTheBackupSetIsWritten) {
  const char* const planted[] = {"Zabezpiecz-okno.so", "Odtworz-okno.so", "version.dll",
                                 "dwmapi.dll",         "Odinstaluj.exe",  "notatki.txt"};
  for (const char* name : planted) {
    std::string index;
    std::map<std::string, std::string> current;
    for (const auto& file : BackupSet()) {
      index += Record(file);
      current[file] = "current " + file;
    }
    // Last, after all the files of the set; and what it would replace is there.
    index += Record(name);
    current[name] = "the file of this name now";
    for (const bool sums : {false, true}) {
      SCOPED_TRACE(std::string(name) + (sums ? ", with sums" : ", no sums"));
      const Ran restore = RunSet(index, current, sums, false);
      const Ran check = RunSet(index, current, sums, true);
      EXPECT_FALSE(restore.done);
      EXPECT_FALSE(check.done);
      EXPECT_EQ(restore.boxes, std::vector<std::string>{OutsideTheSet(name)});
      EXPECT_EQ(check.boxes,
                (std::vector<std::string>{OutsideTheSet(name),
                                          std::string("message: ") + restore_msg::kCheckFailed}));
    }
  }
}

}  // namespace
}  // namespace mero
