#include "hosts/window/pulse_library.h"

#include <dlfcn.h>

namespace zoomling {
namespace {

// The name libpulse's runtime library goes by on every Linux system.
constexpr char kPulseLibraryName[] = "libpulse.so.0";

struct LoadedPulse {
  PulseFunctions functions;
  bool loaded = false;
  std::string error;
};

LoadedPulse Load() {
  LoadedPulse pulse;
  void* library = dlopen(kPulseLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    pulse.error = reason != nullptr ? reason : kPulseLibraryName;
    return pulse;
  }
  auto symbol = [&](const char* name) {
    void* address = dlsym(library, name);
    if (address == nullptr && pulse.error.empty()) pulse.error = std::string(kPulseLibraryName) + " has no " + name;
    return address;
  };
#define ZOOMLING_PULSE_LOAD(name) \
  pulse.functions.name = reinterpret_cast<decltype(pulse.functions.name)>(symbol("pa_" #name));
  ZOOMLING_PULSE_FUNCTIONS(ZOOMLING_PULSE_LOAD)
#undef ZOOMLING_PULSE_LOAD
  pulse.loaded = pulse.error.empty();
  return pulse;
}

}  // namespace

const PulseFunctions* LoadPulse(std::string& error) {
  // The library stays mapped for the rest of the run, as a linked one would.
  static const LoadedPulse pulse = Load();
  if (!pulse.loaded) error = pulse.error;
  return pulse.loaded ? &pulse.functions : nullptr;
}

}  // namespace zoomling
