#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/platform/errors_win32.h"
#include "common/platform/file_system.h"
#include "common/platform/io_error.h"
#include "common/platform/stop_request.h"
#include "common/platform/text_win32.h"

namespace mero {
namespace {

// The entries of folder `dir` whose attributes `wanted` takes, "." and ".." left out; none
// when the folder cannot be read.
std::vector<std::string> NamesIn(const std::string& dir, bool (*wanted)(DWORD)) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data{};
  const HANDLE search = ::FindFirstFileW(WidePath(dir + "*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = data.cFileName;
    if (name != L"." && name != L".." && wanted(data.dwFileAttributes)) {
      names.push_back(Narrow(name));
    }
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
  return names;
}

// Other programs may read and write a file meanwhile, as the programs always allowed,
// and rename or delete it: a scanner that holds a fresh volume must not stop its swap.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ReadFile and WriteFile take a DWORD count.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

DWORD Chunk(std::size_t left) {
  return static_cast<DWORD>(std::min(left, kMaxChunk));
}

// Reads a file from the medium itself, past the system's cache. Such a handle takes
// only whole sectors into memory aligned to them, so it reads whole pages into a page
// of its own and hands them out piece by piece.
class MediumReader {
 public:
  static constexpr DWORD kBufferSize = 64 * 1024;

  // Takes `handle`, opened with FILE_FLAG_NO_BUFFERING; nullptr when no memory.
  static std::unique_ptr<MediumReader> Take(HANDLE handle) {
    void* buffer = ::VirtualAlloc(nullptr, kBufferSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (buffer == nullptr) {
      ::CloseHandle(handle);
      return nullptr;
    }
    return std::unique_ptr<MediumReader>(new MediumReader(handle, static_cast<char*>(buffer)));
  }
  ~MediumReader() {
    ::VirtualFree(buffer_, 0, MEM_RELEASE);
    ::CloseHandle(handle_);
  }
  MediumReader(const MediumReader&) = delete;
  MediumReader& operator=(const MediumReader&) = delete;

  // Up to n bytes into `out`; fewer only at the end. False with GetLastError() set.
  bool Read(char* out, std::size_t n, std::size_t& done) {
    done = 0;
    while (done < n) {
      if (at_ == filled_) {
        if (ended_) break;
        DWORD got = 0;
        if (!::ReadFile(handle_, buffer_, kBufferSize, &got, nullptr)) return false;
        // Only the end of the file gives a short read; the next read would no longer
        // start at a sector's edge.
        ended_ = got < kBufferSize;
        filled_ = got;
        at_ = 0;
        if (got == 0) break;
      }
      const std::size_t take = std::min<std::size_t>(n - done, filled_ - at_);
      std::memcpy(out + done, buffer_ + at_, take);
      at_ += static_cast<DWORD>(take);
      done += take;
      position_ += static_cast<std::int64_t>(take);
    }
    return true;
  }

  std::int64_t position() const { return position_; }

 private:
  MediumReader(HANDLE handle, char* buffer) : handle_(handle), buffer_(buffer) {}

  HANDLE handle_;
  char* buffer_;
  DWORD filled_ = 0;
  DWORD at_ = 0;
  bool ended_ = false;
  std::int64_t position_ = 0;
};

class Win32File final : public File {
 public:
  Win32File(std::string path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
  ~Win32File() override {
    reader_.reset();
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }

  const std::string& path() const override { return path_; }

  std::size_t Read(void* buffer, std::size_t n) override {
    auto* out = static_cast<char*>(buffer);
    const HANDLE handle = Handle();
    if (reader_) {
      StopIfRequested();
      std::size_t done = 0;
      if (!reader_->Read(out, n, done)) throw Win32IoError(path_, ::GetLastError());
      return done;
    }
    std::size_t done = 0;
    while (done < n) {
      StopIfRequested();
      DWORD got = 0;
      if (!::ReadFile(handle, out + done, Chunk(n - done), &got, nullptr)) {
        throw Win32IoError(path_, ::GetLastError());
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  std::size_t Write(const void* buffer, std::size_t n) override {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
      StopIfRequested();
      DWORD put = 0;
      if (!::WriteFile(Handle(), in + done, Chunk(n - done), &put, nullptr)) {
        const IoError error = Win32IoError(path_, ::GetLastError());
        if (error.NoSpace()) break;
        throw error;
      }
      if (put == 0) break;
      done += put;
    }
    return done;
  }

  bool Eof() override {
    const HANDLE handle = Handle();
    if (reader_) return reader_->position() >= Size();
    LARGE_INTEGER pos{};
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &pos, FILE_CURRENT)) {
      throw Win32IoError(path_, ::GetLastError());
    }
    return pos.QuadPart >= Size();
  }

  std::int64_t Size() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Handle(), &size)) throw Win32IoError(path_, ::GetLastError());
    return size.QuadPart;
  }

  void Sync() override {
    if (!::FlushFileBuffers(Handle())) throw Win32IoError(path_, ::GetLastError());
  }

  // Writing back starts on its own; only Sync waits for it.
  void StartSync() override {}

  void DoneReading() override {}

  // The system cannot drop one file's cached pages, so the reads from here on go through
  // a second handle that bypasses the cache. Where the file system refuses one, the
  // reads go on from the start of the file through the cache.
  void DropCacheAndRewind() override {
    // A file opened only for reading has nothing of its own to write back, and the
    // system refuses to flush it.
    if (!::FlushFileBuffers(Handle()) && ::GetLastError() != ERROR_ACCESS_DENIED) {
      throw Win32IoError(path_, ::GetLastError());
    }
    reader_.reset();
    const HANDLE unbuffered =
        ::CreateFileW(WidePath(path_).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                      FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (unbuffered != INVALID_HANDLE_VALUE) reader_ = MediumReader::Take(unbuffered);
    if (!::SetFilePointerEx(Handle(), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
      throw Win32IoError(path_, ::GetLastError());
    }
  }

  void Seek(std::int64_t offset) override {
    reader_.reset();
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    if (!::SetFilePointerEx(Handle(), to, nullptr, FILE_BEGIN)) {
      throw Win32IoError(path_, ::GetLastError());
    }
  }

  void Close() override {
    reader_.reset();
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle)) throw Win32IoError(path_, ::GetLastError());
  }

 private:
  HANDLE Handle() const {
    if (handle_ == INVALID_HANDLE_VALUE) throw IoError(path_, EBADF);
    return handle_;
  }

  // Every copy moves its blocks through here, so each stops at its next block.
  void StopIfRequested() const {
    if (StopRequested()) throw IoError(path_, EINTR);
  }

  std::string path_;
  HANDLE handle_;
  std::unique_ptr<MediumReader> reader_;
};

DWORD Attributes(const std::string& path) {
  return ::GetFileAttributesW(WidePath(path).c_str());
}

int LastErrno() {
  return ErrnoFromWin32(::GetLastError());
}

// What stands at `path`, a reparse point not followed: 0 for a plain file, ENOENT for
// nothing, else the code ClearWorkingName refuses it with.
int Classify(const std::string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ELOOP;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : 0;
}

int OpenHandle(const std::string& path, DWORD access, DWORD disposition, FilePtr& out,
               DWORD flags = 0) {
  const std::wstring wide = WidePath(path);
  HANDLE handle = INVALID_HANDLE_VALUE;
  const bool opened = RetryWhileShared([&] {
    handle = ::CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  });
  if (!opened) {
    const DWORD error = ::GetLastError();
    // A folder refuses to open as a file; say so, as the POSIX layer does.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return EISDIR;
    }
    return ErrnoFromWin32(error);
  }
  // Devices such as NUL or COM1 open too, but are no files.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return EINVAL;
  }
  out = std::make_unique<Win32File>(path, handle);
  return 0;
}

