/*
 * Does the environment and child process work of the test support through the Windows API, turning
 * UTF-8 text into wide strings on the way. A run opens inheritable handles on files in a temporary
 * folder, quotes the arguments into one command line, starts the program and waits for it. The
 * handles close at the end of their block, and only then are the output files read.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdlib>

#include "common/platform/text_win32.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace mero::test {
namespace {

// The C library's getenv is deprecated here.
std::optional<std::string> Get(const char* name) {
  const std::wstring wide = Widen(name);
  // This size counts the final null and the second call's length does not: "abc" gives 4, then 3,
  // so the resize drops the null.
  const DWORD size = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wide.c_str(), value.data(), size);
  value.resize(length);
  return Narrow(value);
}

void Set(const char* name, const char* value) {
  // An empty value removes the variable.
  ::_putenv_s(name, value != nullptr ? value : "");
}

// One argument as the C library's parser splits the command line again.
std::wstring Quoted(const std::wstring& arg) {
  // An empty argument needs its quotes, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  // No end condition here: backslashes at the very end still have to be counted and doubled.
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      // The closing quote follows, so each backslash is doubled: two at the end become four, and
      // the quote still closes.
      out.append(backslashes * 2, L'\\');
      break;
    }
    // Before a quote, n backslashes become 2n + 1, so one becomes three: a literal backslash and
    // an escaped quote. Before other characters they stay as they are.
    out.append(*it == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    out.push_back(*it);
  }
  return out + L"\"";
}

// Owns a handle and closes it once. Both failure values count as not ok, since CreateFileW reports
// failure with INVALID_HANDLE_VALUE and other calls with null.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

 private:
  HANDLE handle_;
};

HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  // TRUE makes the handle inheritable; without it the child could not use it as a standard stream.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(WidePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  old_ = Get(name);
  Set(name, value);
}

ScopedEnv::~ScopedEnv() {
  Set(name_, old_ ? old_->c_str() : nullptr);
}

std::string WhyReadOnlyFilesAreWritable() {
  TempDir temp;
  const std::wstring path = WidePath(temp.path() + "probe");
  {
    // This handle may write although the file is born read-only. It shares nothing, so it must
    // close before the second opening, which would otherwise fail whatever the mark does.
    const Handle created(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_READONLY, nullptr));
    if (!created.ok()) return "";
  }
  const bool writable = Handle(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr))
                            .ok();
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return writable ? "the read-only mark does not stop this process (Wine run as root)" : "";
}

Outcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                   const std::optional<std::string>& input) {
  TempDir io;
  const std::string in_path = input ? io.path() + "in" : "NUL";
  if (input) WriteFile(in_path, *input);
  const std::string err_path = io.path() + "err";
  const std::string out_path = io.path() + "out";
  Outcome outcome;
  {
    const Handle in(Inheritable(in_path, GENERIC_READ, OPEN_EXISTING));
    const Handle out(Inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS));
    const Handle err(Inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS));
    // The code is still -1 here and both texts are empty, as when the program does not start.
    if (!in.ok() || !out.ok() || !err.ok()) return outcome;
    // The program's name comes first, as its argv[0]. CreateProcessW may write into this buffer,
    // so it cannot be const.
    std::wstring command = Quoted(Widen(exe));
    for (const auto& arg : args) command += L" " + Quoted(Widen(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(Widen(exe).c_str(), command.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
      return outcome;
    }
    const Handle child(process.hProcess);
    const Handle thread(process.hThread);
    ::WaitForSingleObject(child.get(), INFINITE);
    DWORD code = 0;
    // Codes above the int range turn negative: 0xC0000005 comes back as -1073741819.
    if (::GetExitCodeProcess(child.get(), &code)) outcome.code = static_cast<int>(code);
  }
  outcome.err = ReadFile(err_path);
  outcome.out = ReadFile(out_path);
  return outcome;
}

}  // namespace mero::test
