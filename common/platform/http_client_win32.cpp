/*
 * Makes one HTTP GET through WinHTTP and gives an empty string for a 2xx status, else a Polish
 * sentence. Get splits the address, opens a session, a connection and a request, each from the one
 * before, then sends, waits for the answer's headers and reads the status. The WinHTTP functions
 * are reached through one shared table, which must be complete before any of them is called.
 * Handle objects close what was opened, in reverse order, on every way out.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <winhttp.h>

#include <string>

#include "common/platform/http_client.h"
#include "common/platform/system_library_win32.h"
#include "common/platform/text_win32.h"

namespace mero {
namespace {

template <class F>
F WinHttpFunction(const char* name) {
  return SystemFunction<F>(L"winhttp.dll", name);
}

// WinHTTP, loaded when the first call is made, not imported (system_library_win32.h).
struct WinHttp {
  // Each member's initialiser names the member's own type, so the pointer looked up has the
  // signature the header declares; decltype calls nothing and needs no import.
  decltype(&::WinHttpCrackUrl) crack_url = WinHttpFunction<decltype(crack_url)>("WinHttpCrackUrl");
  decltype(&::WinHttpOpen) open = WinHttpFunction<decltype(open)>("WinHttpOpen");
  decltype(&::WinHttpSetTimeouts) set_timeouts =
      WinHttpFunction<decltype(set_timeouts)>("WinHttpSetTimeouts");
  decltype(&::WinHttpConnect) connect = WinHttpFunction<decltype(connect)>("WinHttpConnect");
  decltype(&::WinHttpOpenRequest) open_request =
      WinHttpFunction<decltype(open_request)>("WinHttpOpenRequest");
  decltype(&::WinHttpSendRequest) send_request =
      WinHttpFunction<decltype(send_request)>("WinHttpSendRequest");
  decltype(&::WinHttpReceiveResponse) receive_response =
      WinHttpFunction<decltype(receive_response)>("WinHttpReceiveResponse");
  decltype(&::WinHttpQueryHeaders) query_headers =
      WinHttpFunction<decltype(query_headers)>("WinHttpQueryHeaders");
  decltype(&::WinHttpCloseHandle) close_handle =
      WinHttpFunction<decltype(close_handle)>("WinHttpCloseHandle");

  // Get asks this before it creates any Handle, whose destructor calls close_handle without a
  // check of its own.
  bool Complete() const {
    return crack_url && open && set_timeouts && connect && open_request && send_request &&
           receive_response && query_headers && close_handle;
  }
};

const WinHttp& Api() {
  static const WinHttp api;
  return api;
}

// Closes a WinHTTP handle.
class Handle {
 public:
  explicit Handle(HINTERNET handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr) Api().close_handle(handle_);
  }
  // A copy would close the same handle a second time.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

// Must come straight after the failed call, as a later one may overwrite the thread's last error.
// In a return statement the text is built before the Handle objects are destroyed, so closing them
// cannot change the code shown.
std::string Failed(const char* what) {
  return std::string(what) + " (kod " + std::to_string(::GetLastError()) + ")";
}

class WinHttpClient : public HttpClient {
 public:
  std::string Get(const std::string& url, std::chrono::milliseconds limit) override {
    const WinHttp& api = Api();
    if (!api.Complete()) return "brak biblioteki systemowej winhttp.dll";
    std::wstring wide = Widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!api.crack_url(wide.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
      return "niepoprawny adres (potrzebny http:// lub https://)";
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";
    // With no flags the session is synchronous: each later call returns when its work is done or
    // has failed.
    const Handle session(api.open(L"Zabezpiecz (Merolinta)", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (session.get() == nullptr) return Failed("nie można przygotować połączenia");
    const int ms = static_cast<int>(limit.count());
    api.set_timeouts(session.get(), ms, ms, ms, ms);
    const Handle connection(api.connect(session.get(), host.c_str(), parts.nPort, 0));
    if (connection.get() == nullptr) return Failed("nie można połączyć się z serwerem");
    // WinHTTP uses TLS because of this flag, not because of the port number.
    const Handle request(
        api.open_request(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                         WINHTTP_DEFAULT_ACCEPT_TYPES,
                         parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (request.get() == nullptr) return Failed("nie można przygotować zapytania");
    // The status can be queried only after the response's headers have been received.
    if (!api.send_request(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                          0, 0, 0) ||
        !api.receive_response(request.get(), nullptr)) {
      return Failed("połączenie nie powiodło się");
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    // The number flag has the status written as a DWORD instead of text; `size` must hold the
    // buffer's size beforehand.
    if (!api.query_headers(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      return Failed("serwer nie podał kodu odpowiedzi");
    }
    if (status < 200 || status > 299) return "serwer odpowiedział kodem " + std::to_string(status);
    return "";
  }
};

}  // namespace

HttpClient& HttpClient::Default() {
  static WinHttpClient client;
  return client;
}

}  // namespace mero
