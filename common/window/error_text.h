#pragma once

#include <exception>
#include <string>

namespace mero {

// What the error box says about an error that left an operation: an I/O error's
// description, otherwise the error's own text.
std::string DescribeError(std::exception_ptr error);

}  // namespace mero
