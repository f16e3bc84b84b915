/*
 * Checks how drive letters are answered from folders and mounts. The two texts given to the drive
 * services stand for A and B, and an empty one leaves its letter to the mounted media. The first
 * tests pass in a made-up mount list; the last mounts a real tmpfs and follows it from insertion
 * to removal.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>

#include "common/platform/drive_services.h"
#include "common/platform/mount_info.h"
#include "tests/support/private_mounts.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(PosixDrives, AskForTheMountsOnlyForALetterLeftToTheMedia) {
  int asked = 0;
  const auto drives = MountDriveServices({"/mnt/a", ""}, [&asked] {
    ++asked;
    MountEntry stick;
    stick.root = "/";
    stick.folder = "/media/jan/STICK1";
    stick.kind = DeviceKind::kRemovable;
    return std::vector<MountEntry>{stick};
  });
  EXPECT_EQ(drives->Root('A'), "/mnt/a/");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(drives->Root('B'), "/media/jan/STICK1/");
  EXPECT_EQ(drives->GetDriveType('B'), DriveType::Removable);
  // The two calls for B led to two requests, so the mount list is not kept from one call to the
  // next.
  EXPECT_EQ(asked, 2);
}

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
  // An absent medium is told apart from a wrong mapping: a plain file gives ENOTDIR, not
  // kDriveNotReady. Free space is -1 in each case, which differs from the 0 of a medium without
  // room.
  const Row rows[] = {
      {"a folder with nothing mounted", empty, kDriveNotReady, -1},
      {"a folder that is missing", temp.path() + "gone", kDriveNotReady, -1},
      {"a file, not a folder", temp.path() + "plain", ENOTDIR, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const auto drives =
        MountDriveServices({row.folder, ""}, [] { return std::vector<MountEntry>(); });
    EXPECT_EQ(drives->GetDriveType('A'), DriveType::Removable);
    EXPECT_EQ(drives->ChangeToRoot('A'), row.code);
    EXPECT_EQ(drives->FreeSpace('A'), row.free);
    // The separator is added only when the mapped folder does not end with one.
    EXPECT_EQ(drives->Root('A'), row.folder.back() == '/' ? row.folder : row.folder + "/");
    // B has neither a folder nor a mount here, so it has no root and is not ready. C lies past the
    // two mapped letters and gives ENODEV instead.
    EXPECT_EQ(drives->GetDriveType('B'), DriveType::NoRoot);
    EXPECT_EQ(drives->ChangeToRoot('B'), kDriveNotReady);
    EXPECT_EQ(drives->GetDriveType('C'), DriveType::NoRoot);
    EXPECT_EQ(drives->ChangeToRoot('C'), ENODEV);
  }
}

TEST(PosixDrives, MountedMediumIsReadyAndOnlyProbed) {
  TempDir temp;
  const std::string drive = temp.Sub("drive");
  const auto outcome = test::InPrivateMounts([&]() -> std::string {
    // Made before the medium is mounted, so the readiness checks have to look at the folder when
    // called.
    const auto drives = SystemDriveServices({drive, ""});
    if (test::MountTmpfs(drive, "size=64k") != 0) return "mounting failed";
    if (drives->ChangeToRoot('A') != 0) return "mounted medium not ready";
    if (drives->FreeSpace('A') != 64 * 1024) {
      return "free space " + std::to_string(drives->FreeSpace('A'));
    }
    // The blocks are still free after the remount, but nothing can be written, so the free space
    // must drop from 65536 to 0.
    if (::mount(nullptr, drive.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return "remount failed";
    }
    if (drives->FreeSpace('A') != 0) return "a read-only medium has room";
    // The check must leave nothing that keeps the medium from being taken out.
    if (::umount(drive.c_str()) != 0) return "unmounting failed: " + std::to_string(errno);
    // The folder itself outlives the unmount, so its existence alone must not count as a medium.
    if (drives->ChangeToRoot('A') != kDriveNotReady) return "taken-out medium still ready";
    return "";
  });
  if (!outcome) GTEST_SKIP() << "mounting a medium needs root";
  EXPECT_EQ(*outcome, "");
}

}  // namespace
}  // namespace mero
