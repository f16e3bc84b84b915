#include "common/cli/command_line.h"

#include <chrono>
#include <exception>
#include <iostream>

#include "common/cli/terminal_ui.h"
#include "common/platform/io_error.h"
#include "common/platform/paths.h"
#include "common/platform/process.h"
#include "common/platform/program_path.h"
#include "common/platform/stop_request.h"
#include "common/platform/terminal.h"
#include "common/run/system_env.h"
#include "common/settings/settings.h"

namespace mero {
namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "A", "A:", "a:\" and "A:/" all name drive A, as a Windows user types it.
std::optional<char> DriveLetter(const std::string& value) {
  if (value.empty() || value.size() > 3 || !IsLetter(value[0])) return std::nullopt;
  if (value.size() >= 2 && value[1] != ':') return std::nullopt;
  if (value.size() == 3 && value[2] != '\\' && value[2] != '/') return std::nullopt;
  const char letter = value[0];
  return letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

const char* DriveKind(DriveType type) {
  switch (type) {
    case DriveType::Fixed:
      return "dysk stały";
    case DriveType::Remote:
      return "dysk sieciowy";
    case DriveType::CdRom:
      return "napęd CD/DVD";
    case DriveType::RamDisk:
      return "dysk w pamięci";
    default:
      return nullptr;
  }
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
    const bool takes_value = name == "--program-dir" || name == "--folder" || name == "--drive" ||
                             (name == "--set" && restore_options) ||
                             (name == "--keep" && !restore_options);
    if (!takes_value) {
      if (value) {
        error = "Opcja nie przyjmuje wartości: " + name;
        return std::nullopt;
      }
      if (name == "--help" || name == "-h" || name == "/?") {
        parsed.help = true;
      } else if (name == "--version") {
        parsed.version = true;
      } else if (name == "--yes" && restore_options) {
        parsed.yes = true;
      } else if (name == "--check" && restore_options) {
        parsed.check = true;
      } else if (name == "--list" && restore_options) {
        parsed.list = true;
      } else if (name == "--allow-other-source" && !restore_options) {
        parsed.allow_other_source = true;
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
    if (name == "--keep") {
      if (parsed.keep) {
        error = "Opcja podana więcej niż raz: " + name;
        return std::nullopt;
      }
      parsed.keep = ParseKeptGenerations(*value);
      if (!parsed.keep) {
        error = "Niepoprawna liczba zachowanych kopii: " + *value + " (podaj od 0 do " +
                std::to_string(kMaxKeptGenerations) + ")";
        return std::nullopt;
      }
    } else if (name == "--program-dir") {
      if (parsed.program_dir || value->empty()) {
        error = parsed.program_dir ? "Opcja podana więcej niż raz: " + name
                                   : "Pusta wartość opcji: " + name;
        return std::nullopt;
      }
      parsed.program_dir = *value;
    } else if (name == "--set") {
      if (parsed.set || value->empty()) {
        error =
            parsed.set ? "Opcja podana więcej niż raz: " + name : "Pusta wartość opcji: " + name;
        return std::nullopt;
      }
      parsed.set = *value;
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
      parsed.drive = DriveLetter(*value);
      if (!parsed.drive) {
        error = "Niepoprawna litera stacji dysków: " + *value + " (podaj np. A albo A:)";
        return std::nullopt;
      }
    }
  }
  if (!parsed.help && !parsed.version && parsed.folder.has_value() == parsed.drive.has_value()) {
    error = "Podaj jedną z opcji --folder albo --drive.";
    return std::nullopt;
  }
  if ((parsed.keep || parsed.allow_other_source) && parsed.drive) {
    error = "Opcje --keep i --allow-other-source dotyczą tylko zapisu do foldera (--folder).";
    return std::nullopt;
  }
  if (parsed.yes && parsed.check) {
    error = "Opcje --yes i --check wykluczają się.";
    return std::nullopt;
  }
  if ((parsed.list || parsed.set) && parsed.drive) {
    error = std::string("Opcja ") + (parsed.list ? "--list" : "--set") +
            " dotyczy kopii w folderze: podaj --folder.";
    return std::nullopt;
  }
  if (parsed.list && (parsed.yes || parsed.set)) {
    error = std::string("Opcje --list i ") + (parsed.yes ? "--yes" : "--set") + " wykluczają się.";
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

std::optional<std::string> RefuseDrive(char letter, DriveServices& drives) {
  const DriveType type = drives.GetDriveType(letter);
  const std::string drive = std::string(1, letter) + ":";
  if (const char* kind = DriveKind(type)) {
    return "Stacja " + drive + " nie jest stacją dysków wymiennych (to " + kind +
           "). Podaj literę stacji dyskietek, np. --drive A.";
  }
  // Only A and B stand for removable media where the system has no drive letters.
  if (type == DriveType::NoRoot && letter != 'A' && letter != 'B') {
    return "Nie ma stacji " + drive + " Podaj literę stacji dyskietek, np. --drive A.";
  }
  return std::nullopt;
}

int RunCommand(const std::vector<std::string>& args, bool restore_options,
               const CommandTexts& texts, const CommandRun& run, Env& env, std::istream& in,
               std::ostream& out, std::ostream& err, bool err_is_terminal, int columns) {
  std::string error;
  const auto parsed = ParseCommandLine(args, restore_options, error);
  if (!parsed) {
    err << error << '\n' << texts.usage;
    return 2;
  }
  if (parsed->help) {
    out << texts.usage;
    return 0;
  }
  if (parsed->version) {
    out << texts.version << '\n';
    return 0;
  }
  if (parsed->drive) {
    if (const auto refused = RefuseDrive(*parsed->drive, env.drives)) {
      err << *refused << '\n';
      return 2;
    }
  }
  TerminalUi ui(in, err, err_is_terminal, std::chrono::steady_clock::now, columns);
  if (parsed->check || parsed->list) ui.ReportTo(out);
  try {
    return run(*parsed, env, ui) ? 0 : 1;
  } catch (const IoError& e) {
    ui.ShowErrorBox(DescribeIoError(e));
  } catch (const std::exception& e) {
    ui.ShowErrorBox(e.what());
  }
  return 1;
}

int CommandLineMain(int argc, char** argv, bool accepts_yes, const CommandTexts& texts,
                    const CommandRun& run) {
  // From the start: a signal that comes before the run begins still only asks it to stop.
  const StopOnSignals stop_on_signals;
  SystemEnv system;
  CommandTexts told = texts;
  told.usage += "Plik ustawień: " + SettingsFileToRead(system.env().fs, system.settings()) + "\n";
  return RunCommand(ProgramArguments(argc, argv), accepts_yes, told, run, system.env(), std::cin,
                    StandardOutput(), StandardError(), StderrIsTerminal(), StderrColumns());
}

}  // namespace mero
