// The window tests' own entry: the platform and the settings folder must be chosen
// before QApplication exists, and the toolkit speaks Polish as in the programs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include "common/gui/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The settings file goes to a folder of our own, never the user's.
  QTemporaryDir config;
  QTemporaryDir runtime;  // made private (0700), as Qt wants it
  if (!config.isValid() || !runtime.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", QDir(config.path()).absolutePath().toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QDir(runtime.path()).absolutePath().toLocal8Bit());
  }
  QApplication app(argc, argv);
  mero::SpeakPolish(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
