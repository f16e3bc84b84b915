#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mero::test {

// A small HTTP server of the test's own on 127.0.0.1, on a port the system picks: it
// records the request line of each call ("GET /zyje HTTP/1.1") and answers with `status`,
// or, `silent`, never answers, as a server that hangs.
class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(int status = 200, bool silent = false);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // False when it could not listen (the reason in failure()).
  bool listening() const { return listener_ >= 0; }
  const std::string& failure() const { return failure_; }
  std::string Url(const std::string& path) const;
  std::vector<std::string> Requests();

 private:
  void Serve();

  int status_;
  bool silent_;
  int listener_ = -1;
  int port_ = 0;
  std::string failure_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace mero::test
