// SDL2 backend of the windowing calls: one window, one GL context, a message
// queue that turns SDL events into the few messages the shell handles.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gl_driver_resident.h"
#include "platform/window.h"

namespace platform {

// One record per create_window, owned by g_windows. sdl stays null until choose_pixel_format makes
// the SDL window, and is null again after destroy_window. fullscreen_mode lets
// restore_display_mode undo only a switch that change_display_mode made.
struct window {
    SDL_Window* sdl = nullptr;
    window_proc proc = nullptr;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    bool popup = false;
    bool alive = false;
    bool fullscreen_mode = false;
};

namespace {

// The context the drawing code needs: a compatibility one for the legacy calls,
// or OpenGL ES 3 where they go through the fixed-function layer.
void request_context_profile() {
#ifdef SHOW_GL_ES3
    // SDL reads these attributes when the window and context are made, so both choose_pixel_format
    // and offscreen_gl call this before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
#endif
}

}  // namespace

namespace {

// Window records stay valid until video_close, so a destroyed window still
// answers window_alive and takes messages; video_close releases them.
std::vector<std::unique_ptr<window>> g_windows;

// What set_vsync last asked for. Only make_current reads it.
bool g_vsync = true;
// Whether a swap waits for the display. Without that wait (no vsync, or the
// offscreen driver) each swap finishes the frame, so that queued frames
// cannot pile up faster than they are drawn.
bool g_swap_waits = false;
Uint32 g_quit_event = 0;
bool g_video_open = false;

Uint32 quit_event_type() {
    // The type is registered on first use, so translate and post_quit_message agree on it
    // whichever runs first.
    if (g_quit_event == 0) g_quit_event = SDL_RegisterEvents(1);
    return g_quit_event;
}

// The keys the rehearsal mode reads, as MSG_KEY; MSG_OTHER for the rest.
message translate_key(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT: return {MSG_KEY, KEY_LEFT};
    case SDLK_RIGHT: return {MSG_KEY, KEY_RIGHT};
    case SDLK_UP: return {MSG_KEY, KEY_UP};
    case SDLK_DOWN: return {MSG_KEY, KEY_DOWN};
    case SDLK_HOME: return {MSG_KEY, KEY_HOME};
    case SDLK_PAGEUP: return {MSG_KEY, KEY_PAGE_UP};
    case SDLK_PAGEDOWN: return {MSG_KEY, KEY_PAGE_DOWN};
    case SDLK_PAUSE: return {MSG_KEY, KEY_PAUSE};
    case SDLK_p: return {MSG_KEY, 'p'};
    case SDLK_l: return {MSG_KEY, 'l'};
    case SDLK_h: return {MSG_KEY, 'h'};
    default: return {MSG_OTHER, 0};
    }
}

// Our translation of one SDL event; MSG_OTHER for everything the shell leaves alone.
message translate(const SDL_Event& e) {
    // The registered type is only known at run time and cannot be a case label, so it is tested
    // before the switch.
    if (e.type == quit_event_type()) return {MSG_QUIT, static_cast<int>(e.user.code)};
    switch (e.type) {
    // Both the system's quit and a window's close button become MSG_CLOSE. The window procedure
    // decides whether to post the real quit message.
    case SDL_QUIT:
        return {MSG_CLOSE, 0};
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return {MSG_CLOSE, 0};
        break;
    case SDL_AUDIODEVICEREMOVED:
        // Only output devices count; a capture device going away stays MSG_OTHER.
        if (!e.adevice.iscapture) return {MSG_SOUND_REMOVED, static_cast<int>(e.adevice.which)};
        break;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) return {MSG_CHAR, 27};
        if (e.key.keysym.sym == SDLK_SPACE) return {MSG_CHAR, 32};
        return translate_key(e.key.keysym.sym);
    default:
        break;
    }
    return {MSG_OTHER, 0};
}

}  // namespace

bool video_open(std::string& reason) {
    if (g_video_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        reason = SDL_GetError();
        return false;
    }
    g_video_open = true;
    // The quit type is registered here so it exists before any window does. Calling video_open
    // again while it is open does nothing.
    quit_event_type();
    return true;
}

