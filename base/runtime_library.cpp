/*
 * Wraps dlopen, dlsym and dlclose around one owned handle. Opening and lookup share error_: a
 * failed open or the first function not found fills it and later misses leave it alone, so a
 * caller can look up everything and then ask once.
 */
#include "base/runtime_library.h"

#include <dlfcn.h>

#include <utility>

namespace zoomling {

RuntimeLibrary::RuntimeLibrary(const std::string& file_name, Opening opening) : file_name_(file_name) {
  // A library already mapped keeps the binding it was mapped with.
  const int flags = opening == Opening::kLoad ? RTLD_NOW | RTLD_LOCAL : RTLD_LAZY | RTLD_NOLOAD;
  handle_ = dlopen(file_name.c_str(), flags);
  if (handle_ != nullptr) return;
  // A library that RTLD_NOLOAD does not find may leave dlerror with nothing to say.
  const char* reason = dlerror();
  error_ = reason != nullptr ? reason : file_name_ + " is not loaded";
}

RuntimeLibrary::RuntimeLibrary(RuntimeLibrary&& other) noexcept
    : file_name_(std::move(other.file_name_)),
      handle_(std::exchange(other.handle_, nullptr)),
      kept_for_the_run_(other.kept_for_the_run_),
      error_(std::move(other.error_)) {}

RuntimeLibrary& RuntimeLibrary::operator=(RuntimeLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    file_name_ = std::move(other.file_name_);
    // The source is left without a handle, so its destructor closes nothing.
    handle_ = std::exchange(other.handle_, nullptr);
    kept_for_the_run_ = other.kept_for_the_run_;
    error_ = std::move(other.error_);
  }
  return *this;
}

RuntimeLibrary::~RuntimeLibrary() { Close(); }

void RuntimeLibrary::Close() {
  // A kept library loses only its handle here, so function addresses taken from it stay valid.
  if (handle_ != nullptr && !kept_for_the_run_) dlclose(handle_);
  handle_ = nullptr;
}

void* RuntimeLibrary::FindAddress(const char* function_name) {
  if (handle_ == nullptr) return nullptr;
  void* address = dlsym(handle_, function_name);
  if (address == nullptr && error_.empty()) error_ = file_name_ + " has no " + function_name;
  return address;
}

}  // namespace zoomling
