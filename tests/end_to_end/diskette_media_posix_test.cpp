#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "backup/core/backup.h"
#include "common/format/backup_set.h"
#include "restore/core/read_from_diskettes.h"
#include "restore/core/unpack.h"
#include "scripts/sample_set.h"
#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/private_mounts.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FakeDrives;
using test::FakeUi;
using test::FaultyFileSystem;
using test::ScopedDriveMapping;
using test::Snapshot;
using test::TempDir;

using Files = std::map<std::string, std::string>;

// Marks the end of a prompt on stderr. Converse counts its occurrences to know when an answer is
// due, so it must match the programs' text exactly, including the leading newline and the trailing
// space.
const std::string kPressEnter = "\nNaciśnij Enter, aby kontynuować. ";
const std::string kGaveUp =
    "\nPrzerwano: nie potwierdzono włożenia dyskietki (koniec danych wejściowych).\n";

// The real drives, reporting `extra` bytes more free space than a medium has, as a file
// system that counts its room loosely.
class GenerousDrives : public DriveServices {
 public:
  // Keeps only a reference, so the real services must outlive this object.
  explicit GenerousDrives(DriveServices& real) : real_(real) {}
  DriveType GetDriveType(char letter) override { return real_.GetDriveType(letter); }
  std::int64_t FreeSpace(char letter) override {
    const std::int64_t free = real_.FreeSpace(letter);
    // Zero and negative results pass through unchanged, so a drive with no room, or one that
    // reports an error this way, does not appear to have space.
    return free > 0 ? free + extra : free;
  }
  int ChangeToRoot(char letter) override { return real_.ChangeToRoot(letter); }
  std::string Root(char letter) override { return real_.Root(letter); }

  // Public because the test changes it at each swap, so that one chosen medium overstates its room
  // and the others report truthfully.
  std::int64_t extra = 0;

 private:
  DriveServices& real_;
};

