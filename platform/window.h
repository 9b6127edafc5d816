// The windowing side of the platform: the short list of calls the shell makes
// where a desktop program would call its window system. Back ends: SDL2
// (window_sdl.cpp; with SDL's "offscreen" video driver the same calls give a
// headless GL context), the page's canvas with WebGL 2 (window_web.cpp) and
// Win32 with WGL (window_win32.cpp).
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct window;
using gl_context = void*;

// MSG_SOUND_REMOVED: an output device went away (SDL_AUDIODEVICEREMOVED, or
// the Windows audio back end's report).
enum message_kind { MSG_OTHER, MSG_CREATE, MSG_CLOSE, MSG_DESTROY, MSG_CHAR, MSG_QUIT, MSG_KEY, MSG_SOUND_REMOVED };
struct message {
    message_kind kind;
    // the character of MSG_CHAR, the exit code of MSG_QUIT, the key_code of
    // MSG_KEY, the device id of MSG_SOUND_REMOVED
    int code;
};
// Keys besides characters (MSG_KEY); letters come as their lower-case character.
enum key_code {
    KEY_LEFT = 0x100,
    KEY_RIGHT,
    KEY_UP,
    KEY_DOWN,
    KEY_HOME,
    KEY_PAGE_UP,
    KEY_PAGE_DOWN,
    KEY_PAUSE,
};
// Called synchronously for sent messages and for each dispatched one; returns 0 when handled.
using window_proc = int (*)(window* w, const message& m);

// Opens the video system. False, with the system's reason, when there is no display.
bool video_open(std::string& reason);
void video_close();
int screen_width();   // desktop size
int screen_height();

// Creates the window record and sends MSG_CREATE to proc before returning
// (the pixel format and context are set up from inside that message).
window* create_window(const char* title, int x, int y, int width, int height, bool popup, window_proc proc);
void show_window(window* w);
void show_cursor(bool shown);
void destroy_window(window* w);  // sends MSG_DESTROY, then releases the system's window
// (the record itself stays readable until video_close, which frees every record)
bool window_alive(const window* w);

// Pixel format: what the show asks for, and what the platform chose.
struct pixel_format_request {
    bool double_buffer;
    int color_bits;
    int depth_bits;
};
struct pixel_format_info {
    bool need_palette;
    bool color_index;
    int color_bits;
    int red_bits, red_shift, green_bits, green_shift, blue_bits, blue_shift;
};
int choose_pixel_format(window* w, const pixel_format_request& req);  // 0: none fits
int set_pixel_format(window* w, int format);                         // 1: set
bool describe_pixel_format(window* w, pixel_format_info& info);

gl_context create_context(window* w);  // null on failure (see gl_error)
bool make_current(window* w, gl_context c);  // w null: release the current context
void delete_context(gl_context c);
// Why the last create_context or make_current failed (the driver's reason).
std::string gl_error();
void set_vsync(bool on);  // takes effect at the next make_current
void swap_buffers(window* w);
// Seconds the last frame known to be drawn went on being drawn after its swap
// returned: 0 where the swap returns once the frame is drawn; in a page, the
// browser's own drawing, learned a frame or so later, and the display frame
// its compositor takes to show it.
double drawn_after_swap();

// Display mode: 0 on success, else a negative code (-2: no such mode, -1: refused).
int change_display_mode(window* w, int width, int height);
void restore_display_mode(window* w);

// Message queue.
bool peek_message();              // a message waits (it stays queued)
int get_message(message& out);    // waits; 1 for a message, 0 for the quit message, -1 on error
void dispatch_message(window* w, const message& m);
void send_message(window* w, const message& m);  // calls the window procedure now
void post_quit_message(int code);
int default_window_proc(window* w, const message& m);

// Error message to the user; with no display it goes to standard output.
void message_box(window* w, const char* text, const char* caption);

int64_t counter();
int64_t counter_frequency();
void sleep_ms(int ms);
// A loop with nothing to draw (a paused rehearsal) gives the machine a rest
// before it looks for input again: a short sleep, or nothing where the
// platform itself paces the loop (a page's display frames).
void idle_wait();

// A GL context with no visible window, for tests, capture and benchmarks.
// SDL's offscreen video driver, or a hidden window on Windows; width x height
// is the default framebuffer.
class offscreen_gl {
public:
    offscreen_gl(int width, int height);
    ~offscreen_gl();
    offscreen_gl(const offscreen_gl&) = delete;
    offscreen_gl& operator=(const offscreen_gl&) = delete;
    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void swap();

private:
    void* window_ = nullptr;
    gl_context context_ = nullptr;
    int width_, height_;
    std::string error_;
};

}  // namespace platform
