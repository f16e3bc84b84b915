/*
 * Makes one HTTP GET through libcurl and boils it down to an empty string for a 2xx status or a
 * Polish sentence for a failure. The shared client keeps no data of its own: Get looks up the curl
 * functions, opens a handle for this one call, sets it up, runs the transfer and reads the status.
 * Transfer errors are put into words by Reason, while a status outside 2xx is reported by its
 * number.
 */
#include <curl/curl.h>

#include <string>

#include "common/platform/http_client.h"
#include "common/platform/system_library_posix.h"

namespace mero {
namespace {

// The answer's body is not wanted: only its status.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
  // libcurl takes a smaller count than it handed over as a write error and breaks off the
  // transfer, so the whole chunk is reported as consumed.
  return size * count;
}

// The failures a watched address meets most, in Polish; others in the library's words.
std::string Reason(CURLcode code, decltype(&curl_easy_strerror) strerror) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "nie znaleziono serwera o tej nazwie";
    case CURLE_COULDNT_CONNECT:
      return "serwer nie przyjmuje połączeń";
    case CURLE_OPERATION_TIMEDOUT:
      return "serwer nie odpowiedział w wyznaczonym czasie";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "adres nie zaczyna się od http:// ani https://";
    default:
      return strerror(code);
  }
}

// Through the system's libcurl, loaded only when a call is made.
class CurlClient : public HttpClient {
 public:
  std::string Get(const std::string& url, std::chrono::milliseconds limit) override {
    static SystemLibrary library("libcurl.so.4");
    const auto init = library.Get<decltype(&curl_easy_init)>("curl_easy_init");
    const auto setopt = library.Get<decltype(&curl_easy_setopt)>("curl_easy_setopt");
    const auto perform = library.Get<decltype(&curl_easy_perform)>("curl_easy_perform");
    const auto getinfo = library.Get<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
    const auto cleanup = library.Get<decltype(&curl_easy_cleanup)>("curl_easy_cleanup");
    const auto strerror = library.Get<decltype(&curl_easy_strerror)>("curl_easy_strerror");
    if (!init || !setopt || !perform || !getinfo || !cleanup || !strerror) {
      return "nie można załadować biblioteki libcurl (" + library.failure() + ")";
    }
    CURL* curl = init();
    if (curl == nullptr) return "nie można przygotować połączenia";
    setopt(curl, CURLOPT_URL, url.c_str());
    setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // libcurl does not follow redirections unless told to; a 301 would then be the final status
    // and count as a failure.
    setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(curl, CURLOPT_MAXREDIRS, 5L);
    setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
    // No alarm signal for the name lookup's time-out: the run's own signals stay its own.
    setopt(curl, CURLOPT_NOSIGNAL, 1L);
    setopt(curl, CURLOPT_USERAGENT, "Zabezpiecz (Merolinta)");
    // Without a callback libcurl would write the body to standard output.
    setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    std::string result;
    // CURLE_OK means only that an answer came: a 404 or 500 ends up here too, so the status is
    // checked separately.
    if (const CURLcode code = perform(curl); code != CURLE_OK) {
      result = "połączenie nie powiodło się (" + Reason(code, strerror) + ")";
    } else {
      long status = 0;
      getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      if (status < 200 || status > 299) {
        result = "serwer odpowiedział kodem " + std::to_string(status);
      }
    }
    cleanup(curl);
    return result;
  }
};

}  // namespace

HttpClient& HttpClient::Default() {
  static CurlClient client;
  return client;
}

}  // namespace mero
