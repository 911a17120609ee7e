#include "hosts/window/sdl_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace zoomling {
namespace {

// The name SDL2's runtime library goes by on every Linux system.
constexpr char kSdlLibraryName[] = "libSDL2-2.0.so.0";

struct LoadedSdl {
  SdlFunctions functions;
  bool loaded = false;
  std::string error;
};

LoadedSdl Load() {
  LoadedSdl sdl;
  void* library = dlopen(kSdlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    sdl.error = reason != nullptr ? reason : kSdlLibraryName;
    return sdl;
  }
  // Each missing function is noted; the first one named is reason enough.
  auto symbol = [&](const char* name) {
    void* address = dlsym(library, name);
    if (address == nullptr && sdl.error.empty()) sdl.error = std::string(kSdlLibraryName) + " has no " + name;
    return address;
  };
#define ZOOMLING_SDL_LOAD(name) \
  sdl.functions.name = reinterpret_cast<decltype(sdl.functions.name)>(symbol("SDL_" #name));
  ZOOMLING_SDL_FUNCTIONS(ZOOMLING_SDL_LOAD)
#undef ZOOMLING_SDL_LOAD
  if (!sdl.error.empty()) return sdl;
  sdl.loaded = true;
  return sdl;
}

const LoadedSdl& TheSdl() {
  // The library stays mapped for the rest of the run, as a linked one would.
  static const LoadedSdl sdl = Load();
  return sdl;
}

}  // namespace

bool LoadSdl(std::string& error) {
  const LoadedSdl& sdl = TheSdl();
  if (!sdl.loaded) error = sdl.error;
  return sdl.loaded;
}

const SdlFunctions& Sdl() {
  const LoadedSdl& sdl = TheSdl();
  if (!sdl.loaded) throw std::runtime_error("cannot load SDL2: " + sdl.error);
  return sdl.functions;
}

}  // namespace zoomling
