#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>

#include "common/platform/paths.h"
#include "common/platform/schedule.h"
#include "common/platform/utf8_path.h"
#include "common/platform/written_file.h"

namespace mero {
namespace {

std::string UnitFolder(const std::string& config_dir) {
  return WithTrailingSeparator(config_dir) + "systemd/user/";
}

// Writes `content` beside `path` and puts it in place in one step; 0 or the error code.
int WriteWhole(FileSystem& fs, const std::string& path, const std::string& content) {
  std::random_device seed;
  const std::string temp = path + "." + std::to_string(seed() % 1000000) + ".tmp";
  if (const int code = WriteNewFile(fs, temp, content)) return code;
  try {
    fs.Rename(temp, path);
    return 0;
  } catch (const IoError& error) {
    fs.Delete(temp);
    return error.code() != 0 ? error.code() : EIO;
  }
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += " ";
    text += word;
  }
  return text;
}

// Runs the systemctl commands in turn until one fails; true when all ran.
bool Systemctl(const std::vector<std::vector<std::string>>& commands, const ToolRunner& tool,
               ScheduleResult& result) {
  for (const auto& command : commands) {
    std::string output;
    if (tool(command, output) != 0) {
      result.tool = Joined(command);
      result.tool_output = output;
      // The whole sequence is listed, including commands that did run: if the reload works and the
      // enable fails, the user is given both.
      for (const auto& step : commands) result.next_steps.push_back(Joined(step));
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ScheduledPath(const std::string& given) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(PathFromUtf8(given), ec);
  if (ec) return given;
  // ".." follows the link before it, as the system takes the path: up to the last one the
  // folder is where that leads now; after it, the names stay as given.
  const std::vector<std::filesystem::path> parts(path.begin(), path.end());
  const auto last = std::find(parts.rbegin(), parts.rend(), std::filesystem::path(".."));
  if (last == parts.rend()) return Utf8FromPath(path.lexically_normal());
  std::filesystem::path head;
  std::filesystem::path tail;
  for (auto part = parts.begin(); part != last.base(); ++part) head /= *part;
  for (auto part = last.base(); part != parts.end(); ++part) tail /= *part;
  const std::filesystem::path resolved = std::filesystem::canonical(head, ec);
  if (ec) return Utf8FromPath(path);
  return Utf8FromPath((resolved / tail).lexically_normal());
}

int RunTool(const std::vector<std::string>& command, std::string& output) {
  if (command.empty()) return -1;
  int pipe_ends[2];
  // Both ends close by themselves when the tool is executed; the copies dup2 makes as its output
  // and error stay open.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return -1;
  }
  if (child == 0) {
    // With /dev/null as input, a tool that asks something sees the end of input instead of
    // waiting.
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::dup2(pipe_ends[1], 1);
    ::dup2(pipe_ends[1], 2);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  char buffer[4096];
  // Output is read to its end before waiting for the child: a tool that fills the pipe would
  // otherwise block while this process waits for it. The loop can end because the parent's own
  // write end is closed by now.
  while (true) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A tool ended by a signal has no exit code and counts as not run.
  if (!WIFEXITED(status)) return -1;
  // The shell's code for a program that is not there.
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

ScheduleResult InstallDailyRun(const DailyRun& run, const std::string& config_dir, FileSystem& fs,
                               const ToolRunner& tool) {
  ScheduleResult result;
  if (const auto word = NotUtf8Word(run)) {
    result.refusal = "Harmonogram systemd przyjmuje tylko nazwy zapisane w UTF-8, a ta nie jest: " +
                     Utf8Shown(*word) + " (zmień nazwę foldera).";
    return result;
  }
  const std::string folder = UnitFolder(config_dir);
  std::error_code ec;
  std::filesystem::create_directories(PathFromUtf8(folder), ec);
  if (ec) {
    result.code = ec.value();
    result.files = {folder};
    return result;
  }
  const std::string service_name = run.weekly ? kCheckServiceName : kServiceName;
  const std::string timer_name = run.weekly ? kCheckTimerName : kTimerName;
  const std::string service = folder + service_name;
  const std::string timer = folder + timer_name;
  result.files = {service, timer};
  if ((result.code = WriteWhole(fs, service, ServiceUnit(run))) != 0 ||
      (result.code = WriteWhole(fs, timer, TimerUnit(run))) != 0) {
    return result;
  }
  result.saved = true;
  const std::vector<std::vector<std::string>> steps = {
      {"systemctl", "--user", "daemon-reload"},
      {"systemctl", "--user", "enable", "--now", timer_name}};
  // Asked first, so that a session without one is told as such, not in systemd's words.
  std::string output;
  if (tool({"systemctl", "--user", "show-environment"}, output) != 0) {
    result.no_manager = true;
    for (const auto& step : steps) result.next_steps.push_back(Joined(step));
    return result;
  }
  const auto undo = [&] {
    // Best effort: the user is told what failed anyway.
    std::string ignored;
    tool({"systemctl", "--user", "disable", "--now", timer_name}, ignored);
    fs.Delete(timer);
    fs.Delete(service);
    tool({"systemctl", "--user", "daemon-reload"}, ignored);
  };
  if (!Systemctl(steps, tool, result)) {
    undo();
    result.next_steps.clear();
    return result;
  }
  output.clear();
  const int shown = tool(
      {"systemctl", "--user", "show", "--property=LoadState,ActiveState", service_name, timer_name},
      output);
  result.unverified = shown != 0 ? "systemctl nie podał stanu usługi i licznika czasu."
                                 : SystemdStateProblem(output, service_name, timer_name);
  if (!result.unverified.empty()) {
    undo();
    return result;
  }
  result.active = true;
  return result;
}

ScheduleResult RemoveDailyRun(const std::string& config_dir, FileSystem& fs,
                              const ToolRunner& tool) {
  ScheduleResult result;
  const std::string folder = UnitFolder(config_dir);
  std::vector<std::string> present;
  std::vector<std::string> timers;
  for (const char* name : {kTimerName, kServiceName, kCheckTimerName, kCheckServiceName}) {
    if (fs.Examine(folder + name) == ENOENT) continue;
    present.push_back(folder + name);
    if (name == kTimerName || name == kCheckTimerName) timers.push_back(name);
  }
  result.saved = true;
  result.active = true;
  if (present.empty()) return result;
  // The timers are stopped while their files still name them.
  std::vector<std::string> disable = {"systemctl", "--user", "disable", "--now"};
  disable.insert(disable.end(), timers.begin(), timers.end());
  const bool stopped = timers.empty() || Systemctl({disable}, tool, result);
  for (const std::string& path : present) {
    if (!fs.Delete(path)) {
      result.saved = false;
      result.code = EACCES;
      result.files = {path};
      return result;
    }
    result.files.push_back(path);
  }
  result.active = stopped && Systemctl({{"systemctl", "--user", "daemon-reload"}}, tool, result);
  if (!stopped) result.next_steps = {"systemctl --user daemon-reload"};
  return result;
}

std::optional<DailyRun> FindDailyRun(const std::string& config_dir, FileSystem& fs,
                                     const ToolRunner&) {
  const auto read = [&](const std::string& path) -> std::optional<std::string> {
    FilePtr file;
    if (fs.Open(path, Access::Read, file) != 0) return std::nullopt;
    try {
      std::string text(16384, '\0');
      text.resize(file->Read(text.data(), text.size()));
      file->Close();
      return text;
    } catch (const IoError&) {
      return std::nullopt;
    }
  };
  const auto timer = read(UnitFolder(config_dir) + kTimerName);
  if (!timer) return std::nullopt;
  auto run = TimeOfTimer(*timer);
  if (!run) return std::nullopt;
  if (const auto service = read(UnitFolder(config_dir) + kServiceName)) {
    run->command = CommandOfService(*service).value_or(std::vector<std::string>{});
  }
  return run;
}

}  // namespace mero
