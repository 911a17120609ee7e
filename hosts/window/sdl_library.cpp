/*
 * Keeps one table of SDL function pointers for the whole process, built at first use and shared by
 * LoadSdl, which reports a failure by its return value, and Sdl, which throws instead.
 */
#include "hosts/window/sdl_library.h"

#include <stdexcept>

#include "base/runtime_library.h"

namespace zoomling {
namespace {

// The name SDL2's runtime library goes by on every Linux system.
constexpr char kSdlLibraryName[] = "libSDL2-2.0.so.0";

void FindEach(RuntimeLibrary& library, SdlFunctions& functions) {
// Puts the prefix back on each listed name: X(Init) looks up "SDL_Init" for functions.Init.
#define ZOOMLING_SDL_FIND(name) library.Find("SDL_" #name, functions.name);
  ZOOMLING_SDL_FUNCTIONS(ZOOMLING_SDL_FIND)
#undef ZOOMLING_SDL_FIND
}

const RuntimeFunctions<SdlFunctions>& TheSdl() {
  static const RuntimeFunctions<SdlFunctions> sdl(kSdlLibraryName, FindEach);
  return sdl;
}

}  // namespace

bool LoadSdl(std::string& error) {
  if (TheSdl().functions() == nullptr) error = TheSdl().error();
  return TheSdl().functions() != nullptr;
}

const SdlFunctions& Sdl() {
  const SdlFunctions* functions = TheSdl().functions();
  if (functions == nullptr) throw std::runtime_error("cannot load SDL2: " + TheSdl().error());
  return *functions;
}

}  // namespace zoomling
