#pragma once

#include <chrono>
#include <string>

namespace mero {

// Calls a web address, for a service that watches that the scheduled runs go on. Tests
// hand in a fake or call a server of their own on the loopback address.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Asks for `url` (HTTP GET) and waits at most `limit` for the whole answer. "" when the
  // server answered with success (a 2xx status, after any redirections); else why not,
  // in Polish. Never raises.
  virtual std::string Get(const std::string& url, std::chrono::milliseconds limit) = 0;

  // The machine's own.
  static HttpClient& Default();
  // One that calls nothing and says so.
  static HttpClient& None();
};

}  // namespace mero