void video_close() {
    // Any SDL window still open is destroyed and every record is freed, so every window pointer
    // handed out before is invalid afterwards. The subsystems shut only when video_open succeeded.
    for (const auto& w : g_windows)
        if (w->sdl) SDL_DestroyWindow(w->sdl);
    g_windows.clear();
    if (!g_video_open) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_video_open = false;
}

int screen_width() {
    SDL_DisplayMode m;
    return SDL_GetDesktopDisplayMode(0, &m) == 0 ? m.w : 0;
}

int screen_height() {
    SDL_DisplayMode m;
    return SDL_GetDesktopDisplayMode(0, &m) == 0 ? m.h : 0;
}

window* create_window(const char* title, int x, int y, int width, int height, bool popup, window_proc proc) {
    // The record is stored and marked alive before MSG_CREATE, so the procedure's calls
    // (choose_pixel_format, create_context) find a live window. Those calls create the SDL window.
    g_windows.push_back(std::make_unique<window>());
    window* w = g_windows.back().get();
    w->proc = proc;
    w->title = title ? title : "";
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->popup = popup;
    w->alive = true;
    send_message(w, {MSG_CREATE, 0});
    return w;
}

void show_window(window* w) {
    if (w && w->sdl) SDL_ShowWindow(w->sdl);
}

void show_cursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void destroy_window(window* w) {
    if (!w || !w->alive) return;
    // MSG_DESTROY arrives while the SDL window still exists, so the procedure can still use its
    // context. The record itself stays in g_windows.
    send_message(w, {MSG_DESTROY, 0});
    w->alive = false;
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    w->sdl = nullptr;
}

bool window_alive(const window* w) { return w && w->alive; }

int choose_pixel_format(window* w, const pixel_format_request& req) {
    if (!w) return 0;
    // Resetting first keeps attributes from an earlier window or offscreen_gl from carrying over.
    // A minimum of 1 bit per channel accepts any colour depth.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, req.double_buffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, req.depth_bits);
    // Colour bits of 8 is the minimum the show asks for; true colour always satisfies it.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 1);
    request_context_profile();
    if (!w->sdl) {
        // The window is created hidden until show_window. A popup has no border.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (w->popup) flags |= SDL_WINDOW_BORDERLESS;
        w->sdl = SDL_CreateWindow(w->title.c_str(), w->x, w->y, w->width, w->height, flags);
        if (!w->sdl) return 0;
    }
    // The SDL pixel format value serves as the format number, and set_pixel_format accepts only
    // that same value. An unknown format is 0, which reads as none fits.
    return static_cast<int>(SDL_GetWindowPixelFormat(w->sdl));
}

int set_pixel_format(window* w, int format) {
    if (!w || !w->sdl || format == 0) return 0;
    return static_cast<int>(SDL_GetWindowPixelFormat(w->sdl)) == format ? 1 : 0;
}

bool describe_pixel_format(window* w, pixel_format_info& info) {
    info = {};
    if (!w || !w->sdl) return false;
    Uint32 f = SDL_GetWindowPixelFormat(w->sdl);
    int bpp;
    Uint32 r, g, b, a;
    if (!SDL_PixelFormatEnumToMasks(f, &bpp, &r, &g, &b, &a)) return false;
    // For example, mask 0x00FF0000 shifts right 16 times, then counts 8 set bits: shift 16, bits
    // 8.
    auto bits_shift = [](Uint32 mask, int& bits, int& shift) {
        bits = shift = 0;
        if (!mask) return;
        while (!(mask & 1u)) { mask >>= 1; ++shift; }
        while (mask & 1u) { mask >>= 1; ++bits; }
    };
    info.color_bits = bpp;
    bits_shift(r, info.red_bits, info.red_shift);
    bits_shift(g, info.green_bits, info.green_shift);
    bits_shift(b, info.blue_bits, info.blue_shift);
    info.color_index = SDL_ISPIXELFORMAT_INDEXED(f);
    info.need_palette = info.color_index;
    return true;
}

gl_context create_context(window* w) {
    if (!w || !w->sdl) return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(w->sdl);
    // The driver libraries are pinned as soon as a context exists, which keep_gl_driver_resident
    // requires.
    if (context) keep_gl_driver_resident();
    return context;
}

