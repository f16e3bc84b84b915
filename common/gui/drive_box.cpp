/*
 * Moves the drive list between the shared drive logic and a combo box, which alone holds the list
 * between filling and reading.
 */
#include "common/gui/drive_box.h"

#include "common/drive_ready.h"

namespace mero {

void FillDriveCombo(QComboBox& box, DriveServices& drives) {
  const DriveBoxState state = FillDriveBox(drives);
  box.clear();
  for (const std::string& item : state.items) box.addItem(QString::fromStdString(item));
  box.setCurrentIndex(state.selected);
  box.setVisible(state.visible);
}

char ComboDriveLetter(const QComboBox& box) {
  DriveBoxState state;
  // The state is rebuilt from the box's own items, so it matches what is displayed.
  for (int i = 0; i < box.count(); ++i) state.items.push_back(box.itemText(i).toStdString());
  state.selected = box.currentIndex();
  return ChosenDriveLetter(state);
}

}  // namespace mero
