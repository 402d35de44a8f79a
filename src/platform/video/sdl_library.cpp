/*
 * Fills a table of SDL2 function pointers from the shared library, found by name while the program
 * runs. Code that wants SDL calls sdl_library() first, checks for nullptr and then calls through
 * the table, so the program itself need not be linked against SDL2.
 */
#include "platform/video/sdl_library.hpp"

#include "common/shared_library.hpp"

namespace tb::video {

// The static is initialised once, even with several threads calling, and a failed load is kept as
// well: installing SDL2 while the program runs changes nothing until it is restarted.
const SdlLibrary* sdl_library(std::string* error) {
    // Loaded once for the process, as the dynamic loader itself keeps it.
    static const LoadedTable<SdlLibrary> loaded =
        LoadedTable<SdlLibrary>::load("libSDL2-2.0.so.0", [](SharedLibrary& lib, SdlLibrary& t) {
            // The compiler cannot check that a string names the same function as the member beside
            // it, so the two must be kept in step by hand. A new member of SdlLibrary needs its
            // line here.
            lib.take("SDL_CreateRenderer", t.CreateRenderer);
            lib.take("SDL_CreateTexture", t.CreateTexture);
            lib.take("SDL_CreateWindow", t.CreateWindow);
            lib.take("SDL_Delay", t.Delay);
            lib.take("SDL_DestroyRenderer", t.DestroyRenderer);
            lib.take("SDL_DestroyTexture", t.DestroyTexture);
            lib.take("SDL_DestroyWindow", t.DestroyWindow);
            lib.take("SDL_GetCurrentVideoDriver", t.GetCurrentVideoDriver);
            lib.take("SDL_GetDisplayUsableBounds", t.GetDisplayUsableBounds);
            lib.take("SDL_GetError", t.GetError);
            lib.take("SDL_GetRendererOutputSize", t.GetRendererOutputSize);
            lib.take("SDL_GetTicks", t.GetTicks);
            // A later addition to SDL2 than most of its neighbours; an older library without it
            // counts as not usable.
            lib.take("SDL_GetTicks64", t.GetTicks64);
            lib.take("SDL_GetWindowSize", t.GetWindowSize);
            lib.take("SDL_InitSubSystem", t.InitSubSystem);
            lib.take("SDL_LockTexture", t.LockTexture);
            lib.take("SDL_PollEvent", t.PollEvent);
            lib.take("SDL_QuitSubSystem", t.QuitSubSystem);
            lib.take("SDL_RenderClear", t.RenderClear);
            lib.take("SDL_RenderCopy", t.RenderCopy);
            lib.take("SDL_RenderPresent", t.RenderPresent);
            lib.take("SDL_SetHint", t.SetHint);
            lib.take("SDL_SetRenderDrawColor", t.SetRenderDrawColor);
            lib.take("SDL_SetTextureScaleMode", t.SetTextureScaleMode);
            lib.take("SDL_UnlockTexture", t.UnlockTexture);
            lib.take("SDL_WaitEventTimeout", t.WaitEventTimeout);
            lib.take("SDL_WarpMouseInWindow", t.WarpMouseInWindow);
        });
    return loaded.get(error);
}

}  // namespace tb::video
