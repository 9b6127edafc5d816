// The window layer in a web page: the canvas is the window, WebGL 2 the
// context (drawn through the fixed-function layer straight into the canvas,
// which keeps each swapped frame on show), keys come from the page, the counter
// is the page's clock and a message box is a message on the page.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "glff/glff.h"
#include "platform/window.h"
#include "platform/window_web.h"

namespace platform {

struct window {
    window_proc proc = nullptr;
    bool alive = false;
    int width = 0;
    int height = 0;
};

namespace {

constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 480;

std::vector<std::unique_ptr<window>> g_windows;
std::deque<message> g_queue;
bool g_keys_hooked = false;

// The keys the rehearsal mode reads, by what the key means on the keyboard's
// layout (as the desktop reads key symbols); 0 for the rest.
int rehearsal_key_code(const EmscriptenKeyboardEvent* e) {
    if (e->ctrlKey || e->altKey || e->metaKey) return 0;  // the browser's shortcuts stay the browser's
    struct named {
        const char* key;
        int code;
    };
    static const named keys[] = {
        {"ArrowLeft", KEY_LEFT}, {"ArrowRight", KEY_RIGHT}, {"ArrowUp", KEY_UP},         {"ArrowDown", KEY_DOWN},
        {"Home", KEY_HOME},      {"PageUp", KEY_PAGE_UP},   {"PageDown", KEY_PAGE_DOWN}, {"Pause", KEY_PAUSE},
        {"p", 'p'},              {"P", 'p'},                {"l", 'l'},                  {"L", 'l'},
        {"h", 'h'},              {"H", 'h'},
    };
    for (const named& k : keys)
        if (std::strcmp(e->key, k.key) == 0) return k.code;
    return 0;
}

// Escape and space become the characters the shell reads, the rehearsal's
// keys its key messages (held keys repeat, as on the desktop); the page keeps
// the rest. Arrows and space would scroll the page, so the show takes them.
EM_BOOL on_key(int, const EmscriptenKeyboardEvent* e, void*) {
    if (const int code = rehearsal_key_code(e)) {
        g_queue.push_back({MSG_KEY, code});
        return EM_TRUE;
    }
    if (e->repeat) return EM_FALSE;
    if (std::char_traits<char>::compare(e->code, "Escape", 7) == 0) {
        g_queue.push_back({MSG_CHAR, 27});
        return EM_TRUE;
    }
    if (std::char_traits<char>::compare(e->code, "Space", 6) == 0) {
        g_queue.push_back({MSG_CHAR, 32});
        return EM_TRUE;
    }
    return EM_FALSE;
}

}  // namespace

bool video_open(std::string&) {
    if (!g_keys_hooked) {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, on_key);
        g_keys_hooked = true;
    }
    return true;
}

void video_close() { g_windows.clear(); }
int screen_width() { return kCanvasWidth; }
int screen_height() { return kCanvasHeight; }

window* create_window(const char*, int, int, int width, int height, bool, window_proc proc) {
    g_windows.push_back(std::make_unique<window>());
    window* w = g_windows.back().get();
    w->proc = proc;
    w->alive = true;
    w->width = width;
    w->height = height;
    send_message(w, {MSG_CREATE, 0});
    return w;
}

void show_window(window*) {}
void show_cursor(bool) {}

void destroy_window(window* w) {
    if (!w || !w->alive) return;
    send_message(w, {MSG_DESTROY, 0});
    w->alive = false;
}

bool window_alive(const window* w) { return w && w->alive; }

// The canvas is 32-bit RGBA with a depth buffer: one format, always chosen.
int choose_pixel_format(window* w, const pixel_format_request&) { return w ? 1 : 0; }
int set_pixel_format(window* w, int format) { return w && format == 1 ? 1 : 0; }
bool describe_pixel_format(window* w, pixel_format_info& info) {
    info = {};
    if (!w) return false;
    info.color_bits = 32;
    info.red_bits = info.green_bits = info.blue_bits = 8;
    info.red_shift = 0;
    info.green_shift = 8;
    info.blue_shift = 16;
    return true;
}

namespace {

// A fence after each frame's calls: once it is signalled, the browser's GPU
// side has drawn that frame. The time from a frame's swap until its fence is
// seen signalled is what the browser adds to the page's own drawing before
// the frame can be seen. A few frames' fences are kept (the browser may run
// some frames behind); beyond that a frame goes unfenced.
EM_JS(void, fence_frame, (), {
    if (typeof GLctx === 'undefined' || !GLctx || !GLctx.fenceSync) return;
    var q = Module.frameFences || (Module.frameFences = []);
    if (q.length < 8) q.push({sync: GLctx.fenceSync(GLctx.SYNC_GPU_COMMANDS_COMPLETE, 0), at: performance.now()});
});

// The milliseconds from the swap of the newest frame found drawn since the
// last look to now, or 0 when none was; the fences found signalled let go.
// A fence only looked at after a pause (the start screen, a paused show)
// may have been signalled at any time in it: its figure is not given.
EM_JS(double, fences_drawn, (double fresh_ms), {
    var q = Module.frameFences, ms = 0, now = performance.now();
    var fresh = Module.fencesLookedAt !== undefined && now - Module.fencesLookedAt <= fresh_ms;
    Module.fencesLookedAt = now;
    while (q && q.length && GLctx.getSyncParameter(q[0].sync, GLctx.SYNC_STATUS) !== GLctx.UNSIGNALED) {
        if (fresh) ms = now - q[0].at;
        GLctx.deleteSync(q[0].sync);
        q.shift();
    }
    return ms;
});

EM_JS(void, forget_fences, (), {
    Module.frameFences = [];
    Module.fencesLookedAt = undefined;
});

double g_drawn_after_swap = 0.0;

// Frames further apart than this tell nothing of the drawing (a pause, the
// start screen): longer than the longest lead the player takes.
constexpr double GAP_MS = 250.0;

// The display's frame interval, from the page's own swaps: the browser calls
// the page once per display frame, so the shortest of the recent intervals
// between swaps is (a little under) one display frame, also while the page
// misses some. A swap after a long gap (a pause) starts the count again.
class display_interval {
public:
    static constexpr int KEPT = 32;

