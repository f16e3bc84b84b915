/*
 * Builds both fonts from one face, sized in pixels so that the text keeps its height whatever the
 * screen's dots per inch.
 */
#include "common/gui/form_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace mero {

namespace {
QFont FaceAt(int pixels) {
  // Looked up on the first call only, which needs the application object to exist.
  static const QString family = [] {
    const QString wanted = QStringLiteral("MS Sans Serif");
    if (QFontDatabase::families().contains(wanted, Qt::CaseInsensitive)) return wanted;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}
}  // namespace

QFont FormFont() {
  return FaceAt(11);
}

QFont AboutLabelFont() {
  QFont font = FaceAt(12);
  font.setBold(true);
  return font;
}

}  // namespace mero
