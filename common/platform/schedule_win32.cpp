#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>

#include "common/platform/paths.h"
#include "common/platform/schedule.h"
#include "common/platform/text_win32.h"
#include "common/platform/utf8_path.h"

namespace mero {
namespace {

// The full path spares a search for the program. GetSystemDirectoryW returns the length without
// the closing null, or the size it needs when the buffer is too small, so n >= size means there is
// no usable path.
std::string SchtasksPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  const UINT n = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return "schtasks.exe";
  buffer.resize(n);
  return WithTrailingSeparator(Narrow(buffer)) + "schtasks.exe";
}

std::string TempFolder() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  const DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n == 0 || n >= buffer.size()) return "";
  buffer.resize(n);
  return WithTrailingSeparator(Narrow(buffer));
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += " ";
    text += WindowsArgument(word);
  }
  return text;
}

// Runs schtasks with `arguments`; true when it succeeded, else what it said is kept.
bool Schtasks(const std::vector<std::string>& arguments, const ToolRunner& tool,
              ScheduleResult& result) {
  std::vector<std::string> command = {SchtasksPath()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::string output;
  const int code = tool(command, output);
  if (code == 0) return true;
  result.tool = Joined(command);
  result.tool_output = output;
  return false;
}

}  // namespace

std::string ScheduledPath(const std::string& given) {
  // The system takes "..", like ".", by the name alone, before any link.
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(PathFromUtf8(given), ec);
  return ec ? given : Utf8FromPath(path.lexically_normal());
}

int RunTool(const std::vector<std::string>& command, std::string& output) {
  if (command.empty()) return -1;
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return -1;
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  // CreateProcessW may change the command line in place, so it gets a writable string of its own.
  std::wstring line = Widen(Joined(command));
  const std::wstring program = Widen(command.front());
  PROCESS_INFORMATION process{};
  // The program is named apart from the command line, and no shell reads either.
  const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  ::CloseHandle(write_end);
  // The parent's write end is closed by now; left open, it would keep the pipe from ever ending
  // and the read loop below would not finish.
  if (!started) {
    ::CloseHandle(read_end);
    return -1;
  }
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  // The pipe is emptied before the wait for the process: a child that prints more than the pipe
  // holds blocks until someone reads, and would never exit.
  while (::ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  ::CloseHandle(read_end);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Converted in one go, so that a character split between two reads stays whole.
  output = FromCodePage(bytes, CP_OEMCP);
  return static_cast<int>(code);
}

ScheduleResult InstallDailyRun(const DailyRun& run, const std::string&, FileSystem& fs,
                               const ToolRunner& tool) {
  ScheduleResult result;
  for (const std::string& word : run.command) {
    // The Task Scheduler puts the value of an environment variable in place of %NAME% in
    // the command, with no way to write a '%' of its own.
    if (word.find('%') != std::string::npos) {
      result.refusal = "Harmonogram zadań Windows nie przyjmuje znaku % w ścieżce: " + word;
      return result;
    }
  }
  const std::string folder = TempFolder();
  std::random_device seed;
  const std::string definition =
      folder + "merolinta-zadanie-" + std::to_string(seed() % 1000000) + ".xml";
  // schtasks reads a definition in UTF-16, with its byte order mark.
  const std::wstring text = L"\xFEFF" + Widen(TaskDefinition(run));
  FilePtr out;
  if ((result.code = fs.Create(definition, out)) != 0) {
    result.files = {definition};
    return result;
  }
  try {
    const std::size_t size = text.size() * sizeof(wchar_t);
    if (out->Write(text.data(), size) != size) result.code = ENOSPC;
    out->Close();
  } catch (const IoError& error) {
    result.code = error.code() != 0 ? error.code() : EIO;
  }
  out.reset();
  const std::string task = run.weekly ? kCheckTaskName : kTaskName;
  if (result.code == 0) {
    result.saved = Schtasks({"/Create", "/TN", task, "/XML", definition, "/F"}, tool, result);
  }
  fs.Delete(definition);
  if (!result.saved) return result;
  // The task as the Task Scheduler holds it now, with its trigger.
  std::string shown;
  result.unverified = tool({SchtasksPath(), "/Query", "/TN", task, "/XML"}, shown) != 0
                          ? "Harmonogram zadań nie pokazuje zadania \"" + task + "\"."
                          : TaskProblem(shown, run);
  if (!result.unverified.empty()) {
    std::string output;
    tool({SchtasksPath(), "/Delete", "/TN", task, "/F"}, output);
    return result;
  }
  result.active = true;
  return result;
}

ScheduleResult RemoveDailyRun(const std::string&, FileSystem&, const ToolRunner& tool) {
  ScheduleResult result;
  result.saved = true;
  result.active = true;
  for (const char* name : {kTaskName, kCheckTaskName}) {
    std::string output;
    // No task of that name: nothing was scheduled, nothing is to be removed.
    if (tool({SchtasksPath(), "/Query", "/TN", name}, output) != 0) continue;
    if (!Schtasks({"/Delete", "/TN", name, "/F"}, tool, result)) {
      result.saved = false;
      result.active = false;
      result.files = {name};
      return result;
    }
    result.files.push_back(name);
  }
  return result;
}

std::optional<DailyRun> FindDailyRun(const std::string&, FileSystem&, const ToolRunner& tool) {
  if (!tool) return std::nullopt;
  std::string output;
  if (tool({SchtasksPath(), "/Query", "/TN", kTaskName, "/XML"}, output) != 0) return std::nullopt;
  // Where schtasks writes its definition as UTF-16, its letters come with a zero each.
  output.erase(std::remove(output.begin(), output.end(), '\0'), output.end());
  auto run = TimeOfTask(output);
  if (run) run->command = CommandOfTask(output).value_or(std::vector<std::string>{});
  return run;
}

}  // namespace mero
