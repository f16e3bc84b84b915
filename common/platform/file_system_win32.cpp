#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "common/platform/file_system.h"
#include "common/platform/io_error.h"
#include "common/platform/stop_request.h"

namespace mero {
namespace {

// IoError and SystemReason speak errno, so every Win32 code is translated here and only here.
int ErrnoFromWin32(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_READY:  // no medium in the drive
    default:
      return EIO;
  }
}

int LastErrno() {
  return ErrnoFromWin32(::GetLastError());
}

// ReadFile and WriteFile take a DWORD count.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

DWORD Chunk(std::size_t left) {
  return static_cast<DWORD>(std::min(left, kMaxChunk));
}

class Win32File final : public File {
 public:
  Win32File(std::string path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }

  const std::string& path() const override { return path_; }

  std::size_t Read(void* buffer, std::size_t n) override {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
      StopIfRequested();
      DWORD got = 0;
      if (!::ReadFile(Handle(), out + done, Chunk(n - done), &got, nullptr)) {
        throw IoError(path_, LastErrno());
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
        const IoError error(path_, LastErrno());
        if (error.NoSpace()) break;
        throw error;
      }
      if (put == 0) break;
      done += put;
    }
    return done;
  }

  bool Eof() override {
    LARGE_INTEGER pos{};
    if (!::SetFilePointerEx(Handle(), LARGE_INTEGER{}, &pos, FILE_CURRENT)) {
      throw IoError(path_, LastErrno());
    }
    return pos.QuadPart >= Size();
  }

  std::int64_t Size() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Handle(), &size)) throw IoError(path_, LastErrno());
    return size.QuadPart;
  }

  void Sync() override {
    if (!::FlushFileBuffers(Handle())) throw IoError(path_, LastErrno());
  }

  // Writing back starts on its own; only Sync waits for it.
  void StartSync() override {}

  void DoneReading() override {}

  // The system offers no way to drop one file's cached pages; flushing and rewinding is
  // the part that can be done.
  void DropCacheAndRewind() override {
    Sync();
    if (!::SetFilePointerEx(Handle(), LARGE_INTEGER{}, nullptr, FILE_BEGIN)) {
      throw IoError(path_, LastErrno());
    }
  }

  void Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle)) throw IoError(path_, LastErrno());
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
};

int OpenHandle(const std::string& path, DWORD access, DWORD disposition, FilePtr& out,
               DWORD flags = 0) {
  // Other programs may read and write the file meanwhile, as the programs always allowed.
  const HANDLE handle = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A folder refuses to open as a file; say so, as the POSIX layer does.
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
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

DWORD Attributes(const std::string& path) {
  return ::GetFileAttributesA(path.c_str());
}

// What stands at `path`, a reparse point not followed: 0 for a plain file, ENOENT for
// nothing, else the code ClearWorkingName refuses it with.
int Classify(const std::string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ELOOP;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : 0;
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

  // A read-only file refuses to be deleted, as it refuses to be opened for writing.
  int ClearWorkingName(const std::string& path) override {
    if (const int code = Classify(path); code != 0) return code == ENOENT ? 0 : code;
    if (!::DeleteFileA(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
      return LastErrno();
    }
    return 0;
  }

  bool FileExists(const std::string& path) override {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool DirExists(const std::string& path) override {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool Delete(const std::string& path) override { return ::DeleteFileA(path.c_str()) != 0; }

  // The folder ignores case, so the search alone finds the stored name.
  std::optional<FoundFile> Find(const std::string& dir, const std::string& name) override {
    // A wildcard would find some other file; the POSIX search takes names literally too.
    if (name.find_first_of("*?") != std::string::npos) return std::nullopt;
    WIN32_FIND_DATAA data{};
    const HANDLE search = ::FindFirstFileA((dir + name).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FoundFile> found;
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::int64_t size =
          (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      found = FoundFile{data.cFileName, size};
      break;
    } while (::FindNextFileA(search, &data));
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
    if (!::SetFileAttributesA(to.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes)) {
      return LastErrno();
    }
    return 0;
  }

  std::vector<std::string> ListFiles(const std::string& dir) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data{};
    const HANDLE search = ::FindFirstFileA((dir + "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        names.emplace_back(data.cFileName);
      }
    } while (::FindNextFileA(search, &data));
    ::FindClose(search);
    return names;
  }

  void Rename(const std::string& from, const std::string& to) override {
    if (!::MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw IoError(to, LastErrno());
    }
  }

  // Renames are written through and files are flushed with their entries, so a folder
  // needs no flush of its own; only a missing folder is reported, as elsewhere.
  void SyncDir(const std::string& dir) override {
    const std::string path = dir.empty() ? "." : dir;
    if (Attributes(path) == INVALID_FILE_ATTRIBUTES) throw IoError(path, LastErrno());
  }
};

}  // namespace

FileSystem& FileSystem::Default() {
  static Win32FileSystem instance;
  return instance;
}

}  // namespace mero
