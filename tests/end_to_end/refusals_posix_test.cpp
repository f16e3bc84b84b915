// What stands where a run expects a file of its own, and a stop that comes early: each
// is refused or ended with its real cause, and nothing that is not a file is removed or
// written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "backup/core/backup.h"
#include "common/format/backup_set.h"
#include "restore/core/read_from_diskettes.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/program_run.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

namespace fs = std::filesystem;
using test::FakeDrives;
using test::FakeUi;
using test::TempDir;

// Also the text strace puts before its own notes, by which the SIGTERM case tells them from what
// the program says.
const char* const kStrace = "/usr/bin/strace";

// A program folder with the sample set, a folder set made from it, and a drive whose
// first medium holds nothing yet.
struct Scene {
  // Runs after the members below are set up, so all folder names are known here. The set it makes
  // is the earlier one that a later Backup() meets and that Restore() reads.
  Scene() {
    WriteSampleProgramDir(program, 16 * 1024);
    const test::Ran made =
        test::RunProgram({ZABEZPIECZ_EXE, "--program-dir", program, "--folder", transfer});
    EXPECT_EQ(made.code, 0) << made.err;
    drives.AddMedium();
    drives.Insert(1);
  }
  // Writes into the folder that already holds the constructor's set, so the run has an earlier
  // index to set aside; the case with a link at the .old name depends on that.
  test::Ran Backup() {
    return test::RunProgram({ZABEZPIECZ_EXE, "--program-dir", program, "--folder", transfer});
  }
  test::Ran Restore() {
    return test::RunProgram({ODTWORZ_EXE, "--program-dir", program, "--folder", transfer, "--yes"});
  }
  // The media backup and restore, in this process: what they showed, one line each.
  test::Ran ToMedium() {
    FakeUi ui;
    // Accepts each question, so a refusal seen by the test comes from the files and not from an
    // answer.
    ui.on_prompt = [](const std::string&) { return true; };
    // The && keeps WriteToDiskettes from running after a failed pack, so the messages are then
    // those of the packing alone.
    const bool done = PackBackupSet(program, BackupSet(), ui, FileSystem::Default()) &&
                      WriteToDiskettes(program, 'A', ui, drives, FileSystem::Default());
    return Shown(done, ui);
  }
  test::Ran FromMedium() {
    FakeUi ui;
    int prompts = 0;
    // Accepts the first prompt and declines those after it: the count is 1, then 2. A restore that
    // asks again for a medium therefore ends instead of asking without end.
    ui.on_prompt = [&](const std::string&) { return ++prompts == 1; };
    return Shown(ReadFromDiskettes('A', restored, ui, drives, FileSystem::Default()), ui);
  }
  // Gives a run in this process the shape of a child process's result, so that one table can check
  // both: code 0 or 1, and the messages where a program would have its error output.
  static test::Ran Shown(bool done, FakeUi& ui) {
    test::Ran ran;
    ran.code = done ? 0 : 1;
    for (const auto& box : ui.Boxes()) {
      // The prefix is nine characters long, so "message: abc" becomes "abc" and a line end. Boxes
      // of other kinds, such as prompts, are left out.
      if (box.rfind("message: ", 0) == 0) ran.err += box.substr(9) + "\n";
    }
    return ran;
  }
  // The medium's own folder, where cases plant and look for things. Messages name the same medium
  // through drive A, which is why "@m" is filled in from Root('A') instead.
  std::string Medium() const { return drives.MediumPath(1); }

  // Must stay the first member: the initialisers below call root.Sub(), and members are set up in
  // the order they are declared. File names are appended to these paths directly, so each path has
  // to end with a separator.
  TempDir root;
  std::string program = root.Sub("program");
  std::string transfer = root.Sub("transfer");
  std::string restored = root.Sub("restored");
  FakeDrives drives{root.Sub("drives")};
};

// Looks at the link itself without following it. The links planted here point to "elsewhere",
// which no case creates, so a check that follows links would report nothing there.
bool IsLink(const std::string& path) {
  return fs::is_symlink(fs::symlink_status(path));
}

