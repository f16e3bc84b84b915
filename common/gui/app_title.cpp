#include "common/gui/app_title.h"

#include <QFileInfo>

namespace mero {

QString DefaultAppTitle(const std::string& program_file) {
  // completeBaseName keeps dots inside the name; only the last extension goes.
  const QString name = QFileInfo(QString::fromStdString(program_file)).completeBaseName();
  if (name.isEmpty()) return name;
  return name.left(1).toUpper() + name.mid(1).toLower();
}

}  // namespace mero
