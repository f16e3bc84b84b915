/*
 * Checks the text a daily run is turned into for systemd and for the Windows Task Scheduler, and
 * what is read back from such text. A DailyRun goes through ServiceUnit, TimerUnit or
 * TaskDefinition; the result is searched for exact fragments, judged by SystemdStateProblem or
 * TaskProblem, or given to the readers, which must return the time and command it began with.
 * Everything here is strings, so no scheduler has to be present. The hostile folder names serve
 * both the first test and the last.
 */
#include "common/platform/schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/exec_line.h"

namespace mero {
namespace {

// Folder names that would change a command written carelessly.
const char* const kHostileNames[] = {
    "/srv/kopie z odstępem/",       "/srv/100%d %n %%/",
    "/srv/$HOME ${USER} $$/",       "/srv/\"cudzysłów\" i 'apostrof'/",
    "/srv/ukośnik\\n\\\\ \\x41\\/", "/srv/a;b ; c/",
    "/srv/tab\tnowa\nlinia/",       "-/@+!:/",
};

// Each name comes back from an ExecStart line as exactly the one word it was.
TEST(Schedule, ExecStartKeepsEveryWordWhole) {
  for (const char* name : kHostileNames) {
    SCOPED_TRACE(name);
    const auto words = test::SplitExecStart(SystemdWord(name));
    // Stops here on failure, since the next line dereferences the optional.
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(*words, std::vector<std::string>{name});
  }
  // Two hostile names in one command, one with percent signs and one with quotes, show that the
  // words also stay apart from each other once joined on a single ExecStart line.
  const DailyRun run{7,
                     5,
                     {"/opt/merolinta/Zabezpiecz", "--folder", kHostileNames[1], "--program-dir",
                      kHostileNames[3], "--scheduled"}};
  const std::string service = ServiceUnit(run);
  EXPECT_EQ(test::SplitExecStart(test::UnitValue(service, "ExecStart")), run.command);
  EXPECT_EQ(test::UnitValue(service, "Type"), "oneshot");
  const std::string timer = TimerUnit(run);
  // Hour 7 and minute 5 are written with two digits each.
  EXPECT_EQ(test::UnitValue(timer, "OnCalendar"), "*-*-* 07:05:00");
  EXPECT_EQ(test::UnitValue(timer, "Persistent"), "true");
  EXPECT_EQ(test::UnitValue(timer, "Unit"), kServiceName);
  EXPECT_EQ(test::UnitValue(timer, "WantedBy"), "timers.target");
}

// As the C runtime and CommandLineToArgvW split a command line.
TEST(Schedule, WindowsArgumentsAreQuotedAsTheyAreSplit) {
  const struct {
    std::string given;
    std::string written;
  } rows[] = {
      {"--scheduled", "--scheduled"},
      {"C:\\Merolinta\\", "C:\\Merolinta\\"},
      {"", "\"\""},
      {"D:\\Kopie danych\\", "\"D:\\Kopie danych\\\\\""},
      {"D:\\Zakład Łódź", "\"D:\\Zakład Łódź\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b c", "\"a\\\\\\\"b c\""},
      {"\\\\serwer\\kopie z odstępem\\\\", "\"\\\\serwer\\kopie z odstępem\\\\\\\\\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(WindowsArgument(row.given), row.written);
  }
}

TEST(Schedule, TheTaskDefinitionKeepsTheProgramApartFromItsArguments) {
  const DailyRun run{14,
                     30,
                     {"C:\\Program Files\\Merolinta & Co\\Zabezpiecz.exe", "--program-dir",
                      "C:\\Merolinta\\", "--folder", "D:\\Kopie <nowe>\\", "--scheduled"}};
  // The first word of the command becomes Command, without quotes despite its blanks; the others
  // are joined into Arguments.
  const std::string xml = TaskDefinition(run);
  EXPECT_NE(xml.find("<StartBoundary>2000-01-01T14:30:00</StartBoundary>"), std::string::npos);
  EXPECT_NE(xml.find("<DaysInterval>1</DaysInterval>"), std::string::npos);
  EXPECT_NE(xml.find("<StartWhenAvailable>true</StartWhenAvailable>"), std::string::npos);
  EXPECT_NE(xml.find("<Command>C:\\Program Files\\Merolinta &amp; Co\\Zabezpiecz.exe</Command>"),
            std::string::npos);
  // Two layers of escaping, in this order: the word is quoted for the command line, which doubles
  // its last backslash, and then the quotes and angle brackets are escaped for XML.
  EXPECT_NE(xml.find("<Arguments>--program-dir C:\\Merolinta\\ --folder "
                     "&quot;D:\\Kopie &lt;nowe&gt;\\\\&quot; --scheduled</Arguments>"),
            std::string::npos);
}

// What systemctl shows of the two units, and of the task schtasks gives back: only a
// loaded service with an active timer, and a task with its daily trigger and program,
// pass; anything else is said.
TEST(Schedule, TheSchedulersOwnAccountIsRead) {
  // The service's block comes first and the timer's second, parted by a blank line. An inactive
  // service passes, as a oneshot service rests between runs; the timer is the one that must be
  // active. An empty problem means that all is well.
  const struct {
    const char* name;
    std::string shown;
    std::string problem;
  } units[] = {
      {"both as they must be",
       "LoadState=loaded\nActiveState=inactive\n\nLoadState=loaded\nActiveState=active\n", ""},
      {"a service that did not load",
       "LoadState=bad-setting\nActiveState=inactive\n\nLoadState=loaded\nActiveState=active\n",
       "Usługa merolinta-kopia.service nie została wczytana (LoadState=bad-setting)."},
      {"a timer not found",
       "LoadState=loaded\nActiveState=inactive\n\nLoadState=not-found\nActiveState=inactive\n",
       "Licznik czasu merolinta-kopia.timer nie został wczytany (LoadState=not-found)."},
      {"one unit only", "LoadState=loaded\nActiveState=inactive\n",
       "systemctl nie podał stanu usługi i licznika czasu."},
      {"nothing", "", "systemctl nie podał stanu usługi i licznika czasu."},
  };
  for (const auto& row : units) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SystemdStateProblem(row.shown, kServiceName, kTimerName), row.problem);
  }
  const DailyRun run{7, 5, {"C:\\M & Co\\Zabezpiecz.exe", "--scheduled"}};
  std::string utf16;
  // A zero byte after each character makes UTF-16 in little-endian order, which holds only while
  // the definition is plain ASCII, so the run above keeps to ASCII. No byte order mark is put in
  // front.
  for (const char c : TaskDefinition(run)) utf16 += std::string{c, '\0'};
  // Each text is held against the same run, so the last two rows differ from it in one thing each:
  // 08:05 instead of 07:05, or another program at the right time.
  const struct {
    const char* name;
    std::string shown;
    std::string problem;
  } tasks[] = {
      {"the definition given", TaskDefinition(run), ""},
      {"the definition in UTF-16", utf16, ""},
      {"another time", TaskDefinition({8, 5, run.command}),
       "Zadanie \"Merolinta - archiwizacja danych\" nie ma codziennego wyzwalacza o 07:05."},
      {"another program", TaskDefinition({7, 5, {"C:\\Inny.exe"}}),
       "Zadanie \"Merolinta - archiwizacja danych\" nie uruchamia programu C:\\M & "
       "Co\\Zabezpiecz.exe."},
  };
  for (const auto& row : tasks) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TaskProblem(row.shown, run), row.problem);
  }
}

