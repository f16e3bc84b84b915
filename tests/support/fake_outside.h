#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "common/platform/http_client.h"
#include "common/platform/notifier.h"

namespace mero::test {

// Records each notice; answers with `refusal` ("" for shown).
class RecordingNotifier : public Notifier {
 public:
  std::string Show(const Notice& notice) override {
    shown.push_back(notice);
    return refusal;
  }

  std::vector<Notice> shown;
  std::string refusal;
};

// Records each address called; answers with `failure` ("" for a success).
class RecordingHttp : public HttpClient {
 public:
  std::string Get(const std::string& url, std::chrono::milliseconds limit) override {
    called.push_back(url);
    limits.push_back(limit);
    return failure;
  }

  std::vector<std::string> called;
  std::vector<std::chrono::milliseconds> limits;
  std::string failure;
};

}  // namespace mero::test
