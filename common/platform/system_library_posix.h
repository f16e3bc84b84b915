#pragma once

#include <string>

namespace mero {

// A library of the system, loaded by its versioned name only when a run needs it, so that
// a program that never does starts without it and runs where it is not installed. Kept
// loaded to the end of the process.
class SystemLibrary {
 public:
  explicit SystemLibrary(const char* soname);

  // The loader's words when it could not be loaded; "" when it was.
  const std::string& failure() const { return failure_; }

  // The function `name` as `Function`, or null (with the reason in failure()).
  template <typename Function>
  Function Get(const char* name) {
    return reinterpret_cast<Function>(Symbol(name));
  }

 private:
  void* Symbol(const char* name);

  void* handle_ = nullptr;
  std::string failure_;
};

}  // namespace mero
