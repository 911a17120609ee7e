#include "hosts/window/pulse_library.h"

#include "hosts/window/runtime_library.h"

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
  RuntimeLibrary library(kPulseLibraryName);
#define ZOOMLING_PULSE_LOAD(name) \
  pulse.functions.name = reinterpret_cast<decltype(pulse.functions.name)>(library.Find("pa_" #name));
  ZOOMLING_PULSE_FUNCTIONS(ZOOMLING_PULSE_LOAD)
#undef ZOOMLING_PULSE_LOAD
  pulse.loaded = library.usable();
  pulse.error = library.error();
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