// tmpfs media of `size` each and one drive folder; a medium is put into the drive by
// moving a bind mount, which fails while anything holds the medium in the drive.
class TmpfsMedia {
 public:
  // The folders are named media/1, media/2 and so on, so medium n sits at index n - 1.
  TmpfsMedia(const TempDir& temp, int count) : drive_(temp.Sub("drive")) {
    for (int n = 1; n <= count; ++n) media_.push_back(temp.Sub("media/" + std::to_string(n)));
  }
  // "" when all media are mounted.
  std::string Mount(const std::string& size) {
    for (const auto& medium : media_) {
      // Has to run before the first Insert: a bind of the bare folder would work too, but would
      // have no size limit. Stops at the first failure.
      if (test::MountTmpfs(medium, "size=" + size) != 0) return "cannot mount tmpfs";
    }
    return "";
  }
  // Takes out the medium in the drive, if any, and puts in medium `n` (from 1; 0 for
  // none). "" when done, else why not.
  std::string Insert(int n, bool read_only = false) {
    // umount fails with EBUSY while a file on the drive is still open, which is how a descriptor
    // left open by the tested code shows up. The number is kept on failure, so the medium still
    // counts as inserted.
    if (in_drive_ != 0 && ::umount(drive_.c_str()) != 0) {
      return "medium " + std::to_string(in_drive_) + " cannot be taken out: errno " +
             std::to_string(errno);
    }
    // Cleared before the bind, so a failed bind leaves the drive recorded as empty and the next
    // call does not try to unmount nothing.
    in_drive_ = 0;
    if (n == 0) return "";
    // at() throws for a number past the last medium, so a run that asks for more media than exist
    // does not go on with a wrong one.
    const std::string& medium = media_.at(static_cast<std::size_t>(n - 1));
    if (::mount(medium.c_str(), drive_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return "bind failed";
    }
    // Set before the read-only step: the bind already exists by then, and a later call must
    // unmount it even if the remount fails.
    in_drive_ = n;
    // Linux ignores MS_RDONLY when a bind mount is first made, so it takes a second mount call
    // with MS_REMOUNT to make it read-only. Only the view in the drive is affected; the medium's
    // own folder stays writable.
    if (read_only &&
        ::mount(nullptr, drive_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      return "read-only remount failed";
    }
    return "";
  }
  // Tests append file names directly to this path, so it has to end in a slash.
  const std::string& drive() const { return drive_; }
  int in_drive() const { return in_drive_; }
  // Where the files of medium `n` are while it is out of the drive.
  const std::string& PathOf(int n) const { return media_.at(static_cast<std::size_t>(n - 1)); }
  // Reads through the medium's own mount rather than the drive, so it works whether or not the
  // medium is inserted; both paths lead to the same tmpfs.
  Files FilesOf(int n) const { return Snapshot(media_.at(static_cast<std::size_t>(n - 1))); }

 private:
  std::string drive_;
  std::vector<std::string> media_;
  // Number of the medium in the drive, from 1, or 0 when it is empty. Callbacks add 1 to it to
  // find the next medium.
  int in_drive_ = 0;
};

// A program folder with the sample set and an empty one to restore into.
struct RoundTrip {
  // The body runs after the member initialisers, so the program folder path exists by now. The
  // snapshot is taken before any backup runs and serves as the reference for later comparisons.
  explicit RoundTrip(std::uint64_t bytes) {
    WriteSampleProgramDir(program, bytes);
    original = Snapshot(program);
  }
  TempDir temp;
  // Must stay declared after temp, because members are initialised in declaration order and this
  // one calls temp.Sub.
  std::string program = temp.Sub("program");
  std::string restored = temp.Sub("restored");
  Files original;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// A medium that takes fewer bytes than it reported free: the set still restores whole.
TEST(DisketteMedia, SetFromAMediumThatFillsEarlyRestoresWhole) {
  RoundTrip trip(400 * 1024);
  FakeDrives drives(trip.temp.Sub("drives"));
  for (int n = 0; n < 6; ++n) drives.AddMedium(100 * 1024);
  FaultyFileSystem fs;
  // The medium reports room for about 100 KiB, yet the second volume is cut off after 30000 bytes,
  // so the space check passes and the write itself runs out.
  fs.NoSpaceAfter(30000, "Merolinta.002");
  FakeUi backup_ui;
  backup_ui.on_prompt = drives.InsertInTurn({1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(PackBackupSet(trip.program, BackupSet(), backup_ui, fs));
  ASSERT_TRUE(WriteToDiskettes(trip.program, 'A', backup_ui, drives, fs))
      << Joined(backup_ui.Boxes());
  // The short volume stays on its medium and counts as part of the set; the remaining data must go
  // on to later media.
  EXPECT_EQ(drives.Files(2).at("Merolinta.002").size(), 30000u);
  // The backup must leave no working files behind in the program folder.
  EXPECT_EQ(Snapshot(trip.program), trip.original);

  FakeUi restore_ui;
  restore_ui.on_prompt = drives.InsertInTurn({1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(ReadFromDiskettes('A', trip.restored, restore_ui, drives, fs));
  ASSERT_TRUE(UnpackArchive(trip.restored, restore_ui, fs));
  EXPECT_EQ(Snapshot(trip.restored), trip.original);
}

// Real media: a backup spread over small tmpfs media, one of them fuller than it says,
// swapped at each prompt, then a restore from the same media mounted read-only.
TEST(DisketteMedia, RealMediaCarryASetAcrossSwaps) {
  RoundTrip trip(1024 * 1024);
  TmpfsMedia media(trip.temp, 5);
  // The lambda returns an empty string for success or a message for the first failure, which
  // becomes the text of the assertion after the call.
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (auto error = media.Mount("384k"); !error.empty()) return error;
    const auto real = SystemDriveServices({media.drive(), ""});
    GenerousDrives drives(*real);
    FileSystem& files = FileSystem::Default();
    std::string swap_error;
    FakeUi backup_ui;
    backup_ui.on_prompt = [&](const std::string&) {
      // Starting from an empty drive, this gives medium 1 at the first prompt, 2 at the second and
      // so on. A failed swap answers the prompt with a refusal, which ends the backup.
      swap_error = media.Insert(media.in_drive() + 1);
      // Only medium 2 claims 64 KiB too much, so the write there meets a real out-of-space error
      // from tmpfs. The value is set after the swap because it depends on the medium now inserted.
      drives.extra = media.in_drive() == 2 ? 64 * 1024 : 0;
      return swap_error.empty();
    };
    if (!PackBackupSet(trip.program, BackupSet(), backup_ui, files)) return "packing failed";
    if (!WriteToDiskettes(trip.program, 'A', backup_ui, drives, files)) {
      return "backup failed: " + swap_error + "\n" + Joined(backup_ui.Boxes());
    }
    const int used = media.in_drive();
    // With at least three media, medium 2 is not the last one, so its volume has to fill the space
    // and the size check below means something.
    if (used < 3) return "the set took only " + std::to_string(used) + " media";
    // Medium 2 took all it had but the page its sums file takes, and refused the rest of
    // what it was offered.
    if (media.FilesOf(2).at("Merolinta.002").size() != 380 * 1024) {
      return "medium 2 holds " + std::to_string(media.FilesOf(2).at("Merolinta.002").size());
    }
    if (Snapshot(trip.program) != trip.original) return "the staging pair was left";

    FakeUi restore_ui;
    // Empties the drive so that the count starts from 0 again and the first restore prompt brings
    // medium 1.
    if (auto error = media.Insert(0); !error.empty()) return error;
    restore_ui.on_prompt = [&](const std::string&) {
      // Inserted read-only, so a restore that tried to write to a medium would fail here.
      swap_error = media.Insert(media.in_drive() + 1, true);
      return swap_error.empty();
    };
    if (!ReadFromDiskettes('A', trip.restored, restore_ui, drives, files)) {
      return "reading failed: " + swap_error + "\n" + Joined(restore_ui.Boxes());
    }
    // Each prompt moves on by one medium, so the final number equals the number of prompts. A
    // repeated or surplus request would end above it, and a restore that stopped early below it.
    if (media.in_drive() != used) return "the restore asked for other media";
    if (!UnpackArchive(trip.restored, restore_ui, files)) return "unpacking failed";
    if (Snapshot(trip.restored) != trip.original) return "the restored files differ";
    // Taking out the last medium is a check too: it fails if the restore still holds a file open
    // on it.
    return media.Insert(0);
  });
  if (!outcome) GTEST_SKIP() << "mounting tmpfs media needs root";
  EXPECT_EQ(*outcome, "");
}

struct Dialog {
  // Stays -1 when the pipes cannot be made, and is also -1 when the program was ended by a signal.
  int code = -1;
  std::string err;
};

// Runs a program whose prompts for a medium are answered here: at prompt n (from 1)
// `answer` swaps media and returns true for Enter, or false to end the input; at prompt
// `terminate_at` the program gets SIGTERM instead. What the
// program writes to standard output (a check's report) joins the dialog in its order.
Dialog Converse(const std::string& exe, const std::vector<std::string>& args,
                const std::function<bool(int)>& answer, int terminate_at = 0) {
  int in[2];
  int err[2];
  if (::pipe(in) != 0 || ::pipe(err) != 0) return {};
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], 0);
    ::dup2(err[1], 1);
    ::dup2(err[1], 2);
    ::close(in[1]);
    ::close(err[0]);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(err[1]);
  // A program that ended early must not end this process through its closed input.
  const auto old_pipe_handler = std::signal(SIGPIPE, SIG_IGN);
  Dialog dialog;
  int prompts = 0;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(err[0], buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    dialog.err.append(buffer, static_cast<std::size_t>(got));
    std::size_t seen = 0;
    for (std::size_t at = 0; (at = dialog.err.find(kPressEnter, at)) != std::string::npos;
         at += kPressEnter.size()) {
      ++seen;
    }
    while (prompts < static_cast<int>(seen) && in[1] >= 0) {
      if (++prompts == terminate_at) {
        ::kill(child, SIGTERM);
      } else if (answer(prompts)) {
        (void)::write(in[1], "\n", 1);
      } else {
        ::close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) ::close(in[1]);
  ::close(err[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::signal(SIGPIPE, old_pipe_handler);
  dialog.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return dialog;
}

std::string Prompted(const std::string& text) {
  return text + kPressEnter;
}

// The prompt for medium n of a backup, with the number the user labels it by.
std::string BackupPrompt(int n) {
  return "Dyskietka nr " + std::to_string(n) + " (oznacz ją tym numerem)\n" +
         Prompted(std::string("Włóż dyskietkę do stacji dysków A") + (n == 1 ? ":" : ""));
}

TEST(DisketteMedia, CommandLineGivesUpWhenTheInputEnds) {
  struct Row {
    const char* label;
    std::string exe;
    std::vector<std::string> args;
    std::string err;
  };
  RoundTrip trip(64 * 1024);
  const Row rows[] = {
      {"backup",
       ZABEZPIECZ_EXE,
       {"--program-dir", trip.program, "--drive", "a"},
       BackupPrompt(1) + kGaveUp +
           "Archiwizacja przerwana. Folder programu pozostał bez zmian; dyskietki zapisane w "
           "tym przebiegu nie tworzą pełnej kopii.\n"},
      {"restore",
       ODTWORZ_EXE,
       {"--program-dir", trip.restored, "--drive", "A", "--yes"},
       Prompted("Włóż dyskietkę nr 1 do stacji dyskietek.") + kGaveUp +
           "Odtwarzanie przerwane. Dane w folderze programu nie zostały zmienione.\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const Dialog dialog = Converse(row.exe, row.args, [](int) { return false; });
    EXPECT_EQ(dialog.code, 1);
    EXPECT_EQ(dialog.err, row.err);
  }
  EXPECT_EQ(Snapshot(trip.restored), Files{});
}

TEST(DisketteMedia, CommandLineSwapsMediaAtEachPrompt) {
  RoundTrip trip(300 * 1024);
  TmpfsMedia media(trip.temp, 5);
  const ScopedDriveMapping mapping(trip.temp.Sub("config"), {{'A', media.drive()}});
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (auto error = media.Mount("128k"); !error.empty()) return error;
    std::string swap_error;
    const Dialog backup =
        Converse(ZABEZPIECZ_EXE, {"--program-dir", trip.program, "--drive", "A"}, [&](int n) {
          swap_error = media.Insert(n);
          return swap_error.empty();
        });
    const int used = media.in_drive();
    std::string expected;
    for (int n = 1; n <= used; ++n) expected += BackupPrompt(n);
    expected += "Archiwizacja danych zakończyła się pomyślnie\n";
    expected += "Kopia zapisana na " + std::to_string(used) + " dyskietkach w stacji A: 63 pliki, ";
    if (backup.code != 0 || backup.err.rfind(expected, 0) != 0) {
      return "backup ended with " + std::to_string(backup.code) + ": " + swap_error + "\n" +
             backup.err;
    }
    if (used < 3) return "the set took only " + std::to_string(used) + " media";

    if (auto error = media.Insert(0); !error.empty()) return error;
    const Dialog restore = Converse(
        ODTWORZ_EXE, {"--program-dir", trip.restored, "--drive", "a", "--yes"}, [&](int n) {
          swap_error = media.Insert(n, true);
          return swap_error.empty();
        });
    expected.clear();
    for (int n = 1; n <= used; ++n) {
      expected += Prompted("Włóż dyskietkę nr " + std::to_string(n) + " do stacji dyskietek.");
    }
    expected += "Odtworzenie danych zakończyło się pomyślnie.\n";
    expected +=
        "Odtworzono dane w folderze " + trip.restored + " z dyskietek w stacji A: 63 pliki, ";
    if (restore.code != 0 || restore.err.rfind(expected, 0) != 0) {
      return "restore ended with " + std::to_string(restore.code) + ": " + swap_error + "\n" +
             restore.err;
    }
    if (Snapshot(trip.restored) != trip.original) return "the restored files differ";
    return media.Insert(0);
  });
  if (!outcome) GTEST_SKIP() << "mounting tmpfs media needs root";
  EXPECT_EQ(*outcome, "");
}

// Media used again: those the last backup filled are written over, keeping what else
// they hold, and a medium that really has no room says how much is needed and asks
// again, until a SIGTERM ends the wait.
TEST(DisketteMedia, CommandLineWritesOverTheLastSetAndStopsAtAFullMedium) {
  struct Row {
    const char* label;
    // What medium 1 holds beside the last set (a file of that many bytes), and whether it
    // is then filled with another file instead.
    std::int64_t other = 0;
    bool fill = false;
    int terminate_at = 0;  // the prompt that gets SIGTERM
    int code;
    std::vector<std::string> said;  // in this order, among the rest
  };
  const Row rows[] = {
      {.label = "the media of the last backup, one holding another file, written over",
       .other = 5000,
       .code = 0,
       .said = {BackupPrompt(1) + BackupPrompt(2) + BackupPrompt(3) + BackupPrompt(4) +
                "Archiwizacja danych zakończyła się pomyślnie\n"
                "Kopia zapisana na 4 dyskietkach w stacji A: 63 pliki, "}},
      {.label = "a medium full of other files: told the room needed, then SIGTERM at the prompt",
       .fill = true,
       .terminate_at = 2,
       .code = 1,
       .said = {BackupPrompt(1) + "Brak miejsca na dyskietce. Potrzeba co najmniej ",
                " wolnego miejsca, a na tej dyskietce jest 0 B.\n" + BackupPrompt(1) +
                    "\nPrzerwano na żądanie (Ctrl+C).\nArchiwizacja przerwana."}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    RoundTrip trip(300 * 1024);
    TmpfsMedia media(trip.temp, 4);
    const ScopedDriveMapping mapping(trip.temp.Sub("config"), {{'A', media.drive()}});
    const auto outcome = test::InPrivateMounts([&]() -> std::string {
      if (auto error = media.Mount("128k"); !error.empty()) return error;
      std::string swap_error;
      const auto insert = [&](int n) {
        swap_error = media.Insert(n);
        return swap_error.empty();
      };
      const Files other = {{"notatki.txt", std::string(static_cast<std::size_t>(row.other), 'n')}};
      if (row.other > 0) test::WriteFile(media.PathOf(1) + "/notatki.txt", other.begin()->second);
      const std::vector<std::string> backup = {"--program-dir", trip.program, "--drive", "A"};
      if (const Dialog last = Converse(ZABEZPIECZ_EXE, backup, insert); last.code != 0) {
        return "the last backup failed: " + last.err;
      }
      const int used = media.in_drive();
      if (auto error = media.Insert(0); !error.empty()) return error;
      if (row.fill) {
        for (const auto& [name, bytes] : media.FilesOf(1)) {
          ::unlink((media.PathOf(1) + "/" + name).c_str());
        }
        // Bytes up to the last page: a write of them stops short where the medium is full.
        test::WriteFile(media.PathOf(1) + "/pelny.bin", std::string(128 * 1024, 'p'));
      }
      // The program folder changed since: the new set is not the one on the media.
      test::WriteFile(trip.program + "Ferno.db", std::string(40 * 1024, 'f'));
      const Files changed = Snapshot(trip.program);
      const Dialog again = Converse(ZABEZPIECZ_EXE, backup, insert, row.terminate_at);
      std::string said = again.err;
      for (const std::string& piece : row.said) {
        const auto at = said.find(piece);
        if (at == std::string::npos) return "missing \"" + piece + "\" in:\n" + again.err;
        said.erase(0, at + piece.size());
      }
      if (again.code != row.code) {
        return "the backup ended with " + std::to_string(again.code) + ":\n" + again.err;
      }
      if (again.err.find("Brak miejsca") != std::string::npos && !row.fill) {
        return "a medium was refused:\n" + again.err;
      }
      if (row.fill) return media.Insert(0);
      const int now_used = media.in_drive();
      if (now_used < used) return "the new set took fewer media than the last";
      if (auto error = media.Insert(0); !error.empty()) return error;
      if (media.FilesOf(1).at("notatki.txt") != other.begin()->second) {
        return "the other file on medium 1 was touched";
      }
      const Dialog restore = Converse(
          ODTWORZ_EXE, {"--program-dir", trip.restored, "--drive", "A", "--yes"}, [&](int n) {
            swap_error = media.Insert(n, true);
            return swap_error.empty();
          });
      if (restore.code != 0) return "the restore failed:\n" + restore.err;
      if (Snapshot(trip.restored) != changed) return "the restored files are not the new set";
      return media.Insert(0);
    });
    if (!outcome) GTEST_SKIP() << "mounting tmpfs media needs root";
    EXPECT_EQ(*outcome, "");
  }
}

// Two sets kept on media used in turn, mixed up at the prompts: a medium of the other
// set and a decayed medium are each refused at once, named, and asked for again, and
// the right one is taken at the next prompt, by a restore and by a check alike.
TEST(DisketteMedia, TwoSetsMixedAtThePromptsAreToldApart) {
  RoundTrip trip(300 * 1024);
  const std::string other_program = trip.temp.Sub("other");
  WriteSampleProgramDir(other_program, 200 * 1024);
  TmpfsMedia media(trip.temp, 9);
  const ScopedDriveMapping mapping(trip.temp.Sub("config"), {{'A', media.drive()}});
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (auto error = media.Mount("128k"); !error.empty()) return error;
    const auto real = SystemDriveServices({media.drive(), ""});
    DriveServices& drives = *real;
    FileSystem& files = FileSystem::Default();
    std::string swap_error;
    const auto backup = [&](const std::string& program) -> std::string {
      FakeUi ui;
      ui.on_prompt = [&](const std::string&) {
        swap_error = media.Insert(media.in_drive() + 1);
        return swap_error.empty();
      };
      if (!PackBackupSet(program, BackupSet(), ui, files) ||
          !WriteToDiskettes(program, 'A', ui, drives, files)) {
        return "backup failed: " + swap_error + "\n" + Joined(ui.Boxes());
      }
      return "";
    };
    if (auto error = backup(trip.program); !error.empty()) return error;
    const int used = media.in_drive();  // media 1 to `used` hold the first set
    if (auto error = backup(other_program); !error.empty()) return error;
    const int other_used = media.in_drive() - used;
    if (used < 3 || other_used < 2) return "the sets took too few media";
    if (auto error = media.Insert(0); !error.empty()) return error;
    // A spare copy of medium 3, then medium 3 itself decays.
    const int spare = 9;
    for (const auto& [name, bytes] : media.FilesOf(3)) {
      test::WriteFile(media.PathOf(spare) + "/" + name, bytes);
    }
    std::string volume = test::ReadFile(media.PathOf(3) + "/Merolinta.003");
    volume[volume.size() / 2] ^= 0x10;
    test::WriteFile(media.PathOf(3) + "/Merolinta.003", volume);

    // Media in the order offered: the other set's medium 2 instead of 2, the decayed 3
    // before the spare.
    std::vector<int> offered;
    std::vector<std::string> expected;
    const std::string root = drives.Root('A');
    const auto prompt = [](int n) {
      return "Włóż dyskietkę nr " + std::to_string(n) + " do stacji dyskietek.";
    };
    for (int n = 1; n <= used; ++n) {
      expected.push_back(prompt(n));
      if (n == 2) {
        offered.push_back(used + 2);
        expected.push_back("Dyskietka w stacji A nie jest dyskietką nr 2 tej kopii.");
        expected.push_back(prompt(2));
      }
      if (n == 3) {
        offered.push_back(3);
        expected.push_back("Dyskietka nr 3 jest uszkodzona (suma kontrolna się nie zgadza): " +
                           root + "Merolinta.003");
        expected.push_back(prompt(3));
      }
      offered.push_back(n == 3 ? spare : n);
    }

    FakeUi restore_ui;
    std::size_t next = 0;
    const auto insert_offered = [&]() {
      if (next == offered.size()) return false;
      swap_error = media.Insert(offered[next++], true);
      return swap_error.empty();
    };
    restore_ui.on_prompt = [&](const std::string&) { return insert_offered(); };
    if (!ReadFromDiskettes('A', trip.restored, restore_ui, drives, files)) {
      return "reading failed: " + swap_error + "\n" + Joined(restore_ui.Boxes());
    }
    std::vector<std::string> shown;
    for (const auto& box : restore_ui.Boxes()) shown.push_back(box.substr(box.find(": ") + 2));
    if (shown != expected) return "the restore said:\n" + Joined(shown);
    if (!UnpackArchive(trip.restored, restore_ui, files)) return "unpacking failed";
    if (Snapshot(trip.restored) != trip.original) return "the restored files differ";
    if (auto error = media.Insert(0); !error.empty()) return error;

    // The check from the command line, over the same mix, against the first program
    // folder.
    next = 0;
    const Dialog check =
        Converse(ODTWORZ_EXE, {"--program-dir", trip.program, "--drive", "A", "--check"},
                 [&](int) { return insert_offered(); });
    std::string said;
    for (const auto& line : expected) {
      said += line.rfind("Włóż", 0) == 0 ? Prompted(line) : line + "\n";
    }
    said +=
        "Kopia jest cała: sumy kontrolne wszystkich plików się zgadzają.\n"
        "Pliki folderu programu są takie same jak w kopii.\n"
        "Wynik sprawdzenia: kopia jest cała, a pliki folderu programu są takie same jak w "
        "niej.\n";
    if (check.code != 0 || check.err != said) {
      return "the check ended with " + std::to_string(check.code) + ":\n" + check.err;
    }
    if (Snapshot(trip.program) != trip.original) return "the check changed the program folder";
    return media.Insert(0);
  });
  if (!outcome) GTEST_SKIP() << "mounting tmpfs media needs root";
  EXPECT_EQ(*outcome, "");
}

const char* const kStrace = "/usr/bin/strace";

// The calls of a traced run, one per line, as strace logs them.
std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::string text = test::ReadFile(log);
  // A last line without a newline is still returned, and a final newline adds no empty entry.
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// A backup onto a medium that holds another set, killed at each call that touches the
// medium: the restore then brings back the earlier set or the new one whole, or refuses
// the medium as one whose backup did not end; never a success with data of neither.
TEST(DisketteMedia, ABackupKilledOnTheFirstMediumNeverRestoresAMixture) {
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is missing";
  RoundTrip trip(48 * 1024);
  const std::string other_program = trip.temp.Sub("other");
  WriteSampleProgramDir(other_program, 64 * 1024);
  const Files other = Snapshot(other_program);
  TmpfsMedia media(trip.temp, 1);
  const ScopedDriveMapping mapping(trip.temp.Sub("config"), {{'A', media.drive()}});
  const std::string log = trip.temp.path() + "trace";
  const std::string incomplete =
      "Na dyskietce nr 1 jest niepełna kopia (archiwizacja została "
      "przerwana): ";
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    if (auto error = media.Mount("1440k"); !error.empty()) return error;
    if (auto error = media.Insert(1); !error.empty()) return error;
    const auto enter = [](int) { return true; };
    if (Converse(ZABEZPIECZ_EXE, {"--program-dir", other_program, "--drive", "A"}, enter).code !=
        0) {
      return "the earlier set could not be written";
    }
    const Files earlier_medium = media.FilesOf(1);
    const auto put_back_earlier = [&]() {
      for (const auto& [name, bytes] : media.FilesOf(1)) ::unlink((media.drive() + name).c_str());
      for (const auto& [name, bytes] : earlier_medium) test::WriteFile(media.drive() + name, bytes);
    };
    const std::vector<std::string> backup = {ZABEZPIECZ_EXE, "--program-dir", trip.program,
                                             "--drive", "A"};
    std::vector<std::string> traced = {kStrace, "-f", "-qq", "-y",
                                       "-o",    log,  "-e",  "trace=openat,unlink,fsync,write"};
    traced.insert(traced.end(), test::kStraceWithoutLeakCheck.begin(),
                  test::kStraceWithoutLeakCheck.end());
    traced.insert(traced.end(), backup.begin(), backup.end());
    // Alone among the processes, each run makes the same calls.
    const auto alone = [](std::vector<std::string> command) {
      command.insert(command.begin(), kStrace);
      return test::AmongItsOwnProcesses(command);
    };
    const std::vector<std::string> traced_alone =
        alone(std::vector<std::string>(traced.begin() + 1, traced.end()));
    if (Converse(traced_alone[0],
                 std::vector<std::string>(traced_alone.begin() + 1, traced_alone.end()), enter)
            .code != 0) {
      return "the traced backup failed";
    }
    // Every call on the medium (strace's -y names the file of each descriptor), by its
    // number among the calls of its kind.
    struct Point {
      std::string call;
      int nth;
      std::string line;
    };
    std::vector<Point> points;
    std::map<std::string, int> seen;
    for (const auto& line : LogLines(log)) {
      const auto start = line.find_first_not_of("0123456789 ");
      const auto open = line.find('(', start);
      if (start == std::string::npos || open == std::string::npos) continue;
      const std::string call = line.substr(start, open - start);
      const int nth = ++seen[call];
      if (line.find(media.drive()) != std::string::npos) {
        points.push_back({call, nth, line});
      }
    }
    bool killed_at_sums = false;
    std::string wrong;
    std::map<std::string, int> outcomes;
    for (const Point& point : points) {
      put_back_earlier();
      std::vector<std::string> killing = {
          "-f", "-qq",
          "-o", "/dev/null",
          "-e", "trace=" + point.call,
          "-e", "inject=" + point.call + ":signal=SIGKILL:when=" + std::to_string(point.nth)};
      killing.insert(killing.end(), test::kStraceWithoutLeakCheck.begin(),
                     test::kStraceWithoutLeakCheck.end());
      killing.insert(killing.end(), backup.begin(), backup.end());
      const std::vector<std::string> killing_alone = alone(killing);
      const Dialog killed =
          Converse(killing_alone[0],
                   std::vector<std::string>(killing_alone.begin() + 1, killing_alone.end()), enter);
      if (killed.code == 0) continue;  // a call after the set was whole
      if (point.line.find("Merolinta-sumy.001") != std::string::npos &&
          point.line.find("O_CREAT") != std::string::npos) {
        killed_at_sums = true;
      }
      if (auto error = media.Insert(1); !error.empty()) return error;
      const std::string restored = trip.temp.Sub("restored-" + std::to_string(outcomes.size()) +
                                                 "-" + point.call + std::to_string(point.nth));
      const Dialog restore =
          Converse(ODTWORZ_EXE, {"--program-dir", restored, "--drive", "A", "--yes"},
                   [](int n) { return n == 1; });
      std::string which;
      if (restore.code == 0) {
        const Files got = Snapshot(restored);
        which = got == trip.original ? "new set" : got == other ? "earlier set" : "a mixture";
      } else {
        which = restore.err.find(incomplete) != std::string::npos ? "refused as incomplete"
                                                                  : "refused: " + restore.err;
      }
      ++outcomes[which];
      if (which == "a mixture" || which.rfind("refused: ", 0) == 0) {
        wrong += "killed at " + point.line + ": " + which + "\n" + restore.err;
      }
    }
    for (const auto& [which, count] : outcomes) {
      std::cout << "[ kills    ] " << count << " x " << which << std::endl;
    }
    if (!wrong.empty()) return wrong;
    if (!killed_at_sums) return "no kill at the create of the sums file";
    if (outcomes["refused as incomplete"] == 0) return "no kill left an unfinished medium";
    return "";
  });
  if (!outcome) GTEST_SKIP() << "mounting tmpfs media needs root";
  EXPECT_EQ(*outcome, "");
}

}  // namespace
}  // namespace mero
