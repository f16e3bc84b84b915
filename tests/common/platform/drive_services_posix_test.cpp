#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>

#include "common/platform/drive_services.h"
#include "common/platform/mount_info.h"
#include "tests/support/fake_drives.h"
#include "tests/support/private_mounts.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::ScopedDriveMapping;
using test::TempDir;
using test::WriteFile;

TEST(PosixDrives, MappedFoldersWithoutAMediumAreNotReady) {
  TempDir temp;
  const std::string empty = temp.Sub("empty");
  WriteFile(temp.path() + "plain", "x");
  struct Row {
    const char* label;
    std::string folder;
    int code;
    std::int64_t free;
  };
  const Row rows[] = {
      {"a folder with nothing mounted", empty, kDriveNotReady, -1},
      {"a folder that is missing", temp.path() + "gone", kDriveNotReady, -1},
      {"a file, not a folder", temp.path() + "plain", ENOTDIR, -1},
  };
  DriveServices& drives = DriveServices::Default();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const ScopedDriveMapping mapping(temp.Sub("config"), {{'A', row.folder}});
    EXPECT_EQ(drives.GetDriveType('A'), DriveType::Removable);
    EXPECT_EQ(drives.ChangeToRoot('A'), row.code);
    EXPECT_EQ(drives.FreeSpace('A'), row.free);
    EXPECT_EQ(drives.Root('A'), row.folder.back() == '/' ? row.folder : row.folder + "/");
  }
  EXPECT_EQ(drives.GetDriveType('C'), DriveType::NoRoot);
  EXPECT_EQ(drives.ChangeToRoot('C'), ENODEV);
}

TEST(PosixDrives, MountedMediumIsReadyAndOnlyProbed) {
  TempDir temp;
  const std::string drive = temp.Sub("drive");
  const ScopedDriveMapping mapping(temp.Sub("config"), {{'A', drive}});
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    DriveServices& drives = DriveServices::Default();
    if (test::MountTmpfs(drive, "size=64k") != 0) return "mounting failed";
    if (drives.ChangeToRoot('A') != 0) return "mounted medium not ready";
    if (drives.FreeSpace('A') != 64 * 1024) {
      return "free space " + std::to_string(drives.FreeSpace('A'));
    }
    if (::mount(nullptr, drive.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return "remount failed";
    }
    if (drives.FreeSpace('A') != 0) return "a read-only medium has room";
    // The check must leave nothing that keeps the medium from being taken out.
    if (::umount(drive.c_str()) != 0) return "unmounting failed: " + std::to_string(errno);
    if (drives.ChangeToRoot('A') != kDriveNotReady) return "taken-out medium still ready";
    return "";
  });
  if (!outcome) GTEST_SKIP() << "mounting a medium needs root";
  EXPECT_EQ(*outcome, "");
}

TEST(MountInfo, ParsesFoldersAndDevices) {
  const std::string text =
      "36 35 8:17 / /media/jan/MOJ\\040PENDRIVE rw,nosuid shared:1 - vfat /dev/sdb1 rw\n"
      "37 35 8:33 /sub /mnt/bound rw - ext4 /dev/sdc1 rw\n"
      "garbage line\n"
      "38 35 0:45 / /mnt/plain rw - tmpfs tmpfs rw,size=64k\n";
  const auto mounts = ParseMountInfo(text);
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].folder, "/media/jan/MOJ PENDRIVE");
  EXPECT_EQ(mounts[0].major, 8u);
  EXPECT_EQ(mounts[0].minor, 17u);
  EXPECT_EQ(mounts[0].fs_type, "vfat");
  EXPECT_EQ(mounts[1].root, "/sub");
  EXPECT_EQ(mounts[2].folder, "/mnt/plain");
  EXPECT_EQ(mounts[2].minor, 45u);
}

}  // namespace
}  // namespace mero
