#include "platform/video/sdl_library.hpp"

#include <dlfcn.h>

namespace tb::video {

namespace {

constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

struct Loaded {
    SdlLibrary lib{};
    bool ok = false;
    std::string error;
};

template <typename F>
bool take(void* handle, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(::dlsym(handle, name));
    if (!out && error.empty()) error = std::string(kLibraryName) + " has no " + name;
    return out != nullptr;
}

Loaded load() {
    Loaded l;
    // Kept loaded to the end: SDL's threads and handlers may outlive any
    // one window.
    void* h = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = ::dlerror();
        l.error = why ? why : std::string("cannot load ") + kLibraryName;
        return l;
    }
    SdlLibrary& s = l.lib;
    bool ok = true;
#define TB_SDL_ENTRY(name) ok = take(h, "SDL_" #name, s.name, l.error) && ok
    TB_SDL_ENTRY(CreateRenderer);
    TB_SDL_ENTRY(CreateTexture);
    TB_SDL_ENTRY(CreateWindow);
    TB_SDL_ENTRY(Delay);
    TB_SDL_ENTRY(DestroyRenderer);
    TB_SDL_ENTRY(DestroyTexture);
    TB_SDL_ENTRY(DestroyWindow);
    TB_SDL_ENTRY(GetCurrentVideoDriver);
    TB_SDL_ENTRY(GetDisplayUsableBounds);
    TB_SDL_ENTRY(GetError);
    TB_SDL_ENTRY(GetRendererOutputSize);
    TB_SDL_ENTRY(GetTicks);
    TB_SDL_ENTRY(GetTicks64);
    TB_SDL_ENTRY(GetWindowSize);
    TB_SDL_ENTRY(InitSubSystem);
    TB_SDL_ENTRY(LockTexture);
    TB_SDL_ENTRY(PollEvent);
    TB_SDL_ENTRY(QuitSubSystem);
    TB_SDL_ENTRY(RenderClear);
    TB_SDL_ENTRY(RenderCopy);
    TB_SDL_ENTRY(RenderPresent);
    TB_SDL_ENTRY(SetHint);
    TB_SDL_ENTRY(SetRenderDrawColor);
    TB_SDL_ENTRY(SetTextureScaleMode);
    TB_SDL_ENTRY(UnlockTexture);
    TB_SDL_ENTRY(WaitEventTimeout);
    TB_SDL_ENTRY(WarpMouseInWindow);
#undef TB_SDL_ENTRY
    l.ok = ok;
    return l;
}

}  // namespace

const SdlLibrary* sdl_library(std::string* error) {
    // Loaded once for the process, as the dynamic loader itself keeps it.
    static const Loaded loaded = load();
    if (!loaded.ok && error) *error = loaded.error;
    return loaded.ok ? &loaded.lib : nullptr;
}

}  // namespace tb::video
