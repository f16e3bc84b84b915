/*
 * Sorts an exception by rethrowing it and catching it by type, once for the user's message and
 * once for the run's outcome.
 */
#include "common/run/error_text.h"

#include <stdexcept>

#include "common/platform/io_error.h"

namespace mero {

std::string DescribeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const IoError& e) {
    return DescribeIoError(e);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Nieoczekiwany błąd.";
  }
}

RunOutcome OutcomeOfError(std::exception_ptr error) {
  RunOutcome outcome;
  outcome.error = DescribeError(error);
  try {
    // Rethrown again because the text no longer tells whether room ran out.
    std::rethrow_exception(error);
  } catch (const IoError& e) {
    outcome.no_room = e.NoSpace();
  } catch (...) {
  }
  return outcome;
}

}  // namespace mero
