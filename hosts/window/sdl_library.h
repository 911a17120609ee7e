#pragma once
// SDL2, loaded when the window host starts rather than when the program does: the headless host
// never maps it and the dozens of libraries it pulls in, which took nearly all of a start-up.
// The window host's files include this in place of <SDL.h> and call SDL as usual; each SDL
// function they call is named once in the list below and once as a macro at the end, and reaches
// the loaded library through a pointer.

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

// Every SDL function the window host calls, without its prefix.
#define ZOOMLING_SDL_FUNCTIONS(X) \
  X(CloseAudioDevice)             \
  X(CreateRGBSurfaceWithFormat)   \
  X(CreateWindow)                 \
  X(DestroyWindow)                \
  X(FillRect)                     \
  X(FreeSurface)                  \
  X(GameControllerClose)          \
  X(GameControllerGetJoystick)    \
  X(GameControllerOpen)           \
  X(GetCurrentDisplayMode)        \
  X(GetCurrentVideoDriver)        \
  X(GetDisplayUsableBounds)       \
  X(GetError)                     \
  X(GetWindowDisplayIndex)        \
  X(GetWindowFlags)               \
  X(GetWindowSurface)             \
  X(GetWindowWMInfo)              \
  X(Init)                         \
  X(InitSubSystem)                \
  X(JoystickInstanceID)           \
  X(LockAudioDevice)              \
  X(LockSurface)                  \
  X(MapRGB)                       \
  X(OpenAudioDevice)              \
  X(PauseAudioDevice)             \
  X(PeepEvents)                   \
  X(SetClipboardText)             \
  X(PumpEvents)                   \
  X(Quit)                         \
  X(QuitSubSystem)                \
  X(SetHint)                      \
  X(SetHintWithPriority)          \
  X(SetWindowFullscreen)          \
  X(SetWindowMinimumSize)         \
  X(SetWindowTitle)               \
  X(StartTextInput)               \
  X(UnlockAudioDevice)            \
  X(UnlockSurface)                \
  X(UpdateWindowSurface)          \
  X(UpdateWindowSurfaceRects)     \
  X(UpperBlit)                    \
  X(WaitEventTimeout)

namespace zoomling {

struct SdlFunctions {
#define ZOOMLING_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  ZOOMLING_SDL_FUNCTIONS(ZOOMLING_SDL_POINTER)
#undef ZOOMLING_SDL_POINTER
};

// Loads the library, once. False, with the reason, when it or one of its functions is missing.
bool LoadSdl(std::string& error);

// The loaded functions, loading them first if need be; throws when they cannot be had.
const SdlFunctions& Sdl();

}  // namespace zoomling

#define SDL_CloseAudioDevice ::zoomling::Sdl().CloseAudioDevice
#define SDL_CreateRGBSurfaceWithFormat ::zoomling::Sdl().CreateRGBSurfaceWithFormat
#define SDL_CreateWindow ::zoomling::Sdl().CreateWindow
#define SDL_DestroyWindow ::zoomling::Sdl().DestroyWindow
#define SDL_FillRect ::zoomling::Sdl().FillRect
#define SDL_FreeSurface ::zoomling::Sdl().FreeSurface
#define SDL_GameControllerClose ::zoomling::Sdl().GameControllerClose
#define SDL_GameControllerGetJoystick ::zoomling::Sdl().GameControllerGetJoystick
#define SDL_GameControllerOpen ::zoomling::Sdl().GameControllerOpen
#define SDL_GetCurrentDisplayMode ::zoomling::Sdl().GetCurrentDisplayMode
#define SDL_GetCurrentVideoDriver ::zoomling::Sdl().GetCurrentVideoDriver
#define SDL_GetDisplayUsableBounds ::zoomling::Sdl().GetDisplayUsableBounds
#define SDL_GetError ::zoomling::Sdl().GetError
#define SDL_GetWindowDisplayIndex ::zoomling::Sdl().GetWindowDisplayIndex
#define SDL_GetWindowFlags ::zoomling::Sdl().GetWindowFlags
#define SDL_GetWindowSurface ::zoomling::Sdl().GetWindowSurface
#define SDL_GetWindowWMInfo ::zoomling::Sdl().GetWindowWMInfo
#define SDL_Init ::zoomling::Sdl().Init
#define SDL_InitSubSystem ::zoomling::Sdl().InitSubSystem
#define SDL_JoystickInstanceID ::zoomling::Sdl().JoystickInstanceID
#define SDL_LockAudioDevice ::zoomling::Sdl().LockAudioDevice
#define SDL_LockSurface ::zoomling::Sdl().LockSurface
#define SDL_MapRGB ::zoomling::Sdl().MapRGB
#define SDL_OpenAudioDevice ::zoomling::Sdl().OpenAudioDevice
#define SDL_PauseAudioDevice ::zoomling::Sdl().PauseAudioDevice
#define SDL_PeepEvents ::zoomling::Sdl().PeepEvents
#define SDL_SetClipboardText ::zoomling::Sdl().SetClipboardText
#define SDL_PumpEvents ::zoomling::Sdl().PumpEvents
#define SDL_Quit ::zoomling::Sdl().Quit
#define SDL_QuitSubSystem ::zoomling::Sdl().QuitSubSystem
#define SDL_SetHint ::zoomling::Sdl().SetHint
#define SDL_SetHintWithPriority ::zoomling::Sdl().SetHintWithPriority
#define SDL_SetWindowFullscreen ::zoomling::Sdl().SetWindowFullscreen
#define SDL_SetWindowMinimumSize ::zoomling::Sdl().SetWindowMinimumSize
#define SDL_SetWindowTitle ::zoomling::Sdl().SetWindowTitle
#define SDL_StartTextInput ::zoomling::Sdl().StartTextInput
#define SDL_UnlockAudioDevice ::zoomling::Sdl().UnlockAudioDevice
#define SDL_UnlockSurface ::zoomling::Sdl().UnlockSurface
#define SDL_UpdateWindowSurface ::zoomling::Sdl().UpdateWindowSurface
#define SDL_UpdateWindowSurfaceRects ::zoomling::Sdl().UpdateWindowSurfaceRects
#define SDL_UpperBlit ::zoomling::Sdl().UpperBlit
#define SDL_WaitEventTimeout ::zoomling::Sdl().WaitEventTimeout
