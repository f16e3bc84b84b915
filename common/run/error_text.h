#pragma once

#include <exception>
#include <string>

#include "common/run/run_support.h"

namespace mero {

// What the user is told of an error that left an operation, in the window's error box and
// on the command line alike: an I/O error's description, otherwise the error's own text.
std::string DescribeError(std::exception_ptr error);

// The outcome of a run that `error` left: failed, with the error's description, and short
// of room where the error says so.
RunOutcome OutcomeOfError(std::exception_ptr error);

}  // namespace mero
