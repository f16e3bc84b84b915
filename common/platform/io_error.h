#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace mero {

// The one exception of the file layer: a read, write, end-of-file test, size query,
// flush, rename or close that failed. Carries the path and the system's error code.
class IoError : public std::runtime_error {
 public:
  IoError(std::string path, int code);
  // For failures the system did not report with a code (a short write, a shrunk file).
  IoError(std::string path, int code, std::string reason);

  const std::string& path() const { return path_; }
  int code() const { return code_; }
  const std::string& reason() const { return reason_; }
  // "No space" is kept apart: on a removable medium it means the volume is full.
  bool NoSpace() const;
  // The run was asked to stop (see stop_request.h); no call failed.
  bool Stopped() const;
  // What the user should know besides the failure, said after it: where the room ran
  // out and what that means for the data; after a stop, what stayed as it was, which a
  // window says where its user pressed Anuluj. Set where that is known, on the way out.
  void AddAdvice(std::string advice) { advice_ = std::move(advice); }
  const std::string& advice() const { return advice_; }

 private:
  std::string path_;
  int code_;
  std::string reason_;
  std::string advice_;
};

// The reason given when the user's disk quota is used up.
inline constexpr const char* kQuotaExceededReason = "przekroczony przydział miejsca na dysku";

// The system's reason for an error code, in Polish where we know the code, else in the
// system's own words, translated where the system has Polish texts.
std::string SystemReason(int code);

// The system's own text for an errno code, in Polish where the system has it.
std::string SystemErrorText(int code);

// The text shown to the user for an I/O error: "Błąd wejścia/wyjścia (reason): path" and
// then, on a line of its own, any advice; or only that the run was stopped on request.
std::string DescribeIoError(const IoError& error);

}  // namespace mero
