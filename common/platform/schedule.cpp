/*
 * Turns a daily or weekly run into the texts that system schedulers take, systemd units and a
 * Windows Task Scheduler definition, and reads such texts back. Writers and readers belong
 * together: TimerUnit with TimeOfTimer, ServiceUnit with CommandOfService, TaskDefinition with
 * TimeOfTask and CommandOfTask. A change of layout or quoting on one side therefore needs the same
 * change on the other. SystemdStateProblem and TaskProblem compare what a scheduler reports with
 * what was wanted and return "" or a Polish sentence. The code works on strings alone; it runs no
 * command and opens no file.
 */
#include "common/platform/schedule.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mero {
namespace {

// Pads with a zero, 7 to "07", as TwoDigitsAt accepts nothing but two digits when the time is read
// back.
std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// Goes through the input once, so the ampersands it writes are not escaped again. Bytes of
// multi-byte UTF-8 letters are 0x80 or higher and match none of the cases.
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

// The length of the UTF-8 sequence at `at`, 0 when it is no valid one.
std::size_t Utf8Sequence(const std::string& text, std::size_t at) {
  // Unsigned, as a plain char may be negative from 0x80 on and would fail the range tests below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t point = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only points past 0x10FFFF,
  // so neither is accepted.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop, which would otherwise read beyond a sequence cut off at the end of
  // the text.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    // A following byte has the top bits 10 and carries six bits. C5 82 gives 5, then 5 * 64 + 2 =
    // 322, the letter U+0142.
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and points past the last are no text.
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // `least` is indexed by the length: E0 80 AF has three bytes but yields only 0x2F, below 0x800,
  // and is refused.
  if (point < least[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
  return length;
}

// The properties of each unit `systemctl show` gave, in its order.
std::vector<std::map<std::string, std::string>> ShownUnits(const std::string& shown) {
  // Starts with one empty unit, so back() is valid throughout. A blank line opens another only
  // when the current one has properties; several blank lines in a row thus add no empty units, and
  // the one left by a blank at the end is dropped after the loop.
  std::vector<std::map<std::string, std::string>> units(1);
  std::size_t start = 0;
  while (start < shown.size()) {
    std::size_t end = shown.find('\n', start);
    if (end == std::string::npos) end = shown.size();
    std::string line = shown.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      if (!units.back().empty()) units.emplace_back();
    } else if (const auto equals = line.find('='); equals != std::string::npos) {
      // Cut at the first equals sign, so a value may contain more of them. Lines without one are
      // passed over, and a repeated key keeps its last value.
      units.back()[line.substr(0, equals)] = line.substr(equals + 1);
    }
    start = end + 1;
  }
  if (units.back().empty()) units.pop_back();
  return units;
}

// A missing property reads as "brak", which equals none of the states asked for, so it counts as a
// problem and shows in the message.
std::string Value(const std::map<std::string, std::string>& unit, const std::string& key) {
  const auto found = unit.find(key);
  return found == unit.end() ? "brak" : found->second;
}

}  // namespace

std::string TimeOfDay(const DailyRun& run) {
  return TwoDigits(run.hour) + ":" + TwoDigits(run.minute);
}

std::string Utf8Shown(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // A valid sequence is copied whole. Otherwise one byte is written out and decoding resumes at
    // the very next, so a single bad byte does not swallow the letters after it: byte 0xFF becomes
    // the four characters \xff.
    if (const std::size_t length = Utf8Sequence(text, i)) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[i]));
    out += hex;
    ++i;
  }
  return out;
}

// Gives the first word of the command that is not valid UTF-8, with its bytes unchanged; nullopt
// means that every word is valid.
std::optional<std::string> NotUtf8Word(const DailyRun& run) {
  for (const std::string& word : run.command) {
    for (std::size_t i = 0; i < word.size();) {
      const std::size_t length = Utf8Sequence(word, i);
      // Must come before the step: a length of 0 would leave `i` where it is and the loop would
      // not end.
      if (length == 0) return word;
      i += length;
    }
  }
  return std::nullopt;
}