    void swapped(double now_ms) {
        if (last_ms_ > 0.0 && now_ms - last_ms_ <= GAP_MS) {
            recent_[next_] = now_ms - last_ms_;
            next_ = (next_ + 1) % KEPT;
            if (count_ < KEPT) ++count_;
        } else {
            count_ = next_ = 0;
        }
        last_ms_ = now_ms;
    }
    // Milliseconds, 0 until a few frames were seen.
    double ms() const {
        if (count_ < 4) return 0.0;
        double shortest = recent_[0];
        for (int i = 1; i < count_; ++i) shortest = std::min(shortest, recent_[i]);
        return shortest;
    }
    void forget() {
        last_ms_ = 0.0;
        count_ = next_ = 0;
    }

private:
    double recent_[KEPT] = {};
    double last_ms_ = 0.0;
    int count_ = 0, next_ = 0;
};
display_interval g_display_interval;

}  // namespace

// Why the last create_context or make_current failed.
static std::string g_gl_error;

gl_context create_context(window* w) {
    if (!w) {
        g_gl_error = "no canvas";
        return nullptr;
    }
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;
    a.depth = EM_TRUE;
    a.antialias = EM_FALSE;
    // Kept after compositing, so a still can be read back from the canvas.
    a.preserveDrawingBuffer = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE c = emscripten_webgl_create_context("#canvas", &a);
    forget_fences();  // they belonged to the context before
    g_drawn_after_swap = 0.0;
    g_display_interval.forget();
    if (c <= 0) {
        g_gl_error = "this browser gives no WebGL 2 context (error " + std::to_string(c) + ")";
        return nullptr;
    }
    return reinterpret_cast<gl_context>(static_cast<intptr_t>(c));
}

bool make_current(window* w, gl_context c) {
    if (!w || !c) return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS;
    const auto handle = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(c));
    if (emscripten_webgl_make_context_current(handle) != EMSCRIPTEN_RESULT_SUCCESS) {
        g_gl_error = "the WebGL context could not be made current";
        return false;
    }
    glff_reset();
    // The frames are drawn at the canvas's own drawing size, which the page sets.
    emscripten_get_canvas_element_size("#canvas", &w->width, &w->height);
    glff_canvas_frame(w->width, w->height);
    return true;
}

bool follow_canvas_size() {
    if (g_windows.empty() || !g_windows.back()->alive) return false;
    window* w = g_windows.back().get();
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (width <= 0 || height <= 0 || (width == w->width && height == w->height)) return false;
    w->width = width;
    w->height = height;
    glff_canvas_frame(width, height);
    return true;
}

std::string gl_error() { return g_gl_error; }

void delete_context(gl_context c) {
    if (c) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(c)));
}

void set_vsync(bool) {}  // the browser paces the frames

void swap_buffers(window* w) {
    if (!w) return;
    glff_present();
    fence_frame();
    g_display_interval.swapped(emscripten_get_now());
}

double drawn_after_swap() {
    // Looked at once a frame while the show plays.
    const double ms = fences_drawn(GAP_MS);
    // Once drawn, the frame waits for the browser's compositor, which takes
    // it at its next display frame and shows it at the one after: a display
    // frame on average that no fence sees, on any GPU.
    if (ms > 0.0) g_drawn_after_swap = (ms + g_display_interval.ms()) / 1000.0;
    return g_drawn_after_swap;
}

// The page sizes the canvas to the window itself; there is no mode to change.
int change_display_mode(window* w, int, int) { return w ? 0 : -1; }
void restore_display_mode(window*) {}

bool peek_message() { return !g_queue.empty(); }

// Never waits: the shell asks only when a message is queued.
int get_message(message& out) {
    if (g_queue.empty()) return -1;
    out = g_queue.front();
    g_queue.pop_front();
    return out.kind == MSG_QUIT ? 0 : 1;
}

void dispatch_message(window* w, const message& m) {
    if (w && w->proc) w->proc(w, m);
}

void send_message(window* w, const message& m) {
    if (w && w->proc) w->proc(w, m);
}

void post_quit_message(int code) { g_queue.push_back({MSG_QUIT, code}); }

int default_window_proc(window*, const message&) { return 0; }

void message_box(window*, const char* text, const char* caption) {
    EM_ASM({
        var caption = UTF8ToString($0);
        var text = UTF8ToString($1);
        console.log(caption + ": " + text);
        if (Module.showMessage) Module.showMessage(caption, text);
    }, caption, text);
}

int64_t counter() { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }
int64_t counter_frequency() { return 1000000; }

// The page cannot sleep: the wait is spent on the clock.
void sleep_ms(int ms) {
    const double until = emscripten_get_now() + ms;
    while (emscripten_get_now() < until) {
    }
}

// The loop runs once a display frame already.
void idle_wait() {}

}  // namespace platform
