#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include "common/platform/text_win32.h"

#include <windows.h>

#include <climits>
#include <vector>

namespace mero {
namespace {

int Length(std::size_t size) {
  return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

std::wstring ToWide(std::string_view bytes, UINT code_page, DWORD flags) {
  if (bytes.empty()) return {};
  const int n =
      ::MultiByteToWideChar(code_page, flags, bytes.data(), Length(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  if (n > 0) {
    ::MultiByteToWideChar(code_page, flags, bytes.data(), Length(bytes.size()), wide.data(), n);
  }
  return wide;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  return ToWide(utf8, CP_UTF8, 0);
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), Length(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  if (n > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), Length(wide.size()), utf8.data(), n, nullptr,
                          nullptr);
  }
  return utf8;
}

std::wstring WidePath(const std::string& utf8) {
  std::wstring path = Widen(utf8);
  // CreateDirectory stops 12 characters short of MAX_PATH, to leave room for a file name.
  if (path.size() < std::size_t{MAX_PATH - 12} || StartsWith(path, L"\\\\?\\")) return path;
  // The prefix turns off the system's clean-up of the path, so it is done here first:
  // relative parts resolved, forward slashes turned into backslashes.
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  if (StartsWith(full, L"\\\\.\\")) return full;  // a device, not a file
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string FromCodePage(std::string_view bytes, unsigned code_page) {
  return Narrow(ToWide(bytes, code_page, 0));
}

std::optional<std::string> ToCodePage(std::string_view utf8, unsigned code_page) {
  const std::wstring wide = ToWide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (!utf8.empty() && wide.empty()) return std::nullopt;
  if (wide.empty()) return std::string();
  // A system set to UTF-8 as its code page takes the text as it is.
  if (code_page == CP_UTF8 || (code_page == CP_ACP && ::GetACP() == CP_UTF8)) {
    return std::string(utf8);
  }
  BOOL lossy = FALSE;
  // WC_NO_BEST_FIT_CHARS: no "similar" letter in place of one the code page lacks.
  const int n = ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(),
                                      Length(wide.size()), nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), Length(wide.size()),
                        bytes.data(), n, nullptr, &lossy);
  if (lossy) return std::nullopt;
  return bytes;
}

}  // namespace mero