bool make_current(window* w, gl_context c) {
    if (!w || !c) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    if (SDL_GL_MakeCurrent(w->sdl, c) != 0) return false;
    const bool interval_set = SDL_GL_SetSwapInterval(g_vsync ? 1 : 0) == 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    // The offscreen and dummy drivers have no display to wait for. With vsync on and the interval
    // accepted, "x11" makes swaps wait, while "offscreen" leaves g_swap_waits false, so every swap
    // is followed by glFinish.
    const bool real_display = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    g_swap_waits = g_vsync && interval_set && real_display;
    return true;
}

void delete_context(gl_context c) {
    if (c) SDL_GL_DeleteContext(c);
}

std::string gl_error() {
    const char* reason = SDL_GetError();
    return reason && *reason ? reason : "no reason given";
}

void set_vsync(bool on) { g_vsync = on; }

void swap_buffers(window* w) {
    if (!w || !w->sdl) return;
    SDL_GL_SwapWindow(w->sdl);
    if (!g_swap_waits) glFinish();
}

// The swap returns once the frame is drawn (it waits, or glFinish does).
double drawn_after_swap() { return 0.0; }

int change_display_mode(window* w, int width, int height) {
    if (!w || !w->sdl) return -1;
    SDL_DisplayMode want{}, got{};
    want.w = width;
    want.h = height;
    // A closest mode of another size counts as no such mode. Asking for 640x480 and getting
    // 800x600 returns -2.
    if (!SDL_GetClosestDisplayMode(0, &want, &got) || got.w != width || got.h != height) return -2;
    if (SDL_SetWindowDisplayMode(w->sdl, &got) != 0) return -1;
    if (SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN) != 0) return -1;
    w->fullscreen_mode = true;
    return 0;
}

void restore_display_mode(window* w) {
    if (w && w->sdl && w->fullscreen_mode) {
        SDL_SetWindowFullscreen(w->sdl, 0);
        w->fullscreen_mode = false;
    }
}

bool peek_message() {
    // Pumping moves pending system events into SDL's queue before the peek. The peeked event stays
    // queued for get_message.
    SDL_PumpEvents();
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

int get_message(message& out) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) return -1;
    out = translate(e);
    // Only the event posted by post_quit_message gives 0. SDL_QUIT arrives as MSG_CLOSE and gives
    // 1.
    return out.kind == MSG_QUIT ? 0 : 1;
}

void dispatch_message(window* w, const message& m) {
    // Both dispatch and send call the procedure at once, and neither checks alive, so a destroyed
    // window's procedure is still called.
    if (w && w->proc) w->proc(w, m);
}

void send_message(window* w, const message& m) {
    if (w && w->proc) w->proc(w, m);
}

void post_quit_message(int code) {
    SDL_Event e{};
    e.type = quit_event_type();
    e.user.code = code;
    SDL_PushEvent(&e);
}

int default_window_proc(window*, const message&) { return 0; }

void message_box(window* w, const char* text, const char* caption) {
    // When the box cannot be shown, the text goes to standard output. "bad" gets a newline added,
    // while "bad\n" is printed as it is.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, w ? w->sdl : nullptr) != 0) {
        std::printf("%s: %s", caption, text);
        size_t n = std::char_traits<char>::length(text);
        if (n == 0 || text[n - 1] != '\n') std::printf("\n");
        std::fflush(stdout);
    }
}

int64_t counter() { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }
int64_t counter_frequency() { return static_cast<int64_t>(SDL_GetPerformanceFrequency()); }
void sleep_ms(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }
// A fixed 10 ms rest for each idle pass.
void idle_wait() { SDL_Delay(10); }

offscreen_gl::offscreen_gl(int width, int height) : width_(width), height_(height) {
    // Headless by construction: never open a visible window for this context.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // offscreen_gl opens the video subsystem itself and pairs it with a quit: here when the window
    // fails, and in the destructor once window_ is set.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    request_context_profile();
    SDL_Window* w = SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) {
        error_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    window_ = w;
    context_ = SDL_GL_CreateContext(w);
    if (!context_) {
        error_ = SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(w, context_);
    // Interval 0, so swaps of this headless context never wait for a display.
    SDL_GL_SetSwapInterval(0);
    keep_gl_driver_resident();
}

offscreen_gl::~offscreen_gl() {
    if (context_) {
        // The context is released from being current before it is deleted, and only then is the
        // window destroyed.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void offscreen_gl::swap() {
    if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace platform
