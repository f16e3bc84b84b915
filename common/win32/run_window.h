#pragma once

#include "common/run/system_env.h"
#include "common/win32/main_window.h"
#include "common/window/layout.h"
#include "common/window/window_env.h"

namespace mero {

// Runs a program's window, drawn with the platform's own controls, on the real machine
// until it is closed; the program's exit code.
template <class Logic>
int RunWin32Window(const WindowLayout& layout, const AboutBoxLayout& about) {
  SystemEnv system;
  win32::MainWindow view(layout, about);
  Logic logic(MachineWindowEnv(system), view);
  view.SetLogic(&logic);
  return view.Run();
}

}  // namespace mero
