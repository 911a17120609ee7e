#include "hosts/window/sdl_library.h"

#include <stdexcept>

#include "hosts/window/runtime_library.h"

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
  RuntimeLibrary library(kSdlLibraryName);
#define ZOOMLING_SDL_LOAD(name) \
  sdl.functions.name = reinterpret_cast<decltype(sdl.functions.name)>(library.Find("SDL_" #name));
  ZOOMLING_SDL_FUNCTIONS(ZOOMLING_SDL_LOAD)
#undef ZOOMLING_SDL_LOAD
  sdl.loaded = library.usable();
  sdl.error = library.error();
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
