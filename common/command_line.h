#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/user_interface.h"

namespace mero {

// What both programs take on the command line, as given.
struct CommandLineArgs {
  std::optional<std::string> program_dir;
  std::optional<std::string> folder;
  std::optional<char> drive;  // upper-case
  bool yes = false;
  bool help = false;
};

// Parses the arguments after the program name: --program-dir DIR, exactly one of
// --folder DIR and --drive LETTER, and --yes where `accepts_yes`; "--name=value" works
// too. On a usage error returns nothing and puts the reason, in Polish, in `error`.
std::optional<CommandLineArgs> ParseCommandLine(const std::vector<std::string>& args,
                                                bool accepts_yes, std::string& error);

// The program folder to work in: the given one with its separator, else the folder
// of the running program.
std::string ChosenProgramDir(const CommandLineArgs& args);

// Takes the folder as the window's edit does: an empty one gets `empty_text`, one that
// does not exist `missing_text`, both shown through `ui`; otherwise the folder with its
// separator.
std::optional<std::string> CheckedFolder(const std::string& folder, const std::string& empty_text,
                                         const std::string& missing_text, UserInterface& ui,
                                         FileSystem& fs);

}  // namespace mero
