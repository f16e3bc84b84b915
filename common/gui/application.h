#pragma once

#include <QApplication>
#include <memory>

#include "common/ui/messages.h"

namespace mero {

// Creates the application object. Where no display is set up, or the toolkit finds none
// to connect to, prints kNoDisplay on standard error and ends the program with exit
// code 2, as a usage error of the command line does, instead of the toolkit's abort.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// Makes the toolkit's own texts (the folder picker, standard buttons) Polish, whatever
// the system's language, as the programs' own texts are.
void SpeakPolish(QApplication& app);

}  // namespace mero
