#pragma once
// A shared library opened when the window host starts rather than linked, and the functions
// looked up in it. The first function it lacks is reason enough to count it as missing.

#include <string>

namespace zoomling {

class RuntimeLibrary {
 public:
  // Stays mapped for the rest of the run, as a linked library would.
  explicit RuntimeLibrary(const char* file_name);

  // The function's address; nullptr, with the reason noted, when the library or the function is
  // missing.
  void* Find(const char* function_name);

  bool usable() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::string file_name_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace zoomling
