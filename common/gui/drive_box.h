#pragma once

#include <QComboBox>

#include "common/platform/drive_services.h"

namespace mero {

// Fills a window's drive list with the removable drives, selecting and showing it as
// both windows do.
void FillDriveCombo(QComboBox& box, DriveServices& drives);

// The letter of the drive chosen in the list.
char ComboDriveLetter(const QComboBox& box);

}  // namespace mero
