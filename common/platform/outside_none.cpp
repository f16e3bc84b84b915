/*
 * Replacements for the notifier and the HTTP client that reach nothing outside the program: each
 * call returns a fixed Polish text, and None hands out one shared object.
 */
#include "common/platform/http_client.h"
#include "common/platform/notifier.h"

namespace mero {
namespace {

class NoNotifier : public Notifier {
 public:
  std::string Show(const Notice&) override { return "brak usługi powiadomień"; }
};

class NoHttpClient : public HttpClient {
 public:
  std::string Get(const std::string&, std::chrono::milliseconds) override {
    return "brak połączenia z siecią";
  }
};

}  // namespace

Notifier& Notifier::None() {
  static NoNotifier none;
  return none;
}

HttpClient& HttpClient::None() {
  static NoHttpClient none;
  return none;
}

}  // namespace mero