// Uses lstat so that a link to a pipe does not count as one; a name with nothing at it gives
// false.
bool IsPipe(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(Refusals, WhatIsNoFileIsNamedAndLeftAlone) {
  // Ends with the line end, so a row that uses it adds none of its own.
  const std::string link_reason = " (to jest dowiązanie, a nie plik)\n";
  struct Row {
    const char* label;
    // Makes the case; "" to go on, else why the case cannot be made here.
    std::function<std::string(Scene&)> make;
    std::function<test::Ran(Scene&)> run;
    int code;
    // The whole output, with "@p" for the program folder, "@t" for the set's folder and
    // "@m" for the medium.
    std::string said;
    // What must still stand afterwards; "" when all is well.
    std::function<std::string(Scene&)> left = nullptr;
  };
  const Row rows[] = {
      {.label = "pipe at the volume's name of a media backup",
       .make =
           [](Scene& s) {
             // Opening a pipe for writing normally waits for a reader, and there is none here, so
             // a run that simply opened this name would hang rather than report it.
             return ::mkfifo((s.Medium() + "Merolinta.001").c_str(), 0644) == 0 ? "" : "mkfifo";
           },
       .run = [](Scene& s) { return s.ToMedium(); },
       .code = 1,
       .said = "Nie można utworzyć pliku: @mMerolinta.001 (to nie jest zwykły plik)\n",
       .left =
           [](Scene& s) { return IsPipe(s.Medium() + "Merolinta.001") ? "" : "the pipe went"; }},
      {.label = "link at the volume's name of a media backup",
       .make =
           [](Scene& s) {
             // The target is relative to the medium's folder and missing, so writing through the
             // link would create a new file there.
             return ::symlink("elsewhere", (s.Medium() + "Merolinta.001").c_str()) == 0 ? ""
                                                                                        : "symlink";
           },
       .run = [](Scene& s) { return s.ToMedium(); },
       .code = 1,
       .said = "Nie można utworzyć pliku: @mMerolinta.001" + link_reason,
       .left =
           [](Scene& s) { return IsLink(s.Medium() + "Merolinta.001") ? "" : "the link went"; }},
      {.label = "SIGTERM as the run first touches the program folder",
       .make = [](Scene&) { return ::access(kStrace, X_OK) == 0 ? "" : "no strace"; },
       .run =
           [](Scene& s) {
             // The -P option limits the watch to calls that concern the program folder, and when=1
             // sends the signal at the first such openat. The trace goes to /dev/null to keep it
             // out of the error output that is compared.
             std::vector<std::string> command = {kStrace,
                                                 "-f",
                                                 "-qq",
                                                 "-o",
                                                 "/dev/null",
                                                 "-P",
                                                 s.program,
                                                 "-e",
                                                 "trace=openat",
                                                 "-e",
                                                 "inject=openat:signal=SIGTERM:when=1"};
             // These words must come before the program's path: strace takes what follows that
             // path as the program's own arguments.
             command.insert(command.end(), test::kStraceWithoutLeakCheck.begin(),
                            test::kStraceWithoutLeakCheck.end());
             command.insert(command.end(),
                            {ZABEZPIECZ_EXE, "--program-dir", s.program, "--folder", s.transfer});
             // strace ends with the exit status of the program it ran, so the code checked is the
             // program's. The erase below takes just the first line with its line end; were there
             // no line end, npos + 1 would wrap to 0 and nothing would be erased.
             test::Ran ran = test::RunProgram(command);
             // strace notes how it resolved the path it watches; the program said the rest.
             if (ran.err.rfind(kStrace, 0) == 0) ran.err.erase(0, ran.err.find('\n') + 1);
             return ran;
           },
       .code = 1,
       .said = "Przerwano na żądanie (Ctrl+C lub polecenie zakończenia programu).\n"},
      {.label = "folder at a name of the set",
       .make =
           [](Scene& s) {
             // The sample file has to go first, as a folder cannot be created at a name a file
             // holds.
             fs::remove(s.program + "Balto.db");
             fs::create_directory(s.program + "Balto.db");
             return "";
           },
       .run = [](Scene& s) { return s.Backup(); },
       .code = 1,
       .said = "Błąd otwarcia pliku: @pBalto.db (to jest folder)\n"},
      {.label = "pipe at a name of the set",
       .make =
           [](Scene& s) {
             // A pipe opened for reading waits for a writer in the same way, so the run has to
             // look at what stands here before it opens it.
             fs::remove(s.program + "Balto.db");
             return ::mkfifo((s.program + "Balto.db").c_str(), 0644) == 0 ? "" : "mkfifo";
           },
       .run = [](Scene& s) { return s.Backup(); },
       .code = 1,
       .said = "Błąd otwarcia pliku: @pBalto.db (to nie jest zwykły plik)\n"},
      {.label = "link at the name the earlier index waits under (folder backup)",
       .make =
           [](Scene& s) {
             return ::symlink("elsewhere", (s.transfer + "Merolinta#.001.old").c_str()) == 0
                        ? ""
                        : "symlink";
           },
       .run = [](Scene& s) { return s.Backup(); },
       .code = 1,
       .said = "Nie można utworzyć pliku: @tMerolinta#.001.old" + link_reason,
       .left =
           [](Scene& s) {
             return IsLink(s.transfer + "Merolinta#.001.old") ? "" : "the link went";
           }},
      {.label = "link at the name a current file waits under (restore)",
       .make =
           [](Scene& s) {
             // Balto.db is still in the program folder, so the restore has a current file to set
             // aside and needs this name.
             return ::symlink("elsewhere", (s.program + "Balto.db.~old").c_str()) == 0 ? ""
                                                                                       : "symlink";
           },
       .run = [](Scene& s) { return s.Restore(); },
       .code = 1,
       .said = "Błąd otwarcia pliku: @pBalto.db.~old" + link_reason,
       .left = [](Scene& s) { return IsLink(s.program + "Balto.db.~old") ? "" : "the link went"; }},
      // Only a media backup makes the staging pair and its sums; a folder backup packs
      // straight into the folder.
      {.label = "link at the staging sums' name, in a media backup",
       .make =
           [](Scene& s) {
             return ::symlink("elsewhere", (s.program + "Merolinta-sumy.000").c_str()) == 0
                        ? ""
                        : "symlink";
           },
       .run = [](Scene& s) { return s.ToMedium(); },
       .code = 1,
       .said = "Błąd otwarcia pliku: @pMerolinta-sumy.000" + link_reason,
       .left =
           [](Scene& s) {
             return IsLink(s.program + "Merolinta-sumy.000") ? "" : "the link went";
           }},
      {.label = "immutable file to be restored over",
       .make =
           [](Scene& s) {
             // An immutable file cannot be written, renamed or removed even by root, whom
             // permission bits would not stop. Setting the flag takes privileges and a file system
             // that supports it; a failure skips the case.
             return test::RunProgram({"/usr/bin/chattr", "+i", s.program + "Balto.db"}).code == 0
                        ? ""
                        : "the file system here keeps no immutable files";
           },
       .run =
           [](Scene& s) {
             // The result is kept while the flag is cleared; with the flag still set, the scene's
             // temporary folder could not be removed.
             const test::Ran ran = s.Restore();
             test::RunProgram({"/usr/bin/chattr", "-i", s.program + "Balto.db"});
             return ran;
           },
       .code = 1,
       .said = "Błąd otwarcia pliku: @pBalto.db (brak dostępu)\n"},
      {.label = "folder at the sums file's name of a folder set",
       .make =
           [](Scene& s) {
             fs::remove(s.transfer + "Merolinta-sumy.001");
             fs::create_directory(s.transfer + "Merolinta-sumy.001");
             return "";
           },
       .run = [](Scene& s) { return s.Restore(); },
       .code = 1,
       .said = "Błąd otwarcia pliku: @tMerolinta-sumy.001 (to jest folder)\n"},
      {.label = "folder at the sums file's name of a first medium",
       .make =
           [](Scene& s) {
             // Index and volume are copied from the good folder set, so the sums file's name is
             // the one thing wrong on the medium.
             for (const char* name : {"Merolinta#.001", "Merolinta.001"}) {
               fs::copy_file(s.transfer + name, s.Medium() + name);
             }
             fs::create_directory(s.Medium() + "Merolinta-sumy.001");
             return "";
           },
       .run = [](Scene& s) { return s.FromMedium(); },
       .code = 1,
       .said = "Dyskietka nr 1 jest uszkodzona (nieczytelny plik sum kontrolnych): "
               "@mMerolinta-sumy.001 (to jest folder)\n"},
  };
  // Each row gets a new Scene, since the cases spoil the folders they work on.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Scene scene;
    // Skips this row alone; GTEST_SKIP would leave the whole test and drop the rows after it.
    if (const std::string cannot = row.make(scene); !cannot.empty()) {
      std::cout << "[ skipped  ] " << row.label << ": " << cannot << "\n";
      continue;
    }
    const test::Ran ran = row.run(scene);
    std::string said = row.said;
    // The folders exist only once the scene is made, so the table holds marks and they are filled
    // in here.
    for (const auto& [mark, folder] : {std::pair<std::string, std::string>{"@p", scene.program},
                                       {"@t", scene.transfer},
                                       {"@m", scene.drives.Root('A')}}) {
      // Searches from the start after each replacement, so a folder's path must not contain the
      // mark it replaces. "@pBalto.db" becomes the program folder's path followed by Balto.db.
      for (std::size_t at; (at = said.find(mark)) != std::string::npos;) {
        said.replace(at, mark.size(), folder);
      }
    }
    EXPECT_EQ(ran.code, row.code) << ran.err;
    // What was refused comes first; the line that says how the run ended follows it.
    EXPECT_EQ(ran.err.substr(0, said.size()), said) << ran.err;
    // Rows that set no check hold an empty function, which must not be called.
    if (row.left) {
      EXPECT_EQ(row.left(scene), "");
    }
  }
}

}  // namespace
}  // namespace mero
