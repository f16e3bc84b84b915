/*
 * Plays one story through the backup and restore programs, with a single scene holding the folder,
 * the notices shown and the HTTP calls made. The steps depend on their order: each run works on
 * what the earlier ones left in the folder, so moving or dropping one changes what the later
 * expectations mean. The first argument of Run picks the program, false for the backup and true
 * for the restore.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/format/archive_format.h"
#include "common/format/generations.h"
#include "common/run/damage_mark.h"
#include "common/run/generation_folders.h"
#include "tests/end_to_end/unattended_scene.h"

namespace mero {
namespace {

using unattended::Ran;
using unattended::UnattendedScene;

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One byte flipped in the latest set's volume, which only reading every byte finds: the
// weekly check notifies once and marks the set, --list shows the mark and --list --check
// fails; the restore refuses the set and names the whole older one; the next backup says
// the set it moves aside was damaged, and the mark goes with it.
TEST(DamagedSet, TheWeeklyCheckFindsAFlippedByteAndEveryRunAfterSaysSo) {
  UnattendedScene u;
  const std::vector<std::string> backup = {"--program-dir", u.s.program, "--folder", u.s.dest};
  ASSERT_EQ(u.Run(false, backup).code, 0);
  // The second backup moves the first set aside, which gives the one older, undamaged set that the
  // restore later points to.
  ASSERT_EQ(u.Run(false, backup).code, 0);
  const std::vector<std::string> older = GenerationNames(u.s.dest, u.s.fs);
  ASSERT_EQ(older.size(), 1u);
  std::string volume = test::ReadFile(u.s.dest + kFirstVolumeName);
  // Flipping one bit keeps the file's length, so a check of names and sizes alone has nothing to
  // notice.
  volume[volume.size() / 2] ^= 0x01;
  test::WriteFile(u.s.dest + kFirstVolumeName, volume);

  const std::vector<std::string> list = {"--program-dir", u.s.program, "--folder", u.s.dest,
                                         "--list"};
  // A plain listing must still succeed without a mark here, which shows that the later mark comes
  // from the check.
  const Ran quick = u.Run(true, list);
  EXPECT_EQ(quick.code, 0) << quick.err;
  EXPECT_FALSE(Holds(quick.out, "USZKODZONA")) << quick.out;

  std::vector<std::string> weekly = list;
  weekly.insert(weekly.end(), {"--check", "--scheduled"});
  const Ran checked = u.Run(true, weekly);
  EXPECT_EQ(checked.code, 1);
  EXPECT_TRUE(Holds(checked.out, "najnowsza - ")) << checked.out;
  EXPECT_TRUE(Holds(checked.out, "USZKODZONA: inna zawartość pliku Merolinta.001")) << checked.out;
  ASSERT_EQ(u.notifier.shown.size(), 1u);
  const Notice& notice = u.notifier.shown[0];
  EXPECT_EQ(notice.program, "Odtworz");
  EXPECT_EQ(notice.summary, "Zaplanowane sprawdzenie kopii danych wykryło problem");
  EXPECT_EQ(notice.body, "Folder kopii: " + u.s.dest + "\nUszkodzone kopie w folderze " + u.s.dest +
                             ": najnowsza (inna zawartość pliku Merolinta.001)\nZrób nową kopię "
                             "(Archiwizacja danych) i nie odtwarzaj danych z kopii uszkodzonej; "
                             "szczegóły: Odtworz --folder … --list --check.");
  const auto mark = ReadDamageMark(u.s.fs, u.s.dest);
  ASSERT_TRUE(mark.has_value());
  EXPECT_EQ(mark->problem, "inna zawartość pliku Merolinta.001");
  // The mark belongs to one set: the latest lies directly in the folder, the older one in its own
  // subfolder, which must stay unmarked.
  EXPECT_FALSE(ReadDamageMark(u.s.fs, SetFolder(u.s.dest, older[0])));
  EXPECT_TRUE(u.http.called.empty());

  const Ran marked = u.Run(true, list);
  EXPECT_EQ(marked.code, 0);
  EXPECT_TRUE(Holds(marked.out, "OZNACZONA JAKO USZKODZONA przy sprawdzeniu ")) << marked.out;
  std::vector<std::string> by_hand = list;
  by_hand.push_back("--check");
  EXPECT_EQ(u.Run(true, by_hand).code, 1);
  // The notices add up over the runs, so a count still at 1 means the check without --scheduled
  // failed by exit code alone.
  EXPECT_EQ(u.notifier.shown.size(), 1u);

  const Ran restored = u.Run(true, {"--program-dir", u.s.program, "--folder", u.s.dest, "--yes"});
  EXPECT_EQ(restored.code, 1);
  std::string folder = u.s.dest;
  // The folder is kept with a trailing separator, since file names are appended to it directly,
  // but the suggested command prints it without one.
  folder.pop_back();
  EXPECT_TRUE(Holds(restored.err,
                    "Całe kopie w folderze " + u.s.dest + ", od najnowszej: " + older[0] + " ("))
      << restored.err;
  EXPECT_TRUE(Holds(restored.err,
                    "Odtwórz jedną z nich: Odtworz --folder " + folder + " --set " + older[0]));
  EXPECT_TRUE(Holds(restored.err, "albo wybierz ją z listy kopii w oknie Odtwarzanie danych."));

  const Ran next = u.Run(false, backup);
  EXPECT_EQ(next.code, 0) << next.err;
  EXPECT_TRUE(Holds(next.err,
                    "Uwaga: poprzednia najnowsza kopia w tym folderze była uszkodzona "
                    "(inna zawartość pliku Merolinta.001)."))
      << next.err;
  const std::vector<std::string> now_older = GenerationNames(u.s.dest, u.s.fs);
  ASSERT_EQ(now_older.size(), 2u);
  EXPECT_FALSE(ReadDamageMark(u.s.fs, u.s.dest));
  // Names come newest first, so index 0 is the damaged set just moved aside and index 1 the first
  // backup.
  const auto moved = ReadDamageMark(u.s.fs, SetFolder(u.s.dest, now_older[0]));
  ASSERT_TRUE(moved.has_value());
  // Comparing whole marks, not just the problem text, shows that the move carried the mark over
  // unchanged.
  EXPECT_EQ(*moved, *mark);
  const Ran after = u.Run(true, list);
  EXPECT_TRUE(Holds(after.out, now_older[0] + " - ")) << after.out;
  EXPECT_TRUE(Holds(after.out, "OZNACZONA JAKO USZKODZONA")) << after.out;
}

}  // namespace
}  // namespace mero
