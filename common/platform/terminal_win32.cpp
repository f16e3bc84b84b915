#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

#include "common/platform/terminal.h"
#include "common/platform/text_win32.h"

namespace mero {
namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// A handle the process was given: a console, a file or a pipe.
bool IsSet(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The bytes of `text` up to the last whole UTF-8 character.
std::size_t WholeCharacters(const std::string& text) {
  std::size_t lead = text.size();
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return text.size();  // no lead byte: nothing to wait for
  const auto byte = static_cast<unsigned char>(text[lead - 1]);
  const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  return text.size() - (lead - 1) >= length ? text.size() : lead - 1;
}

// Writes to one of the standard handles, as it is when the text is written.
class StandardBuffer final : public std::streambuf {
 public:
  explicit StandardBuffer(DWORD which) : which_(which) { setp(buffer_, buffer_ + sizeof buffer_); }
  ~StandardBuffer() override { Flush(); }
  StandardBuffer(const StandardBuffer&) = delete;
  StandardBuffer& operator=(const StandardBuffer&) = delete;

 protected:
  int_type overflow(int_type ch) override {
    if (!Flush()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }

  int sync() override { return Flush() ? 0 : -1; }

 private:
  bool Flush() {
    pending_.append(pbase(), pptr());
    setp(buffer_, buffer_ + sizeof buffer_);
    const HANDLE handle = ::GetStdHandle(which_);
    if (!IsConsole(handle)) {
      const bool written = WriteAll(handle, pending_);
      pending_.clear();
      return written;
    }
    // A letter split between two flushes waits for the rest of its bytes.
    const std::size_t whole = WholeCharacters(pending_);
    const std::wstring wide = Widen(std::string_view(pending_).substr(0, whole));
    pending_.erase(0, whole);
    for (std::size_t done = 0; done < wide.size();) {
      DWORD put = 0;
      const auto n = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
      if (!::WriteConsoleW(handle, wide.data() + done, n, &put, nullptr) || put == 0) return false;
      done += put;
    }
    return true;
  }

  static bool WriteAll(HANDLE handle, const std::string& bytes) {
    if (!IsSet(handle)) return true;  // nowhere to write: dropped, as with a closed console
    for (std::size_t done = 0; done < bytes.size();) {
      DWORD put = 0;
      const auto n = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
      if (!::WriteFile(handle, bytes.data() + done, n, &put, nullptr) || put == 0) return false;
      done += put;
    }
    return true;
  }

  DWORD which_;
  char buffer_[1024];
  std::string pending_;
};

struct StandardStream {
  StandardStream(DWORD which, bool at_once) : buffer(which), stream(&buffer) {
    if (at_once) stream.setf(std::ios::unitbuf);
  }
  StandardBuffer buffer;
  std::ostream stream;
};

// Opens the console's device for one standard handle the process was not given.
void TakeFromConsole(DWORD which, const wchar_t* device, const char* crt_device, FILE* stream,
                     const char* mode) {
  if (IsSet(::GetStdHandle(which))) return;
  const HANDLE handle =
      ::CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  ::SetStdHandle(which, handle);
  // The C library took its streams from the handles at start and needs them anew.
  FILE* reopened = nullptr;
  (void)::freopen_s(&reopened, crt_device, mode, stream);
}

}  // namespace

bool StderrIsTerminal() {
  return IsConsole(::GetStdHandle(STD_ERROR_HANDLE));
}

int StderrColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) {
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    if (width > 0) return width;
  }
  return 80;
}

bool DisplayConfigured() {
  return true;
}

void LeaveOwnConsole() {
  DWORD processes[2];
  if (::GetConsoleProcessList(processes, 2) == 1) ::FreeConsole();
}

void UseParentConsole() {
  const bool all_given = IsSet(::GetStdHandle(STD_INPUT_HANDLE)) &&
                         IsSet(::GetStdHandle(STD_OUTPUT_HANDLE)) &&
                         IsSet(::GetStdHandle(STD_ERROR_HANDLE));
  // A program with a console of its own, or started with every handle redirected.
  if (all_given || ::GetConsoleWindow() != nullptr) return;
  // Started from Explorer or a shortcut there is no console to join; the exit code
  // still tells how the run ended.
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  TakeFromConsole(STD_INPUT_HANDLE, L"CONIN$", "CONIN$", stdin, "r");
  TakeFromConsole(STD_OUTPUT_HANDLE, L"CONOUT$", "CONOUT$", stdout, "w");
  TakeFromConsole(STD_ERROR_HANDLE, L"CONOUT$", "CONOUT$", stderr, "w");
}

std::ostream& StandardOutput() {
  static StandardStream out(STD_OUTPUT_HANDLE, false);
  return out.stream;
}

std::ostream& StandardError() {
  // Messages show at once, as on the C library's standard error.
  static StandardStream err(STD_ERROR_HANDLE, true);
  return err.stream;
}

}  // namespace mero
