/*
 * Checks the question asked when a floppy drive is not ready, and the list from which the drive is
 * chosen. In the first part FakeDrives returns a prepared code for each probe and FakeUi a
 * prepared answer for each question, and both keep a record that is compared afterwards. In the
 * second part the drive types decide what the list holds, whether it is shown and which letter is
 * used.
 */
#include "common/ui/drive_ready.h"

#include <gtest/gtest.h>

#include "tests/support/fake_drives.h"
#include "tests/support/fake_ui.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using test::FakeDrives;
using test::FakeUi;
using test::TempDir;

TEST(DriveReady, AsksUntilReadyOrNo) {
  struct Row {
    const char* label;
    Program program;
    char letter;
    std::vector<int> codes;  // of the successive probes; 0 once the drive is ready
    std::initializer_list<bool> answers;
    std::vector<std::string> asked;
    bool result;
  };
  // The text is shared by three rows, one of them with a lower-case letter, which must be asked
  // about in upper case.
  const std::string not_ready_backup = "ask: Brak gotowości stacji: A - powtórzyć?";
  const Row rows[] = {
      {"ready at once", Program::kBackup, 'A', {0}, {}, {}, true},
      {"not ready, backup, No", Program::kBackup, 'A', {21}, {false}, {not_ready_backup}, false},
      {"not ready, restore words it without the dash",
       Program::kRestore,
       'A',
       {21},
       {false},
       {"ask: Brak gotowości stacji: A powtórzyć?"},
       false},
      {"unformatted names no drive",
       Program::kRestore,
       'A',
       {162},
       {false},
       {"ask: Dyskietka niesformatowana - powtórzyć?"},
       false},
      {"any other code, restore keeps the dash",
       Program::kRestore,
       'B',
       {5},
       {false},
       {"ask: Brak możliwości uaktywnienia stacji: B - powtórzyć?"},
       false},
      {"lower-case letter is probed and asked upper-case",
       Program::kBackup,
       'a',
       {21},
       {false},
       {not_ready_backup},
       false},
      {"Yes tries again until ready",
       Program::kBackup,
       'A',
       {21, 162, 0},
       {true, true},
       {not_ready_backup, "ask: Dyskietka niesformatowana - powtórzyć?"},
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir temp;
    FakeDrives drives(temp.path());
    for (std::size_t i = 0; i < row.codes.size(); ++i) {
      // Probes are counted from 1 and the vector from 0, hence the added one. With the codes 21,
      // 162, 0 the third probe finds the drive ready.
      drives.FailChange(static_cast<int>(i) + 1, row.codes[i]);
    }
    FakeUi ui;
    ui.Answer(row.answers);
    EXPECT_EQ(DriveReady(row.letter, row.program, ui, drives), row.result);
    EXPECT_EQ(ui.Boxes(), row.asked);
    const std::string probe = std::string("change ") + UpperDriveLetter(row.letter);
    // One probe is expected for each code and no more: a No ends the loop without trying the drive
    // again.
    EXPECT_EQ(drives.calls, std::vector<std::string>(row.codes.size(), probe));
  }
}

TEST(DriveBox, ListsRemovableAAndBOnly) {
  struct Row {
    const char* label;
    DriveType a;
    DriveType b;
    std::vector<std::string> items;
    bool visible;
    char chosen;
  };
  const Row rows[] = {
      {"A only: selected, hidden", DriveType::Removable, DriveType::NoRoot, {"A"}, false, 'A'},
      {"A and B: A selected, shown",
       DriveType::Removable,
       DriveType::Removable,
       {"A", "B"},
       true,
       'A'},
      {"none: empty, hidden, A used", DriveType::Fixed, DriveType::CdRom, {}, false, 'A'},
      {"B only: selected, hidden", DriveType::NoRoot, DriveType::Removable, {"B"}, false, 'B'},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TempDir temp;
    FakeDrives drives(temp.path());
    // C is removable in every row and still must not appear, since only A and B are offered.
    drives.types = {{'A', row.a}, {'B', row.b}, {'C', DriveType::Removable}};
    const DriveBoxState box = FillDriveBox(drives);
    EXPECT_EQ(box.items, row.items);
    // The first item is selected, and -1 stands for an empty list.
    EXPECT_EQ(box.selected, row.items.empty() ? -1 : 0);
    EXPECT_EQ(box.visible, row.visible);
    // With nothing to choose from, the letter used is A. A list of B alone gives B although it is
    // hidden.
    EXPECT_EQ(ChosenDriveLetter(box), row.chosen);
  }
}

TEST(DriveBox, UsesTheItemTheUserSelected) {
  // The selection is an index counted from 0, so 1 means the second item.
  DriveBoxState box{{"A", "B"}, 1, true};
  EXPECT_EQ(ChosenDriveLetter(box), 'B');
}

}  // namespace
}  // namespace mero
