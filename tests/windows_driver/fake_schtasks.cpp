// The Task Scheduler's schtasks.exe as the Windows check plays it in the Wine prefix, put
// in place of Wine's own, which makes tasks but cannot show them (/Query). Keeps each
// task's definition in a file of its own beside itself, and answers what the programs
// ask: /Create /TN NAME /XML FILE [/F], /Query /TN NAME [/XML] (the definition in the OEM
// code page, as schtasks writes it to a pipe), /Delete /TN NAME /F. Appends each command
// line to schtasks.log there.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::wstring Folder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"schtasks-zadania\\";
}

std::string Bytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Oem(const std::wstring& text) {
  const int n = ::WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> words(args + 1, args + count);
  const std::wstring folder = Folder();
  ::CreateDirectoryW(folder.c_str(), nullptr);
  {
    std::wstring line = L"schtasks";
    for (const auto& word : words) line += L" " + word;
    std::ofstream log((folder + L"schtasks.log").c_str(), std::ios::app | std::ios::binary);
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), n, nullptr, nullptr);
    log << utf8 << "\n";
  }
  const auto value = [&](const wchar_t* option) -> std::wstring {
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (_wcsicmp(words[i].c_str(), option) == 0) return words[i + 1];
    }
    return L"";
  };
  const auto given = [&](const wchar_t* option) {
    for (const auto& word : words) {
      if (_wcsicmp(word.c_str(), option) == 0) return true;
    }
    return false;
  };
  const std::wstring name = value(L"/TN");
  const std::wstring task = folder + name + L".xml";
  if (name.empty()) {
    std::fputs("ERROR: Invalid syntax.\r\n", stderr);
    return 1;
  }
  if (given(L"/Create")) {
    const std::string definition = Bytes(value(L"/XML"));
    if (definition.size() < 2) {
      std::fputs("ERROR: The system cannot find the file specified.\r\n", stderr);
      return 1;
    }
    std::ofstream(task.c_str(), std::ios::binary) << definition;
    std::printf("SUCCESS: The scheduled task \"%s\" has successfully been created.\r\n",
                Oem(name).c_str());
    return 0;
  }
  const std::string stored = Bytes(task);
  if (stored.empty()) {
    std::fputs("ERROR: The system cannot find the file specified.\r\n", stderr);
    return 1;
  }
  if (given(L"/Delete")) {
    ::DeleteFileW(task.c_str());
    std::printf("SUCCESS: The scheduled task \"%s\" was successfully deleted.\r\n",
                Oem(name).c_str());
    return 0;
  }
  if (given(L"/Query")) {
    if (!given(L"/XML")) {
      std::printf("%s\r\n", Oem(name).c_str());
      return 0;
    }
    // UTF-16 after its byte order mark.
    std::wstring xml(reinterpret_cast<const wchar_t*>(stored.data() + 2), (stored.size() - 2) / 2);
    const std::string out = Oem(xml);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  std::fputs("ERROR: Invalid syntax.\r\n", stderr);
  return 1;
}