std::string SystemdStateProblem(const std::string& shown, const std::string& service_name,
                                const std::string& timer_name) {
  // The units are told apart only by position, so the report must give the service first and the
  // timer second. Any other number of blocks ends with the general message.
  const auto units = ShownUnits(shown);
  if (units.size() != 2) return "systemctl nie podał stanu usługi i licznika czasu.";
  const auto& service = units[0];
  const auto& timer = units[1];
  std::string text;
  // Only the loading is checked: a oneshot service is normally inactive between its runs, so its
  // ActiveState would say nothing.
  if (Value(service, "LoadState") != "loaded") {
    text += "Usługa " + service_name +
            " nie została wczytana (LoadState=" + Value(service, "LoadState") + ").";
  }
  // Separates the two sentences; when the timer turns out to be in order, the blank is taken off
  // again at the end.
  if (!text.empty()) text += " ";
  if (Value(timer, "LoadState") != "loaded") {
    text += "Licznik czasu " + timer_name +
            " nie został wczytany (LoadState=" + Value(timer, "LoadState") + ").";
  } else if (Value(timer, "ActiveState") != "active") {
    text += "Licznik czasu " + timer_name +
            " nie działa (ActiveState=" + Value(timer, "ActiveState") + ").";
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string TaskProblem(const std::string& shown, const DailyRun& run) {
  // schtasks may give the definition in UTF-16: its markup is ASCII all the same.
  std::string xml;
  // In UTF-16 an ASCII character has one zero byte beside its own. With the zeros gone the tags
  // can be searched for as plain bytes, in either byte order.
  for (const char c : shown) {
    if (c != '\0') xml += c;
  }
  const std::string task = run.weekly ? kCheckTaskName : kTaskName;
  const std::string at = TimeOfDay(run);
  const char* const repeat = run.weekly ? "<ScheduleByWeek>" : "<DaysInterval>1</DaysInterval>";
  // For 02:30 the text looked for begins with T02:30:00, so the date before the T does not matter.
  // These strings must match what TaskDefinition writes.
  if (xml.find("<CalendarTrigger>") == std::string::npos ||
      xml.find("T" + at + ":00</StartBoundary>") == std::string::npos ||
      xml.find(repeat) == std::string::npos) {
    return "Zadanie \"" + task + "\" nie ma " + (run.weekly ? "cotygodniowego" : "codziennego") +
           " wyzwalacza o " + at + ".";
  }
  const std::string program = run.command.empty() ? std::string() : run.command.front();
  // Escaped as TaskDefinition escapes it, or a path with an ampersand would not be found. The
  // arguments are not compared.
  if (xml.find("<Command>" + XmlText(program) + "</Command>") == std::string::npos) {
    return "Zadanie \"" + task + "\" nie uruchamia programu " + program + ".";
  }
  return "";
}

// Quotes one word for ExecStart. Systemd expands specifiers after a percent sign and variables
// after a dollar sign, so both are doubled to stay literal: 50% becomes "50%%" with its quotes.
// Backslashes and quotes get a backslash in front. CommandOfService undoes this.
std::string SystemdWord(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Without the cast a UTF-8 byte could be negative, count as below 0x20 and be escaped as a
    // control character.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (c == '%') {
      out += "%%";
    } else if (c == '$') {
      out += "$$";
    } else if (byte < 0x20 || byte == 0x7f) {
      // A raw line break would end the ExecStart line in the middle of the word; written as \x0a
      // it stays within it.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Each word is quoted, the plain ones too, so an empty argument survives as a pair of quotes and
// CommandOfService needs to read only quoted words. An empty command leaves ExecStart empty, which
// that reader answers with nullopt.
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

// A weekly run at 7:05 gives "OnCalendar=Sun *-*-* 07:05:00", a daily one the same without "Sun ".
// TimeOfTimer searches for exactly these beginnings, blanks included.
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
         (run.weekly ? "Sun " : "") + "*-*-* " + TimeOfDay(run) +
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

// Quotes one argument by the rules with which Windows programs commonly split their command line.
// A word without blanks or quotes stays as it is; an empty one must be quoted, or it would vanish
// from the line.
std::string WindowsArgument(const std::string& text) {
  if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string::npos) return text;
  std::string out = "\"";
  std::size_t backslashes = 0;
  // Backslashes are held back until the next character shows what they mean. One before a quote is
  // written as three and the quote: two for itself and one to escape the quote. Before another
  // character they go out unchanged.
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
  // The closing quote follows, so backslashes at the end are doubled too: a folder ending in one
  // would otherwise escape that quote and run into the next argument.
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// The program goes into Command without command-line quotes, the other words into Arguments. Each
// argument is quoted first and the joined line escaped for XML afterwards; CommandOfTask undoes
// the two in reverse order.
std::string TaskDefinition(const DailyRun& run) {
  std::string arguments;
  for (std::size_t i = 1; i < run.command.size(); ++i) {
    if (i > 1) arguments += ' ';
    arguments += WindowsArgument(run.command[i]);
  }
  const std::string program = run.command.empty() ? std::string() : run.command.front();
  // The date of StartBoundary only has to lie in the past; its time sets the hour of the runs.
  // StartWhenAvailable makes up for a missed run, as Persistent does in the timer unit. IgnoreNew
  // starts no second instance beside a running one, and PT12H ends a run after twelve hours.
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
         TimeOfDay(run) + ":00</StartBoundary>\r\n" +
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
  // The length is tested first, so the digits are not read past the end of the text.
  if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
      text[at + 1] > '9') {
    return std::nullopt;
  }
  const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return value <= limit ? std::optional<int>(value) : std::nullopt;
}

// Reads HH:MM at `at` and ignores what follows, such as the seconds. The result carries only the
// time and the rhythm; its command is left for the caller to fill.
std::optional<DailyRun> TimeAt(const std::string& text, std::size_t at, bool weekly) {
  const auto hour = TwoDigitsAt(text, at, 23);
  const auto minute = TwoDigitsAt(text, at + 3, 59);
  // The colon is looked at last: once the minute has been read, at + 2 is known to lie inside the
  // text.
  if (!hour || !minute || text[at + 2] != ':') return std::nullopt;
  DailyRun run;
  run.hour = *hour;
  run.minute = *minute;
  run.weekly = weekly;
  return run;
}

}  // namespace

std::optional<DailyRun> TimeOfTimer(const std::string& timer_unit) {
  // The leading line break ties the key to the start of a line. Other calendar forms, valid for
  // systemd or not, give nullopt.
  for (const char* form : {"\nOnCalendar=*-*-* ", "\nOnCalendar=Sun *-*-* "}) {
    const auto at = timer_unit.find(form);
    if (at != std::string::npos) {
      // The line break and "OnCalendar=" take 12 characters, so form[12] is the first of the
      // value: S in the weekly form, an asterisk in the daily one.
      return TimeAt(timer_unit, at + std::string(form).size(), form[12] == 'S');
    }
  }
  return std::nullopt;
}

std::optional<DailyRun> TimeOfTask(const std::string& task_definition) {
  const std::string start = "<StartBoundary>";
  const auto at = task_definition.find(start);
  if (at == std::string::npos) return std::nullopt;
  // The T divides date and time: in 2000-01-01T02:30:00 reading goes on at 02:30. The search
  // starts behind the tag, whose own name contains no capital T to skip.
  const auto time = task_definition.find('T', at + start.size());
  if (time == std::string::npos) return std::nullopt;
  return TimeAt(task_definition, time + 1,
                task_definition.find("<ScheduleByWeek>") != std::string::npos);
}

namespace {

// Replaces the five entities XmlText writes, in one pass, so that a result is not taken for the
// start of another entity: an escaped ampersand followed by "lt;" ends as the text of an entity,
// not as a less-than sign. Other entities stay as they are.
std::string XmlUnescaped(const std::string& text) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [entity, c] : kEntities) {
      if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
        out += c;
        // One less than the length, as the loop's own step adds the last character.
        i += std::char_traits<char>::length(entity) - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

// The text between <tag> and </tag>; nothing where there is none.
std::optional<std::string> Element(const std::string& xml, const std::string& tag) {
  // Finds the first such element, and only when its tag has no attributes. The content comes back
  // still escaped.
  const std::string open = "<" + tag + ">";
  const auto start = xml.find(open);
  if (start == std::string::npos) return std::nullopt;
  const auto end = xml.find("</" + tag + ">", start);
  if (end == std::string::npos) return std::nullopt;
  return xml.substr(start + open.size(), end - start - open.size());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Undoes SystemdWord for the first ExecStart line. It reads only words in double quotes, as
// ServiceUnit writes them; a bare word, an unclosed quote or a broken escape gives nullopt rather
// than a command read in part.
std::optional<std::vector<std::string>> CommandOfService(const std::string& service_unit) {
  const std::string key = "\nExecStart=";
  const auto at = service_unit.find(key);
  if (at == std::string::npos) return std::nullopt;
  const auto end = service_unit.find('\n', at + key.size());
  const std::string line = service_unit.substr(
      at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    if (line[i] != '"') return std::nullopt;
    std::string word;
    for (++i;; ++i) {
      if (i >= line.size()) return std::nullopt;
      const char c = line[i];
      if (c == '"') break;
      if (c == '\\') {
        if (i + 1 >= line.size()) return std::nullopt;
        const char next = line[++i];
        if (next == 'x') {
          // `i` stands on the x here, so both digits must lie inside the line. For \x0a they are 0
          // and 10, which makes byte 10, a line break.
          const int high = i + 2 < line.size() ? HexDigit(line[i + 1]) : -1;
          const int low = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
          if (high < 0 || low < 0) return std::nullopt;
          word += static_cast<char>(high * 16 + low);
          i += 2;
        } else {
          word += next;
        }
      } else if ((c == '%' || c == '$') && i + 1 < line.size() && line[i + 1] == c) {
        // A doubled percent or dollar sign stands for one; a single one is kept as it is.
        word += c;
        ++i;
      } else {
        word += c;
      }
    }
    // Steps over the closing quote on which the inner loop stopped.
    ++i;
    words.push_back(word);
  }
  if (words.empty()) return std::nullopt;
  return words;
}

// Undoes TaskDefinition: the program comes first, then the arguments split by the rules
// WindowsArgument quotes for. Without an Arguments element the program stands alone.
std::optional<std::vector<std::string>> CommandOfTask(const std::string& task_definition) {
  const auto program = Element(task_definition, "Command");
  if (!program) return std::nullopt;
  std::vector<std::string> words = {XmlUnescaped(*program)};
  const std::string line = XmlUnescaped(Element(task_definition, "Arguments").value_or(""));
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // Quotes may open and close inside a word; they only decide whether a blank ends it.
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        std::size_t run = 0;
        while (i + run < line.size() && line[i + run] == '\\') ++run;
        // Backslashes count only before a quote: there each pair stands for one.
        if (i + run < line.size() && line[i + run] == '"') {
          word.append(run / 2, '\\');
          // Three backslashes and a quote give one backslash and a literal quote, and `i` moves
          // onto that quote. With two, one backslash is written and `i` stops on the last of them,
          // so that the next turn sees the quote as an opening or closing one.
          if (run % 2 == 1) {
            word += '"';
            i += run;
          } else {
            i += run - 1;
          }
        } else {
          word.append(run, '\\');
          i += run - 1;
        }
      } else if (c == '"') {
        // Inside quotes a doubled quote stands for one literal quote and the quoting goes on.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          word += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
      } else {
        word += c;
      }
    }
    // Added even when empty, since a pair of quotes is an empty argument.
    words.push_back(word);
  }
  return words;
}

}  // namespace mero
