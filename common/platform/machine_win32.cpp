/*
 * Answers the machine's questions with Win32 calls, turning Unix seconds into FILETIME ticks and
 * back for the time. Failures that are checked give a neutral value: offset 0, an empty name, the
 * folder as given, or no identity.
 */
#include <windows.h>

#include <string>

#include "common/platform/machine.h"
#include "common/platform/paths.h"
#include "common/platform/text_win32.h"

namespace mero {
namespace {

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;

// A second is 10,000,000 ticks, so 0 gives 116444736000000000 and 1 gives 116444736010000000,
// split into the two 32-bit halves of a FILETIME.
FILETIME FileTimeOf(std::int64_t when) {
  const auto ticks = static_cast<ULONGLONG>(when * 10000000 + kUnixEpochTicks);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

// The high half is widened before the shift, as a 32-bit value cannot be shifted by 32.
std::int64_t TicksOf(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

class Win32Machine : public Machine {
 public:
  std::int64_t Now() override {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return (TicksOf(now) - kUnixEpochTicks) / 10000000;
  }

  int UtcOffsetMinutes(std::int64_t when) override {
    const FILETIME utc_file = FileTimeOf(when);
    SYSTEMTIME utc;
    SYSTEMTIME local;
    FILETIME local_file;
    // The local clock's reading taken as if it were UTC: the difference is the offset.
    if (!::FileTimeToSystemTime(&utc_file, &utc) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
        !::SystemTimeToFileTime(&local, &local_file)) {
      return 0;
    }
    // When 12:00 UTC is 14:00 here, the difference is 72,000,000,000 ticks, which gives 120; west
    // of UTC it is negative.
    return static_cast<int>((TicksOf(local_file) - TicksOf(utc_file)) / (60 * 10000000LL));
  }

  std::string Name() override {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the buffer's size in characters and comes back as the name's length without the
    // terminating zero.
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &length)) return "";
    return Narrow(std::wstring_view(name, length));
  }

  std::string ResolvedFolder(const std::string& folder) override {
    const std::wstring wide = WidePath(folder);
    // Asked with no buffer, the call gives the size including the terminating zero; the second
    // call gives the length without it. For C:\a that is 5, then 4, so a length not below `needed`
    // means the result did not fit.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return folder;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return folder;
    full.resize(length);
    std::string text = Narrow(full);
    // The long-path prefix is the file calls' business, not the user's.
    if (text.rfind("\\\\?\\", 0) == 0) text.erase(0, 4);
    return WithTrailingSeparator(text);
  }

  std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) override {
    // A folder opens only for its attributes, and only with this flag.
    const HANDLE handle = ::CreateFileW(
        WidePath(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    // The flag lets folders be opened but does not keep files out, so the attribute decides.
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0 &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    // The file index is unique only within its volume, so the serial number goes with it.
    return FolderIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  }
};

}  // namespace

Machine& Machine::Default() {
  static Win32Machine machine;
  return machine;
}

}  // namespace mero
