/*
 * Plays systemctl and schtasks behind a single callable that takes a command and fills in its
 * output. Each command is first recorded as one line, then checked against the words scripted to
 * fail, and then answered as systemctl if it holds "--user" and as schtasks otherwise. The
 * schtasks side keeps the definitions of two tasks between commands, so creating, querying and
 * deleting affect one another.
 */
#include "tests/support/fake_scheduler.h"

#include <algorithm>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace mero::test {
namespace {

bool Has(const std::vector<std::string>& command, const std::string& word) {
  return std::find(command.begin(), command.end(), word) != command.end();
}

// The UTF-16 definition schtasks was given, as the ASCII it holds.
std::string Narrowed(const std::string& utf16) {
  // Skips the two-byte order mark, then keeps the low byte of each little-endian unit whose high
  // byte is zero: 3C 00 gives "<", while 05 01 is dropped.
  std::string text;
  for (std::size_t i = 2; i + 1 < utf16.size(); i += 2) {
    if (utf16[i + 1] == '\0') text += utf16[i];
  }
  return text;
}

}  // namespace

ToolRunner FakeScheduler::Runner() {
  // Captures `this`, so the FakeScheduler must outlive the runner; fields changed between commands
  // take effect at the next one.
  return [this](const std::vector<std::string>& command, std::string& output) {
    // The tool by its name alone: schtasks comes with the system folder's path.
    std::string line = command.empty() ? "" : std::filesystem::path(command[0]).filename().string();
    for (std::size_t i = 1; i < command.size(); ++i) line += " " + command[i];
    calls.push_back(line);
    // Matches whole words of either tool's command, and comes before any state is changed.
    for (const std::string& word : failing) {
      if (Has(command, word)) {
        output = "Failed to " + word + " unit: Unit file merolinta-kopia.timer does not exist.\n";
        return 1;
      }
    }
    if (Has(command, "--user")) {
      if (!manager) {
        output = "Failed to connect to bus: No medium found\n";
        return 1;
      }
      if (Has(command, "show")) {
        output = "LoadState=" + service_load + "\nActiveState=inactive\n\nLoadState=" + timer_load +
                 "\nActiveState=" + timer_active + "\n";
      }
      return 0;
    }
    // schtasks, of the task /TN names.
    const auto name = std::find(command.begin(), command.end(), "/TN");
    // A reference, so the branches below change the chosen task's stored text; any name but the
    // weekly check's, or none, means the daily task.
    std::string& shown =
        name != command.end() && name + 1 != command.end() && *(name + 1) == kCheckTaskName
            ? check_task_shown
            : task_shown;
    if (Has(command, "/Create") && echo_task) {
      const auto xml = std::find(command.begin(), command.end(), "/XML");
      // Read during the call, so the caller may delete its file afterwards.
      if (xml != command.end() && xml + 1 != command.end()) shown = Narrowed(ReadFile(*(xml + 1)));
    }
    if (Has(command, "/Query")) {
      // An empty definition stands for a task that is not there, with or without /XML.
      if (shown.empty()) return 1;
      if (Has(command, "/XML")) output = shown;
    }
    if (Has(command, "/Delete")) shown.clear();
    return 0;
  };
}

}  // namespace mero::test
