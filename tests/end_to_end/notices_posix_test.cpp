#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform/http_client.h"
#include "common/platform/notifier.h"
#include "common/run/history.h"
#include "scripts/sample_set.h"
#include "tests/end_to_end/unattended_scene.h"
#include "tests/support/loopback_http_posix.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace mero {
namespace {

using unattended::Ran;
using unattended::UnattendedScene;

const char* const kSession = "/usr/bin/dbus-run-session";
const char* const kPython = "/usr/bin/python3";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// `text` as the server's JSON writes a string.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The real program, started as the scheduler starts it, on a session bus of its own
// whose notification service is the tests' (tests/support/notification_server.py): a
// failed backup sends one critical notice there, a good one none; a service that refuses
// it leaves the run's result as it was and the history saying so.
TEST(DesktopNotice, ReachesTheSessionsNotificationService) {
  if (::access(kSession, X_OK) != 0 ||
      test::RunProgram({kPython, "-c", "import dbus, gi.repository.GLib"}).code != 0) {
    GTEST_SKIP() << "dbus-run-session or python3-dbus and python3-gi are not installed "
                    "(scripts/setup installs them)";
  }
  const struct {
    const char* name;
    bool folder_there;
    bool refuse;
    int code;
    std::size_t notices;
  } rows[] = {
      {"a failed scheduled backup", false, false, 1, 1},
      {"a good scheduled backup", true, false, 0, 0},
      {"a service that refuses the notice", false, true, 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::TempDir tmp;
    const std::string program = tmp.Sub("program");
    WriteSampleProgramDir(program);
    const std::string backup = row.folder_there ? tmp.Sub("kopia") : tmp.path() + "brak";
    const std::string config = tmp.Sub("config");
    const std::string record = tmp.path() + "powiadomienia.json";
    std::vector<std::string> command = {kSession, "--", kPython, MERO_NOTIFICATION_SERVER, record};
    if (row.refuse) command.push_back("--refuse");
    command.insert(command.end(), {"--", ZABEZPIECZ_EXE, "--program-dir", program, "--folder",
                                   backup, "--scheduled"});
    const test::Ran ran = test::RunProgram(command, [&] {
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    });
    EXPECT_EQ(ran.code, row.code) << ran.err;
    const std::vector<std::string> notices = Lines(test::ReadFile(record));
    ASSERT_EQ(notices.size(), row.notices) << ran.err;
    const std::vector<HistoryEntry> history =
        ReadHistory(FileSystem::Default(), {config + kHistoryFileName, ""});
    ASSERT_EQ(history.size(), 1u);
    if (row.notices == 0) {
      EXPECT_EQ(history[0].message, "");
      continue;
    }
    const std::string& notice = notices[0];
    EXPECT_NE(notice.find("\"app\": \"Zabezpiecz\""), std::string::npos) << notice;
    EXPECT_NE(notice.find("\"urgency\": 2"), std::string::npos) << notice;
    EXPECT_NE(
        notice.find("\"summary\": " + Json("Zaplanowana archiwizacja danych nie została wykonana")),
        std::string::npos)
        << notice;
    const std::string body = Json("Folder kopii: " + backup + "/\nPodana ścieżka nie istnieje.");
    EXPECT_NE(notice.find("\"body\": " + body.substr(0, body.size() - 1)), std::string::npos)
        << notice;
    EXPECT_EQ(history[0].Named(kNoticeField),
              row.refuse ? "nie zostało pokazane: usługa powiadomień nie odpowiedziała (test "
                           "refused)"
                         : "");
  }
}

// A good scheduled backup calls the heartbeat address once, through the system's HTTP
// client, against a server on the loopback address; a failed one never; a server that
// answers with an error, none that listens, or one that never answers within the limit
// is noted in the history line and changes nothing else.
TEST(Heartbeat, OneCallPerGoodScheduledBackupAndAFailureOnlyNoted) {
  const struct {
    const char* name;
    bool folder_there;
    int status;  // 0: nothing listens
    bool silent;
    int code;
    std::size_t calls;
    std::string note;  // why the call failed, as the history line notes it; "" for none
  } rows[] = {
      {"a good scheduled backup", true, 200, false, 0, 1, ""},
      {"a failed scheduled backup", false, 200, false, 1, 0, ""},
      {"a server that answers with an error", true, 500, false, 0, 1,
       "serwer odpowiedział kodem 500"},
      {"nothing listens", true, 0, false, 0, 0,
       "połączenie nie powiodło się (serwer nie przyjmuje połączeń)"},
      {"a server that never answers", true, 200, true, 0, 1,
       "połączenie nie powiodło się (serwer nie odpowiedział w wyznaczonym czasie)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    UnattendedScene u;
    test::LoopbackHttpServer server(row.status, row.silent);
    ASSERT_TRUE(server.listening()) << server.failure();
    Env env{.fs = u.s.fs,
            .drives = u.s.drives,
            .machine = u.s.machine,
            .notifier = u.notifier,
            .http = HttpClient::Default()};
    u.context.heartbeat_url = server.Url("/zyje?kopia=1");
    if (row.status == 0) u.context.heartbeat_url = "http://127.0.0.1:1/zyje";
    u.context.heartbeat_limit = std::chrono::milliseconds(300);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCommand({"--program-dir", u.s.program, "--folder",
                                 row.folder_there ? u.s.dest : u.s.dest + "brak", "--scheduled"},
                                Program::kBackup, {"Użycie\n", "Wersja\n"}, unattended::Backup, env,
                                u.context, in, out, err, false);
    EXPECT_EQ(code, row.code) << err.str();
    const std::vector<std::string> calls = server.Requests();
    ASSERT_EQ(calls.size(), row.status == 0 ? 0u : row.calls);
    if (!calls.empty()) {
      EXPECT_EQ(calls[0], "GET /zyje?kopia=1 HTTP/1.1");
    }
    const std::vector<HistoryEntry> history = u.History();
    ASSERT_EQ(history.size(), 1u);
    if (row.code != 0) continue;
    EXPECT_EQ(history[0].result, HistoryResult::kSuccess);
    EXPECT_EQ(history[0].message, "");
    EXPECT_EQ(history[0].Named(kHeartbeatField),
              row.note.empty()
                  ? ""
                  : "nie został wysłany (" + u.context.heartbeat_url + "): " + row.note);
  }
}

}  // namespace
}  // namespace mero
