#pragma once
// A shared library opened while the program runs rather than linked, and what is looked up in it:
// SDL, libpulse and Xlib for the window host, the video encoder for the headless one.

#include <string>

namespace zoomling {

class RuntimeLibrary {
 public:
  enum class Opening {
    kLoad,             // maps it, every symbol bound at once
    kIfLoadedAlready,  // only a library something else has mapped already
  };

  // Nothing opened: a library to move one into.
  RuntimeLibrary() = default;
  // Unusable, with the reason noted, when it cannot be opened.
  explicit RuntimeLibrary(const std::string& file_name, Opening opening = Opening::kLoad);
  RuntimeLibrary(RuntimeLibrary&& other) noexcept;
  RuntimeLibrary& operator=(RuntimeLibrary&& other) noexcept;
  RuntimeLibrary(const RuntimeLibrary&) = delete;
  RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;
  // Closes it, unless it is kept for the run.
  ~RuntimeLibrary();

  // Sets function to the address of the one named; nullptr, with the reason noted, when the
  // library or the function is missing. The first function it lacks makes it unusable.
  template <typename Function>
  void Find(const char* function_name, Function*& function) {
    function = reinterpret_cast<Function*>(FindAddress(function_name));
  }

  // It stays mapped for the rest of the run, as a linked library would, whatever becomes of this.
  void KeepForTheRun() { kept_for_the_run_ = true; }

  bool opened() const { return handle_ != nullptr; }
  bool usable() const { return handle_ != nullptr && error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void* FindAddress(const char* function_name);
  void Close();

  std::string file_name_;
  void* handle_ = nullptr;
  bool kept_for_the_run_ = false;
  std::string error_;
};

// A library's functions, looked up once into a table and kept for the run. Functions is a struct
// of function pointers; find_each looks every one of them up.
template <typename Functions>
class RuntimeFunctions {
 public:
  RuntimeFunctions(const char* file_name, void (*find_each)(RuntimeLibrary& library, Functions& functions)) {
    RuntimeLibrary library(file_name);
    find_each(library, functions_);
    library.KeepForTheRun();
    error_ = library.error();
  }

  // Nothing when the library or one of its functions is missing; error() says why.
  const Functions* functions() const { return error_.empty() ? &functions_ : nullptr; }
  const std::string& error() const { return error_; }

 private:
  Functions functions_;
  std::string error_;
};

}  // namespace zoomling
