/*
 * Answers HTTP calls from one background thread, one call at a time. The constructor binds and
 * listens before it starts Serve(), so clients can connect as soon as it returns. Serve() appends
 * request lines under mutex_, Requests() copies them under the same lock, and the destructor ends
 * the loop through stop_.
 */
#include "tests/support/loopback_http_posix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mero::test {

LoopbackHttpServer::LoopbackHttpServer(int status, bool silent) : status_(status), silent_(silent) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port asks the system for a free one; getsockname() below reads back which it chose.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // Taken before close(), which may change errno.
    failure_ = std::strerror(errno);
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // The thread must be joined before the listener is closed, as it still polls it; the 20 ms poll
  // limit lets an idle loop see stop_ soon.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackHttpServer::Requests() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return requests_;
}

void LoopbackHttpServer::Serve() {
  std::vector<int> open;  // the silent server's calls, held open until the end
  while (!stop_) {
    pollfd wait{listener_, POLLIN, 0};
    if (::poll(&wait, 1, 20) <= 0) continue;
    const int call = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (call < 0) continue;
    std::string request;
    char buffer[1024];
    // Reads up to the blank line that ends the headers, and gives up after 2 seconds without data,
    // so a stalled client cannot hold the thread forever.
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd readable{call, POLLIN, 0};
      if (::poll(&readable, 1, 2000) <= 0) break;
      const ssize_t got = ::read(call, buffer, sizeof buffer);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      // Recorded before the answer goes out, so a client that has its answer finds the call in
      // Requests().
      requests_.push_back(request.substr(0, request.find("\r\n")));
    }
    if (silent_) {
      open.push_back(call);
      continue;
    }
    const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                               " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    if (::write(call, answer.data(), answer.size()) < 0) {
      // The client went away; its call is recorded all the same.
    }
    ::close(call);
  }
  for (const int call : open) ::close(call);
}

}  // namespace mero::test
