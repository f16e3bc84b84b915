/*
 * Saves and loads one setting of an ini file while each file call is failed in turn. A save must
 * be all or nothing: either the file holds exactly the new text, or SettingsWriteError is raised
 * and the folder is as before. Both tests compare the whole folder, so a leftover working file
 * breaks them as surely as a damaged setting.
 */
#include "common/settings/settings.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/sweep/scenes.h"

namespace mero::test {
namespace {

// Lines of others around the setting, which a save must keep.
const std::string kBefore =
    "; wspólny plik\r\n[Drives]\r\nA=/media/dyskietka\r\n[Config]\r\nBackupDir=/stara/\r\n"
    "Inne=1\r\n";
// Differs from kBefore only in the value of BackupDir. The comparison is byte for byte, so a save
// that altered the line ends, the comment or the order of lines would fail.
const std::string kAfter =
    "; wspólny plik\r\n[Drives]\r\nA=/media/dyskietka\r\n[Config]\r\nBackupDir=/nowa/\r\n"
    "Inne=1\r\n";

TEST(EveryCallFailed, SavingTheSettings) {
  Report(Sweep([&](FaultyFileSystem& files, const Fault*) -> Verdict {
    TempDir dir;
    const std::string file = dir.path() + kSettingsFileName;
    WriteFile(file, kBefore);
    bool refused = false;
    try {
      WriteIniString(files, file, "Config", "BackupDir", "/nowa/");
    } catch (const SettingsWriteError& error) {
      // The text is part of what is checked, so changing the message in the settings code breaks
      // this test.
      if (error.what() != std::string("Unable to write to MeroBackRes.Ini")) {
        return {std::string("refused with ") + error.what()};
      }
      refused = true;
    }
    if (files.OpenFiles() != 0) return {"left open: " + files.OpenPaths().front()};
    const Files after = Snapshot(dir.path());
    if (!refused) return {after == Files{{kSettingsFileName, kAfter}} ? "" : "not saved"};
    if (after == Files{{kSettingsFileName, kBefore}}) return {};
    return {"a refused save changed the folder:" +
            Differences({{kSettingsFileName, kBefore}}, after)};
  }));
}

// A read never fails loudly: it gives the stored value, or the default when the file
// cannot be read, and changes nothing.
TEST(EveryCallFailed, LoadingTheSettings) {
  Report(Sweep([&](FaultyFileSystem& files, const Fault* fault) -> Verdict {
    TempDir dir;
    const std::string file = dir.path() + kSettingsFileName;
    WriteFile(file, kBefore);
    // The default differs from the stored value, so the result tells which of the two the read
    // gave.
    const std::string value = ReadIniString(files, file, "Config", "BackupDir", "C:\\Merolinta\\");
    if (files.OpenFiles() != 0) return {"left open: " + files.OpenPaths().front()};
    if (Snapshot(dir.path()) != Files{{kSettingsFileName, kBefore}}) return {"the file changed"};
    // Without a fault the stored value must come back. With one, whichever call it hit, the
    // default must.
    const std::string expected = fault == nullptr ? "/stara/" : "C:\\Merolinta\\";
    return {value == expected ? "" : "read " + value};
  }));
}

}  // namespace
}  // namespace mero::test
