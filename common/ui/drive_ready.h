#pragma once

#include <string>
#include <vector>

#include "common/platform/drive_services.h"
#include "common/ui/program.h"
#include "common/ui/user_interface.h"

namespace mero {

// Upper-cases a to z only.
char UpperDriveLetter(char letter);

// Makes the drive's root ready, asking whether to try again while it is not; true
// when the last try succeeded, false after a No.
bool DriveReady(char letter, Program program, UserInterface& ui, DriveServices& drives);

// What the window's drive list shows: the removable drives among A and B, in that
// order, the first selected; the list is shown only with more than one item.
struct DriveBoxState {
  std::vector<std::string> items;
  int selected = -1;
  bool visible = false;
};
DriveBoxState FillDriveBox(DriveServices& drives);

// The letter a Start uses: the selected item, or "A" when the list is empty.
char ChosenDriveLetter(const DriveBoxState& box);

}  // namespace mero
