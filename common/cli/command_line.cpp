#include "common/cli/command_line.h"

#include <exception>
#include <iostream>

#include "common/cli/terminal_ui.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/platform/process.h"
#include "common/platform/program_path.h"
#include "common/platform/stop_request.h"
#include "common/platform/terminal.h"
#include "common/system_env.h"

namespace mero {
namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<CommandLineArgs> ParseCommandLine(const std::vector<std::string>& args,
                                                bool restore_options, std::string& error) {
  CommandLineArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const bool takes_value = name == "--program-dir" || name == "--folder" || name == "--drive";
    if (!takes_value) {
      if (value) {
        error = "Opcja nie przyjmuje wartości: " + name;
        return std::nullopt;
      }
      if (name == "--help" || name == "-h") {
        parsed.help = true;
      } else if (name == "--yes" && restore_options) {
        parsed.yes = true;
      } else if (name == "--check" && restore_options) {
        parsed.check = true;
      } else {
        error = "Nieznana opcja: " + name;
        return std::nullopt;
      }
      continue;
    }
    if (!value) {
      if (i + 1 == args.size()) {
        error = "Brak wartości opcji: " + name;
        return std::nullopt;
      }
      value = args[++i];
    }
    if (name == "--program-dir") {
      if (parsed.program_dir || value->empty()) {
        error = parsed.program_dir ? "Opcja podana więcej niż raz: " + name
                                   : "Pusta wartość opcji: " + name;
        return std::nullopt;
      }
      parsed.program_dir = *value;
    } else if (name == "--folder") {
      if (parsed.folder) {
        error = "Opcja podana więcej niż raz: " + name;
        return std::nullopt;
      }
      parsed.folder = *value;
    } else {
      if (parsed.drive) {
        error = "Opcja podana więcej niż raz: " + name;
        return std::nullopt;
      }
      if (value->size() != 1 || !IsLetter((*value)[0])) {
        error = "Niepoprawna litera stacji dysków: " + *value;
        return std::nullopt;
      }
      const char letter = (*value)[0];
      parsed.drive = letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
  }
  if (!parsed.help && parsed.folder.has_value() == parsed.drive.has_value()) {
    error = "Podaj jedną z opcji --folder albo --drive.";
    return std::nullopt;
  }
  if (parsed.yes && parsed.check) {
    error = "Opcje --yes i --check wykluczają się.";
    return std::nullopt;
  }
  return parsed;
}

std::string ChosenProgramDir(const CommandLineArgs& args) {
  return args.program_dir ? WithTrailingSeparator(*args.program_dir) : ProgramDirectory();
}

Location ChosenLocation(const CommandLineArgs& args) {
  return {args.folder, args.drive.value_or('A')};
}

int RunCommand(const std::vector<std::string>& args, bool restore_options, const char* usage,
               const CommandRun& run, Env& env, std::istream& in, std::ostream& out,
               std::ostream& err, bool err_is_terminal) {
  std::string error;
  const auto parsed = ParseCommandLine(args, restore_options, error);
  if (!parsed) {
    err << error << '\n' << usage;
    return 2;
  }
  if (parsed->help) {
    out << usage;
    return 0;
  }
  TerminalUi ui(in, err, err_is_terminal);
  try {
    return run(*parsed, env, ui) ? 0 : 1;
  } catch (const IoError& e) {
    ui.ShowErrorBox(DescribeIoError(e));
  } catch (const std::exception& e) {
    ui.ShowErrorBox(e.what());
  }
  return 1;
}

int CommandLineMain(int argc, char** argv, bool accepts_yes, const char* usage,
                    const CommandRun& run) {
  // From the start: a signal that comes before the run begins still only asks it to stop.
  const StopOnSignals stop_on_signals;
  SystemEnv system;
  return RunCommand(ProgramArguments(argc, argv), accepts_yes, usage, run, system.env(), std::cin,
                    StandardOutput(), StandardError(), StderrIsTerminal());
}

}  // namespace mero
