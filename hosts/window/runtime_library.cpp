/*
 * Opens a library with dlopen and looks functions up in it; error_ keeps the first failed lookup,
 * so later ones don't replace it, and a failed open makes every Find return nullptr.
 */
#include "hosts/window/runtime_library.h"

#include <dlfcn.h>

namespace zoomling {

RuntimeLibrary::RuntimeLibrary(const char* file_name) : file_name_(file_name) {
  handle_ = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (handle_ != nullptr) return;
  const char* reason = dlerror();
  error_ = reason != nullptr ? reason : file_name_;
}

void* RuntimeLibrary::Find(const char* function_name) {
  if (handle_ == nullptr) return nullptr;
  void* address = dlsym(handle_, function_name);
  if (address == nullptr && error_.empty()) error_ = file_name_ + " has no " + function_name;
  return address;
}

}  // namespace zoomling
