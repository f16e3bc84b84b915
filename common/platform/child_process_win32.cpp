/*
 * Runs a child through CreateProcessW, with its output and errors caught in pipes. Located first
 * turns the program's name into a full path or a plain failure. Run then reads standard output on
 * the calling thread, handing it to the callback, while a second thread keeps the tail of standard
 * error. Both must finish before the exit code is taken and the result returned.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cerrno>
#include <thread>

#include "common/platform/child_process.h"
#include "common/platform/schedule.h"
#include "common/platform/stop_request.h"
#include "common/platform/text_win32.h"

namespace mero {
namespace {

constexpr std::size_t kErrorsKept = 64 * 1024;

// Owns one handle. Both null and INVALID_HANDLE_VALUE count as empty, since CreateFileW reports
// failure with the latter. put() does not close a handle already held, so it is for empty objects
// only.
class Handle {
 public:
  Handle() = default;
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE* put() { return &h_; }
  HANDLE get() const { return h_; }
  void Close() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// The colon counts as well, so a drive-relative name such as "C:tool.exe" is taken as a path and
// not looked for on the PATH.
bool HasSeparator(const std::wstring& name) {
  return name.find_first_of(L"\\/:") != std::wstring::npos;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A bare name is looked for in the folders of the PATH only, never in the current
// folder or the program's own, where anyone who may write there could plant one.
std::wstring Located(const std::string& program) {
  std::wstring name = Widen(program);
  // A path is used exactly as given, with no extension added; an empty result means not found.
  if (HasSeparator(name)) return IsFile(name) ? name : std::wstring();
  // Compared without regard to case: "tool" becomes "tool.exe", "TOOL.EXE" stays, and "tool.bat"
  // becomes "tool.bat.exe".
  if (name.size() < 4 || _wcsicmp(name.c_str() + name.size() - 4, L".exe") != 0) name += L".exe";
  const DWORD length = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (length == 0) return {};
  std::wstring path(length, L'\0');
  // The first call counts the terminating null and the second does not, so a PATH of 10 characters
  // gives 11, then 10, and the resize drops the null.
  path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), length));
  std::size_t at = 0;
  // For "C:\a;D:\b", 9 characters long, entries start at 0 and 5; the next start, 10, lies past
  // the end and stops the loop.
  while (at <= path.size()) {
    std::size_t end = path.find(L';', at);
    if (end == std::wstring::npos) end = path.size();
    std::wstring dir = path.substr(at, end - at);
    if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"')
      dir = dir.substr(1, dir.size() - 2);
    // An empty entry, as between two semicolons, would leave the bare name, which would be looked
    // up in the current folder.
    if (!dir.empty()) {
      if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
      if (IsFile(dir + name)) return dir + name;
    }
    at = end + 1;
  }
  return {};
}

class SystemPrograms : public ChildPrograms {
 public:
  ChildEnd Run(const ChildCommand& command) override {
    ChildEnd end;
    const std::wstring program = command.argv.empty() ? std::wstring() : Located(command.argv[0]);
    if (program.empty()) {
      end.missing = true;
      end.start_error = ENOENT;
      return end;
    }
    // Makes the pipe ends inheritable for the child. The read ends are taken out again below, as
    // only the parent uses them.
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    Handle out_read, out_write, err_read, err_write;
    if (!::CreatePipe(out_read.put(), out_write.put(), &inherit, 0) ||
        !::CreatePipe(err_read.put(), err_write.put(), &inherit, 0)) {
      end.start_error = EIO;
      return end;
    }
    ::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
    Handle null;
    *null.put() = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null.get();
    startup.hStdOutput = out_write.get();
    startup.hStdError = err_write.get();
    std::string line;
    for (const std::string& word : command.argv) {
      if (!line.empty()) line += ' ';
      line += WindowsArgument(word);
    }
    // CreateProcessW may write into the command line, so it gets a buffer of its own that can be
    // changed.
    std::wstring wide_line = Widen(line);
    PROCESS_INFORMATION process{};
    // The program is named apart from its command line, and no shell reads either.
    if (!::CreateProcessW(program.c_str(), wide_line.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
      const DWORD code = ::GetLastError();
      end.missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
                    code == ERROR_BAD_EXE_FORMAT || code == ERROR_ACCESS_DENIED;
      // System codes are reduced to errno values, the kind that start_error holds on POSIX too:
      // ENOENT for a missing program, EIO for the rest.
      end.start_error = end.missing ? ENOENT : EIO;
      return end;
    }
    Handle process_handle, thread_handle;
    *process_handle.put() = process.hProcess;
    *thread_handle.put() = process.hThread;
    // While the parent held a write end, the reads below would never come to an end.
    out_write.Close();
    err_write.Close();
    // Standard error is drained beside, so that a child that fills it never waits on us.
    std::thread errors([&] {
      char buffer[4096];
      DWORD got = 0;
      while (::ReadFile(err_read.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        end.errors.append(buffer, got);
        if (end.errors.size() > kErrorsKept) end.errors.erase(0, end.errors.size() - kErrorsKept);
      }
    });
    try {
      char buffer[64 * 1024];
      DWORD got = 0;
      while (true) {
        if (StopRequested() && !end.stopped) {
          end.stopped = true;
          ::TerminateProcess(process.hProcess, 1);
        }
        // Once every write end is closed the read fails with a broken pipe, so a failure here is
        // also the normal end of output.
        if (!::ReadFile(out_read.get(), buffer, sizeof buffer, &got, nullptr) || got == 0) break;
        if (command.on_output) command.on_output(buffer, got);
      }
    } catch (...) {
      ::TerminateProcess(process.hProcess, 1);
      // Destroying a thread that is still joinable would end the whole program, so it is joined
      // before the exception goes on.
      errors.join();
      ::WaitForSingleObject(process.hProcess, INFINITE);
      throw;
    }
    // The thread appends to end.errors, so it must be done before end is returned.
    errors.join();
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    // A stopped child carries the 1 given to TerminateProcess; -1 is reported instead, as for a
    // child ended by a signal.
    end.exit_code = end.stopped ? -1 : static_cast<int>(code);
    return end;
  }
};

}  // namespace

ChildPrograms& ChildPrograms::Default() {
  static SystemPrograms programs;
  return programs;
}

}  // namespace mero
