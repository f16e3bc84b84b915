/*
 * Rethrows a captured exception so that the first matching handler chooses its text.
 */
#include "common/window/error_text.h"

#include <stdexcept>

#include "common/platform/io_error.h"

namespace mero {

// `error` must not be null: rethrowing a null pointer is undefined.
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

}  // namespace mero
