#include "common/platform/schedule.h"

#include <cstdio>

namespace mero {
namespace {

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string XmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string SystemdWord(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '%') {
      out += "%%";
    } else if (c == '$') {
      out += "$$";
    } else if (byte < 0x20 || byte == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string ServiceUnit(const DailyRun& run) {
  std::string exec;
  for (const std::string& word : run.command) {
    if (!exec.empty()) exec += ' ';
    exec += SystemdWord(word);
  }
  return std::string(
             "[Unit]\n"
             "Description=") +
         (run.weekly ? "Zaplanowane sprawdzenie kopii danych Merolinta"
                     : "Zaplanowana archiwizacja danych Merolinta") +
         "\n"
         "\n"
         "[Service]\n"
         "Type=oneshot\n"
         "ExecStart=" +
         exec + "\n";
}

std::string TimerUnit(const DailyRun& run) {
  return std::string(
             "[Unit]\n"
             "Description=") +
         (run.weekly ? "Cotygodniowe sprawdzenie kopii danych Merolinta"
                     : "Codzienna archiwizacja danych Merolinta") +
         "\n"
         "\n"
         "[Timer]\n"
         "OnCalendar=" +
         (run.weekly ? "Sun " : "") + "*-*-* " + TwoDigits(run.hour) + ":" + TwoDigits(run.minute) +
         ":00\n"
         // A day the machine was off at that time is made up for once it starts.
         "Persistent=true\n"
         "Unit=" +
         (run.weekly ? kCheckServiceName : kServiceName) +
         "\n"
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

std::string WindowsArgument(const std::string& text) {
  if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string::npos) return text;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each stands doubled.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

std::string TaskDefinition(const DailyRun& run) {
  std::string arguments;
  for (std::size_t i = 1; i < run.command.size(); ++i) {
    if (i > 1) arguments += ' ';
    arguments += WindowsArgument(run.command[i]);
  }
  const std::string program = run.command.empty() ? std::string() : run.command.front();
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
             "<Task version=\"1.2\" "
             "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
             "  <RegistrationInfo>\r\n"
             "    <Description>") +
         (run.weekly ? "Cotygodniowe sprawdzenie kopii danych Merolinta"
                     : "Codzienna archiwizacja danych Merolinta") +
         "</Description>\r\n"
         "  </RegistrationInfo>\r\n"
         "  <Triggers>\r\n"
         "    <CalendarTrigger>\r\n"
         "      <StartBoundary>2000-01-01T" +
         TwoDigits(run.hour) + ":" + TwoDigits(run.minute) + ":00</StartBoundary>\r\n" +
         (run.weekly ? "      <ScheduleByWeek>\r\n"
                       "        <WeeksInterval>1</WeeksInterval>\r\n"
                       "        <DaysOfWeek><Sunday /></DaysOfWeek>\r\n"
                       "      </ScheduleByWeek>\r\n"
                     : "      <ScheduleByDay>\r\n"
                       "        <DaysInterval>1</DaysInterval>\r\n"
                       "      </ScheduleByDay>\r\n") +
         "    </CalendarTrigger>\r\n"
         "  </Triggers>\r\n"
         "  <Principals>\r\n"
         "    <Principal id=\"Author\">\r\n"
         "      <LogonType>InteractiveToken</LogonType>\r\n"
         "      <RunLevel>LeastPrivilege</RunLevel>\r\n"
         "    </Principal>\r\n"
         "  </Principals>\r\n"
         "  <Settings>\r\n"
         "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n"
         "    <StartWhenAvailable>true</StartWhenAvailable>\r\n"
         "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\r\n"
         "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\r\n"
         "    <ExecutionTimeLimit>PT12H</ExecutionTimeLimit>\r\n"
         "  </Settings>\r\n"
         "  <Actions Context=\"Author\">\r\n"
         "    <Exec>\r\n"
         "      <Command>" +
         XmlText(program) +
         "</Command>\r\n"
         "      <Arguments>" +
         XmlText(arguments) +
         "</Arguments>\r\n"
         "    </Exec>\r\n"
         "  </Actions>\r\n"
         "</Task>\r\n";
}

namespace {

// Two digits at `at` of `text`, up to `limit`; nothing where there are none.
std::optional<int> TwoDigitsAt(const std::string& text, std::size_t at, int limit) {
  if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
      text[at + 1] > '9') {
    return std::nullopt;
  }
  const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return value <= limit ? std::optional<int>(value) : std::nullopt;
}

std::optional<DailyRun> TimeAt(const std::string& text, std::size_t at, bool weekly) {
  const auto hour = TwoDigitsAt(text, at, 23);
  const auto minute = TwoDigitsAt(text, at + 3, 59);
  if (!hour || !minute || text[at + 2] != ':') return std::nullopt;
  DailyRun run;
  run.hour = *hour;
  run.minute = *minute;
  run.weekly = weekly;
  return run;
}

}  // namespace

std::optional<DailyRun> TimeOfTimer(const std::string& timer_unit) {
  for (const char* form : {"\nOnCalendar=*-*-* ", "\nOnCalendar=Sun *-*-* "}) {
    const auto at = timer_unit.find(form);
    if (at != std::string::npos) {
      return TimeAt(timer_unit, at + std::string(form).size(), form[12] == 'S');
    }
  }
  return std::nullopt;
}

std::optional<DailyRun> TimeOfTask(const std::string& task_definition) {
  const std::string start = "<StartBoundary>";
  const auto at = task_definition.find(start);
  if (at == std::string::npos) return std::nullopt;
  const auto time = task_definition.find('T', at + start.size());
  if (time == std::string::npos) return std::nullopt;
  return TimeAt(task_definition, time + 1,
                task_definition.find("<ScheduleByWeek>") != std::string::npos);
}

}  // namespace mero
