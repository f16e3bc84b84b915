#pragma once

#include "common/gui/application.h"
#include "common/gui/dialogs.h"
#include "common/gui/frm_about.h"
#include "common/run/system_env.h"
#include "common/window/window_env.h"

namespace mero {

// Runs a program's window, with its About box, on the real machine until the window is
// closed; the program's exit code.
template <class Window>
int RunWindow(int& argc, char** argv, const AboutBoxLayout& about_layout) {
  const auto app = StartApplication(argc, argv);
  QtDialogs dialogs;
  SystemEnv system;
  Window window(MachineWindowEnv(system), dialogs);
  TAboutBox about(about_layout, &window);
  window.SetAboutBox(&about);
  window.show();
  return app->exec();
}

}  // namespace mero
