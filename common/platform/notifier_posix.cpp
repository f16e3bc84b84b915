/*
 * Shows a notice on the Linux desktop by calling the freedesktop notification service over the
 * session's D-Bus. Show finds the bus address, looks up the libsystemd functions at run time,
 * opens its own connection, sends one Notify call and closes the connection again. An empty result
 * means the service answered; otherwise it is a Polish sentence with the reason. Between calls
 * only the loaded library stays, in a function static of Show.
 */
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/platform/io_error.h"
#include "common/platform/notifier.h"
#include "common/platform/system_library_posix.h"

namespace mero {
namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kObject = "/org/freedesktop/Notifications";
// How long the notification service may take to answer.
constexpr std::uint64_t kCallMicroseconds = 5'000'000;
// Urgency 2 ("critical"): the desktop keeps the notice until the user dismisses it.
constexpr std::uint8_t kCritical = 2;

// The session bus's address: as the session says, else the user's bus of the login.
std::string SessionBus() {
  if (const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS"); given != nullptr && *given) {
    return given;
  }
  // For user id 1000 this is /run/user/1000/bus. Where nothing is there the result is "", which
  // Show takes as having no session.
  const std::string path = "/run/user/" + std::to_string(::getuid()) + "/bus";
  return ::access(path.c_str(), F_OK) == 0 ? "unix:path=" + path : "";
}

// Through sd-bus of the system's libsystemd, loaded only when a notice is shown.
class DbusNotifier : public Notifier {
 public:
  std::string Show(const Notice& notice) override {
    const std::string address = SessionBus();
    if (address.empty())
      return "brak sesji użytkownika (magistrali D-Bus), w której można je pokazać";
    static SystemLibrary library("libsystemd.so.0");
    const auto bus_new = library.Get<decltype(&sd_bus_new)>("sd_bus_new");
    const auto set_address = library.Get<decltype(&sd_bus_set_address)>("sd_bus_set_address");
    const auto set_client = library.Get<decltype(&sd_bus_set_bus_client)>("sd_bus_set_bus_client");
    const auto set_timeout =
        library.Get<decltype(&sd_bus_set_method_call_timeout)>("sd_bus_set_method_call_timeout");
    const auto start = library.Get<decltype(&sd_bus_start)>("sd_bus_start");
    const auto call = library.Get<decltype(&sd_bus_call_method)>("sd_bus_call_method");
    const auto unref_reply = library.Get<decltype(&sd_bus_message_unref)>("sd_bus_message_unref");
    const auto error_free = library.Get<decltype(&sd_bus_error_free)>("sd_bus_error_free");
    const auto close = library.Get<decltype(&sd_bus_flush_close_unref)>("sd_bus_flush_close_unref");
    // One missing function gives up the notice here, before there is a connection to close.
    if (!bus_new || !set_address || !set_client || !set_timeout || !start || !call ||
        !unref_reply || !error_free || !close) {
      return "nie można załadować biblioteki libsystemd (" + library.failure() + ")";
    }
    sd_bus* bus = nullptr;
    if (const int code = bus_new(&bus); code < 0) return SystemErrorText(-code);
    // Each step runs only while the ones before it succeeded, so `code` keeps the first failure.
    // sd-bus reports errors as negative errno values, hence the minus signs. The client flag makes
    // the start say Hello to the bus, which must come before other calls.
    int code = set_address(bus, address.c_str());
    if (code >= 0) code = set_client(bus, 1);
    if (code >= 0) code = set_timeout(bus, kCallMicroseconds);
    if (code >= 0) code = start(bus);
    if (code < 0) {
      close(bus);
      return "nie można połączyć się z magistralą sesji " + address + " (" +
             SystemErrorText(-code) + ")";
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // The variadic arguments must follow the signature in number and type: program, id 0 for a new
    // notice, icon, summary, body, an array of 0 actions, 1 hint (urgency, a variant holding a
    // byte), and -1 for the service's own display time.
    code = call(bus, kService, kObject, kService, "Notify", &error, &reply, "susssasa{sv}i",
                notice.program.c_str(), std::uint32_t{0}, "dialog-error", notice.summary.c_str(),
                notice.body.c_str(), 0, 1, "urgency", "y", kCritical, std::int32_t{-1});
    std::string result;
    if (code < 0) {
      result = "usługa powiadomień nie odpowiedziała (" +
               (error.message != nullptr ? std::string(error.message) : SystemErrorText(-code)) +
               ")";
    }
    // Only now, as `result` has copied the message that `error` owns. After a failed call `reply`
    // is still null, which the unref accepts.
    unref_reply(reply);
    error_free(&error);
    close(bus);
    return result;
  }
};

}  // namespace

Notifier& Notifier::Default() {
  static DbusNotifier notifier;
  return notifier;
}

}  // namespace mero
