// SDL2, loaded when a window or the display probe first needs it, so that
// a program that never opens a window never loads SDL2 and the libraries
// it brings (sound, X11, Wayland). The entry points this code calls, taken
// from the library by name; their declarations come from SDL's header.
#pragma once
#include <SDL.h>

#include <string>

namespace tb::video {

struct SdlLibrary {
    decltype(&::SDL_CreateRenderer) CreateRenderer;
    decltype(&::SDL_CreateTexture) CreateTexture;
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_Delay) Delay;
    decltype(&::SDL_DestroyRenderer) DestroyRenderer;
    decltype(&::SDL_DestroyTexture) DestroyTexture;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&::SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_GetRendererOutputSize) GetRendererOutputSize;
    decltype(&::SDL_GetTicks) GetTicks;
    decltype(&::SDL_GetTicks64) GetTicks64;
    decltype(&::SDL_GetWindowSize) GetWindowSize;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_LockTexture) LockTexture;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_RenderClear) RenderClear;
    decltype(&::SDL_RenderCopy) RenderCopy;
    decltype(&::SDL_RenderPresent) RenderPresent;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_SetRenderDrawColor) SetRenderDrawColor;
    decltype(&::SDL_SetTextureScaleMode) SetTextureScaleMode;
    decltype(&::SDL_UnlockTexture) UnlockTexture;
    decltype(&::SDL_WaitEventTimeout) WaitEventTimeout;
    decltype(&::SDL_WarpMouseInWindow) WarpMouseInWindow;
};

// The library, loaded at the first call and kept for the rest of the run;
// nullptr, with the loader's reason in *error, when it is not installed or
// lacks an entry point.
const SdlLibrary* sdl_library(std::string* error = nullptr);

}  // namespace tb::video
