// Preloaded (LD_PRELOAD) into a show program by the shell's process tests, it
// stands for a broken GL driver: with SHOW_GL_FAULT=create the context cannot
// be created, with SHOW_GL_FAULT=make_current it cannot be made current. SDL
// is told the reason, as a real driver failure would.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

bool fault(const char* which) {
    const char* f = std::getenv("SHOW_GL_FAULT");
    return f && std::strcmp(f, which) == 0;
}

template <typename F>
F next_definition(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    if (fault("create")) {
        SDL_SetError("no usable OpenGL driver (test fault)");
        return nullptr;
    }
    return next_definition<SDL_GLContext (*)(SDL_Window*)>("SDL_GL_CreateContext")(window);
}

extern "C" int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    if (window && context && fault("make_current")) {
        SDL_SetError("the context was lost (test fault)");
        return -1;
    }
    return next_definition<int (*)(SDL_Window*, SDL_GLContext)>("SDL_GL_MakeCurrent")(window, context);
}
