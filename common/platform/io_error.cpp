/*
 * Turns an error code and a path into an exception whose message is a Polish reason followed by
 * the path, and words the report shown for it. The code stays in the exception, so callers can
 * tell a requested stop or a full medium from other failures.
 */
#include "common/platform/io_error.h"

#include <cerrno>

namespace mero {

IoError::IoError(std::string path, int code) : IoError(std::move(path), code, SystemReason(code)) {}

// The base is built first, so the message copies both strings before the members move them away.
IoError::IoError(std::string path, int code, std::string reason)
    : std::runtime_error(reason + ": " + path),
      path_(std::move(path)),
      code_(code),
      reason_(std::move(reason)) {}

// The POSIX read and write loops retry a system EINTR, so from them this code means
// StopIfRequested threw.
bool IoError::Stopped() const {
  return code_ == EINTR;
}

// When this holds, Write returns a short count instead of throwing.
bool IoError::NoSpace() const {
#ifdef EDQUOT
  if (code_ == EDQUOT) return true;
#endif
  return code_ == ENOSPC || code_ == EFBIG;
}

std::string SystemReason(int code) {
  switch (code) {
    case ENOSPC:
      return "brak miejsca na nośniku";
    case EIO:
      return "błąd urządzenia";
    case EACCES:
    case EPERM:
      return "brak dostępu";
    case EROFS:
      return "nośnik tylko do odczytu";
    case ENOENT:
      return "brak pliku lub foldera";
    case EISDIR:
      return "to jest folder";
    case ELOOP:
      return "to jest dowiązanie, a nie plik";
    // OpenFd and OpenHandle give this code for devices.
    case EINVAL:
      return "to nie jest zwykły plik";
    case EINTR:
      return "przerwano na żądanie";
    case EEXIST:
      return "nazwę zajął w tej chwili inny plik";
    case EBUSY:
      return "plik jest zajęty";
    case ENAMETOOLONG:
      return "za długa nazwa lub ścieżka pliku";
#ifdef EDQUOT
    case EDQUOT:
      return kQuotaExceededReason;
#endif
    case ENOTDIR:
      return "część ścieżki nie jest folderem";
    case EXDEV:
      return "nie można przenieść pliku na inny dysk";
    case EBADF:
      return "plik nie jest otwarty";
    case ENOMEM:
      return "brak pamięci";
    default:
      return SystemErrorText(code);
  }
}

// A stop yields a fixed sentence without path or advice.
std::string DescribeIoError(const IoError& error) {
  if (error.Stopped()) return "Przerwano na żądanie (Ctrl+C lub polecenie zakończenia programu).";
  std::string text = "Błąd wejścia/wyjścia (" + error.reason() + "): " + error.path();
  if (!error.advice().empty()) text += "\n" + error.advice();
  return text;
}

}  // namespace mero
