#include "common/gui/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/platform/terminal.h"

namespace mero {
namespace {

[[noreturn]] void ExitWithoutDisplay() {
  std::fputs(kNoDisplay, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(2);
}

QtMessageHandler previous_handler = nullptr;
// What the toolkit says while it starts waits here: it is passed on once a window can
// open, and dropped for the one Polish line when none can.
std::vector<std::pair<QtMsgType, QString>> held_back;

void OnStartMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) ExitWithoutDisplay();
  held_back.emplace_back(type, text);
}

}  // namespace

void SpeakPolish(QApplication& app) {
  QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
  // Without the translations installed the toolkit's texts stay English; nothing fails.
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  if (!DisplayConfigured()) ExitWithoutDisplay();
  previous_handler = qInstallMessageHandler(OnStartMessage);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous_handler);
  for (const auto& [type, text] : held_back) {
    if (previous_handler != nullptr) {
      previous_handler(type, QMessageLogContext(), text);
    } else {
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
  }
  held_back.clear();
  SpeakPolish(*app);
  return app;
}

}  // namespace mero
