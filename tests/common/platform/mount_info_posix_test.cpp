/*
 * Tests two steps that lead from the system's list of mounts to the folder that stands for a drive
 * letter. ParseMountInfo turns the text into MountEntry values, and ChooseMountFolder picks a
 * folder from such entries and a DriveMapping. The choosing is tested on entries built by hand, so
 * neither the parser nor the mounts of the machine can change its results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/mount_info.h"

namespace mero {
namespace {

// The defaults give a removable medium mounted whole. A root other than "/" makes the entry a bind
// of a subfolder.
MountEntry Medium(const std::string& folder, DeviceKind kind = DeviceKind::kRemovable,
                  const std::string& root = "/") {
  MountEntry mount;
  mount.folder = folder;
  mount.root = root;
  mount.kind = kind;
  return mount;
}

TEST(ChooseMountFolder, MappedLettersFirstThenTheRemovableMediaInTurn) {
  // "/" is entered as removable too, yet the rows expect A to get STICK1: the system's root folder
  // must be passed over whatever its kind says.
  const std::vector<MountEntry> two_sticks = {Medium("/"), Medium("/media/jan/STICK1"),
                                              Medium("/media/jan/STICK2")};
  const struct {
    const char* name;
    // A mapped folder is matched with the mounts apart from its final slash: with B mapped to
    // "/media/jan/STICK1/", the mount "/media/jan/STICK1" is taken and A gets STICK2.
    DriveMapping mapping;
    std::vector<MountEntry> mounts;
    // Empty means that the letter has no folder; otherwise the result ends in one slash, whether
    // the mapping was written "/mnt/a" or "/mnt/b/".
    const char* a;
    const char* b;
  } rows[] = {
      {"nothing mapped, nothing mounted", {}, {}, "", ""},
      {"both mapped: the mounts do not count",
       {"/mnt/a", "/mnt/b/"},
       two_sticks,
       "/mnt/a/",
       "/mnt/b/"},
      {"nothing mapped: the first medium is A, the second B",
       {},
       two_sticks,
       "/media/jan/STICK1/",
       "/media/jan/STICK2/"},
      {"one medium only: B has none", {}, {Medium("/media/jan/STICK1")}, "/media/jan/STICK1/", ""},
      {"A mapped: B takes the first medium",
       {"/mnt/a", ""},
       two_sticks,
       "/mnt/a/",
       "/media/jan/STICK1/"},
      {"B mapped: A takes the first medium",
       {"", "/mnt/b"},
       two_sticks,
       "/media/jan/STICK1/",
       "/mnt/b/"},
      {"a medium mapped to the other letter is not taken twice",
       {"", "/media/jan/STICK1/"},
       two_sticks,
       "/media/jan/STICK2/",
       "/media/jan/STICK1/"},
      {"optical discs and fixed disks are passed over",
       {},
       {Medium("/media/cdrom", DeviceKind::kOptical), Medium("/home", DeviceKind::kFixed),
        Medium("/media/jan/STICK1"), Medium("/media/dvd", DeviceKind::kOptical),
        Medium("/media/jan/STICK2")},
       "/media/jan/STICK1/",
       "/media/jan/STICK2/"},
      {"a bind of a subfolder is no medium of its own",
       {},
       {Medium("/srv/bound", DeviceKind::kRemovable, "/kopie"), Medium("/media/jan/STICK1")},
       "/media/jan/STICK1/",
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ChooseMountFolder('A', row.mapping, row.mounts), row.a);
    EXPECT_EQ(ChooseMountFolder('B', row.mapping, row.mounts), row.b);
    EXPECT_EQ(ChooseMountFolder('C', row.mapping, row.mounts), "");
  }
}

TEST(MountInfo, ParsesFoldersAndDevices) {
  // The first line has an optional field, "shared:1", before the lone dash and the others have
  // none, so what follows the dash has no fixed position. The folder's space is written as the
  // octal escape \040.
  const std::string text =
      "36 35 8:17 / /media/jan/MOJ\\040PENDRIVE rw,nosuid shared:1 - vfat /dev/sdb1 rw\n"
      "37 35 8:33 /sub /mnt/bound rw - ext4 /dev/sdc1 rw\n"
      "garbage line\n"
      "38 35 0:45 / /mnt/plain rw - tmpfs tmpfs rw,size=64k\n";
  const auto mounts = ParseMountInfo(text);
  // The line that cannot be parsed is dropped without ending the parse, as the tmpfs line after it
  // still counts. The indexing below relies on this size.
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].folder, "/media/jan/MOJ PENDRIVE");
  EXPECT_EQ(mounts[0].major, 8u);
  EXPECT_EQ(mounts[0].minor, 17u);
  EXPECT_EQ(mounts[1].root, "/sub");
  EXPECT_EQ(mounts[2].folder, "/mnt/plain");
  EXPECT_EQ(mounts[2].minor, 45u);
}

}  // namespace
}  // namespace mero