class Win32FileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, Access access, FilePtr& out) override {
    const DWORD rights = access == Access::Read ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE);
    return OpenHandle(path, rights, OPEN_EXISTING, out);
  }

  int Create(const std::string& path, FilePtr& out) override {
    if (const int code = ClearWorkingName(path)) return code;
    const int code = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, out,
                                FILE_FLAG_OPEN_REPARSE_POINT);
    // Something took the name after it was cleared: refuse it as if it had been there.
    if (code == EEXIST) {
      const int taken = Classify(path);
      return taken != 0 ? taken : EEXIST;
    }
    return code;
  }

  int Examine(const std::string& path) override { return Classify(path); }

  // A read-only file refuses to be deleted, as it refuses to be opened for writing.
  int ClearWorkingName(const std::string& path) override {
    if (const int code = Classify(path); code != 0) return code == ENOENT ? 0 : code;
    if (!Delete(path) && ::GetLastError() != ERROR_FILE_NOT_FOUND) return LastErrno();
    return 0;
  }

  std::optional<std::int64_t> ModifiedTime(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
      return std::nullopt;
    }
    // In units of 100 ns.
    const auto ticks = (std::int64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                       data.ftLastWriteTime.dwLowDateTime;
    return ticks * 100;
  }

  bool FileExists(const std::string& path) override {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool DirExists(const std::string& path) override {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool Delete(const std::string& path) override {
    const std::wstring wide = WidePath(path);
    return RetryWhileShared([&] { return ::DeleteFileW(wide.c_str()) != 0; }, true);
  }

  // The folder ignores case, so the search alone finds the stored name.
  std::optional<FoundFile> Find(const std::string& dir, const std::string& name) override {
    // A wildcard would find some other file; the POSIX search takes names literally too.
    if (name.find_first_of("*?") != std::string::npos) return std::nullopt;
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileW(WidePath(dir + name).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FoundFile> found;
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::int64_t size =
          (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      found = FoundFile{Narrow(data.cFileName), size};
      break;
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
    return found;
  }

  // The attributes a user sets on a file, which a replaced file keeps; a read-only file
  // is never replaced, so that one is left out.
  int CopyAccess(const std::string& from, const std::string& to) override {
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD wanted = Attributes(from);
    if (wanted == INVALID_FILE_ATTRIBUTES) return LastErrno();
    const DWORD current = Attributes(to);
    if (current == INVALID_FILE_ATTRIBUTES) return LastErrno();
    if (current & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return EINVAL;
    const DWORD attributes = (current & ~kKept) | (wanted & kKept);
    if (!::SetFileAttributesW(WidePath(to).c_str(),
                              attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes)) {
      return LastErrno();
    }
    return 0;
  }

  std::vector<std::string> ListFiles(const std::string& dir) override {
    return NamesIn(dir, [](DWORD attributes) {
      return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    });
  }

  std::vector<std::string> ListFolders(const std::string& dir) override {
    return NamesIn(dir, [](DWORD attributes) {
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
             !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    });
  }

  bool HoldsAnything(const std::string& dir) override {
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileW(WidePath(dir + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool holds = false;
    do {
      const std::wstring_view name = data.cFileName;
      holds = name != L"." && name != L"..";
    } while (!holds && ::FindNextFileW(search, &data));
    ::FindClose(search);
    return holds;
  }

  int CreateDir(const std::string& path) override {
    if (::CreateDirectoryW(WidePath(path).c_str(), nullptr)) return 0;
    return ErrnoFromWin32(::GetLastError());
  }

  bool RemoveDir(const std::string& path) override {
    const std::wstring wide = WidePath(path);
    // A link to a folder is a reparse point: removing it would not remove an empty folder.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return false;
    }
    return RetryWhileShared([&] { return ::RemoveDirectoryW(wide.c_str()) != 0; }, true);
  }

  std::int64_t FreeSpace(const std::string& dir) override {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(WidePath(dir.empty() ? ".\\" : dir).c_str(), &available, nullptr,
                               nullptr)) {
      return -1;
    }
    return static_cast<std::int64_t>(available.QuadPart);
  }

  void Rename(const std::string& from, const std::string& to) override {
    const std::wstring wide_from = WidePath(from);
    const std::wstring wide_to = WidePath(to);
    // Replacing is for files; the system refuses it for a folder.
    const DWORD attributes = ::GetFileAttributesW(wide_from.c_str());
    const DWORD flags =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
            ? MOVEFILE_WRITE_THROUGH
            : MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    const bool moved = RetryWhileShared(
        [&] { return ::MoveFileExW(wide_from.c_str(), wide_to.c_str(), flags) != 0; }, true);
    if (!moved) throw Win32IoError(to, ::GetLastError());
  }

  // Renames are written through and files are flushed with their entries, so a folder
  // needs no flush of its own; only a missing folder is reported, as elsewhere.
  void SyncDir(const std::string& dir) override {
    const std::string path = dir.empty() ? "." : dir;
    if (Attributes(path) == INVALID_FILE_ATTRIBUTES) throw Win32IoError(path, ::GetLastError());
  }
};

}  // namespace

FileSystem& FileSystem::Default() {
  static Win32FileSystem instance;
  return instance;
}

}  // namespace mero
