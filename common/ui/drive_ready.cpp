/*
 * Retries a drive until it answers or the user says No, and works out which removable drives to
 * list and which letter a run uses.
 */
#include "common/ui/drive_ready.h"

namespace mero {
namespace {

std::string RetryQuestion(int code, char letter, Program program) {
  const std::string drive(1, letter);
  switch (code) {
    case kDriveNotReady:
      return "Brak gotowości stacji: " + drive +
             (program == Program::kBackup ? " - powtórzyć?" : " powtórzyć?");
    case kDriveUnformatted:
      return "Dyskietka niesformatowana - powtórzyć?";
    default:
      return "Brak możliwości uaktywnienia stacji: " + drive + " - powtórzyć?";
  }
}

}  // namespace

char UpperDriveLetter(char letter) {
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

bool DriveReady(char letter, Program program, UserInterface& ui, DriveServices& drives) {
  letter = UpperDriveLetter(letter);
  for (;;) {
    const int code = drives.ChangeToRoot(letter);
    if (code == 0) return true;
    // Tries are not limited; a success or a No ends the loop, and each failure words its question
    // from its own code.
    if (!ui.AskYesNo(RetryQuestion(code, letter, program))) return false;
  }
}

DriveBoxState FillDriveBox(DriveServices& drives) {
  DriveBoxState box;
  for (const char letter : {'A', 'B'}) {
    if (drives.GetDriveType(letter) != DriveType::Removable) continue;
    box.items.emplace_back(1, letter);
    box.selected = 0;
  }
  // With B alone the list is hidden but B stays selected, so ChosenDriveLetter still gives 'B'.
  box.visible = box.items.size() > 1;
  return box;
}

char ChosenDriveLetter(const DriveBoxState& box) {
  // The -1 of an empty list must be caught before the cast to an unsigned index.
  if (box.selected < 0 || box.selected >= static_cast<int>(box.items.size())) return 'A';
  const std::string& item = box.items[static_cast<std::size_t>(box.selected)];
  return item.empty() ? 'A' : item[0];
}

}  // namespace mero