// What --history and a catch-up need of the schedule comes back from what was installed:
// the time and whether it is the daily backup or the weekly check; nothing from a text
// that holds no time.
TEST(Schedule, TheTimeComesBackFromTheTimerAndTheTask) {
  const struct {
    const char* name;
    int hour;
    int minute;
    bool weekly;
  } rows[] = {{"the daily backup", 2, 30, false},
              {"the weekly check", 23, 5, true},
              {"midnight", 0, 0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DailyRun run{row.hour, row.minute, {"Zabezpiecz", "--scheduled"}};
    run.weekly = row.weekly;
    // Both readers give the same kind of answer, so one loop holds the timer and the task to the
    // same row. Midnight makes sure that 0:00 counts as a time and not as none.
    for (const auto& read : {TimeOfTimer(TimerUnit(run)), TimeOfTask(TaskDefinition(run))}) {
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(read->hour, row.hour);
      EXPECT_EQ(read->minute, row.minute);
      EXPECT_EQ(read->weekly, row.weekly);
    }
  }
  EXPECT_NE(TaskDefinition({1, 0, {"x"}, true}).find("<DaysOfWeek><Sunday /></DaysOfWeek>"),
            std::string::npos);
  // Every text goes to both readers, also the one whose format it does not have. An hour of 25 is
  // out of range, and "daily" names no hour or minute to give back.
  for (const char* text : {"", "[Timer]\nOnCalendar=*-*-* 25:00:00\n", "<StartBoundary>x",
                           "[Timer]\nOnCalendar=daily\n"}) {
    EXPECT_FALSE(TimeOfTimer(text)) << text;
    EXPECT_FALSE(TimeOfTask(text)) << text;
  }
}

// The command comes back whole from the unit and from the task, whatever its folders are
// named; a text without one gives none.
TEST(Schedule, TheCommandComesBackFromTheUnitAndTheTask) {
  std::vector<std::string> names(std::begin(kHostileNames), std::end(kHostileNames));
  // An empty name must remain a word of its own, and a name made of two quotes must not be
  // mistaken for it. The others mix blanks, quotes, closing backslashes and characters that XML
  // reserves.
  names.insert(names.end(), {"", "D:\\Kopie danych\\", "a\\\"b c", "\\\\serwer\\x y\\\\",
                             "C:\\Zakład & <Łódź>\\", "\"\"", "x \"\" y"});
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The name stands between two other words, so one that is split, lost or runs on into its
    // neighbour changes the whole list.
    const DailyRun run{7, 5, {"/opt/Zabezpiecz", "--folder", name, "--scheduled"}};
    EXPECT_EQ(CommandOfService(ServiceUnit(run)), run.command);
    EXPECT_EQ(CommandOfTask(TaskDefinition(run)), run.command);
  }
  // No command comes from a unit without ExecStart, from a quote left open, or from arguments that
  // have no program.
  for (const char* text : {"", "[Service]\nType=oneshot\n", "[Service]\nExecStart=\"a\n",
                           "<Arguments>x</Arguments>"}) {
    EXPECT_FALSE(CommandOfService(text)) << text;
    EXPECT_FALSE(CommandOfTask(text)) << text;
  }
}

}  // namespace
}  // namespace mero
