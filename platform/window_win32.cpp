// Win32 backend of the windowing calls: a window class and its window, the
// thread's message queue, a WGL pixel format and context on the window's
// device context, the display-mode change, and a hidden window's context for
// offscreen drawing.
#include <windows.h>
#include <mmsystem.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio_win32.h"
#include "platform/window.h"

namespace platform {

struct window {
    HWND hwnd = nullptr;
    HDC hdc = nullptr;
    window_proc proc = nullptr;
    bool alive = false;
    bool mode_changed = false;
};

namespace {

const char* const kWindowClass = "OpenGL";
const char* const kOffscreenClass = "OpenGLOffscreen";
// Posted to the show window when the audio back end found its device gone;
// wParam is the device's id.
constexpr UINT WM_SOUND_REMOVED = WM_APP + 1;

// Window records stay valid until video_close (as with the other back ends),
// so a destroyed window still answers window_alive and takes messages.
std::vector<std::unique_ptr<window>> g_windows;
bool g_video_open = false;
bool g_vsync = true;
// Whether SwapBuffers waits for the display; without that wait each swap
// finishes the frame, so queued frames cannot pile up.
bool g_swap_waits = false;
// The message get_message took last, for dispatch_message to hand to the
// window procedure the way DispatchMessage does.
MSG g_last{};
message g_last_translated{MSG_OTHER, 0};
// Why the last pixel-format or context call failed.
std::string g_gl_error;

std::string last_error_text(const char* call) {
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = std::string(call) + " failed (error " + std::to_string(code) + ")";
    if (text) {
        std::string t = text;
        LocalFree(text);
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
        if (!t.empty()) reason += ": " + t;
    }
    return reason;
}

window* record_of(HWND hwnd) { return reinterpret_cast<window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// The keys the rehearsal mode reads, as MSG_KEY; MSG_OTHER for the rest.
message translate_key_down(WPARAM key) {
    switch (key) {
    case VK_LEFT: return {MSG_KEY, KEY_LEFT};
    case VK_RIGHT: return {MSG_KEY, KEY_RIGHT};
    case VK_UP: return {MSG_KEY, KEY_UP};
    case VK_DOWN: return {MSG_KEY, KEY_DOWN};
    case VK_HOME: return {MSG_KEY, KEY_HOME};
    case VK_PRIOR: return {MSG_KEY, KEY_PAGE_UP};
    case VK_NEXT: return {MSG_KEY, KEY_PAGE_DOWN};
    case VK_PAUSE: return {MSG_KEY, KEY_PAUSE};
    default: return {MSG_OTHER, 0};
    }
}

// Characters: Escape and space as themselves; the rehearsal letters as
// MSG_KEY with their lower-case character; other characters as they come.
message translate_char(WPARAM c) {
    if (c == 27 || c == 32) return {MSG_CHAR, static_cast<int>(c)};
    const int lower = (c >= 'A' && c <= 'Z') ? static_cast<int>(c) + 32 : static_cast<int>(c);
    if (lower == 'p' || lower == 'l' || lower == 'h') return {MSG_KEY, lower};
    return {MSG_CHAR, static_cast<int>(c)};
}

// Our translation of one window message; MSG_OTHER for what the shell leaves alone.
message translate(UINT msg, WPARAM wp) {
    switch (msg) {
    case WM_CREATE: return {MSG_CREATE, 0};
    case WM_CLOSE: return {MSG_CLOSE, 0};
    case WM_DESTROY: return {MSG_DESTROY, 0};
    case WM_CHAR: return translate_char(wp);
    case WM_KEYDOWN: return translate_key_down(wp);
    case WM_SOUND_REMOVED: return {MSG_SOUND_REMOVED, static_cast<int>(wp)};
    default: return {MSG_OTHER, 0};
    }
}

LRESULT CALLBACK window_procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* w = static_cast<window*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
        w->hwnd = hwnd;
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    window* w = record_of(hwnd);
    if (!w) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_CREATE) w->hdc = GetDC(hwnd);  // the class's own DC (CS_OWNDC)
    if (msg == WM_DESTROY) w->alive = false;
    const message m = translate(msg, wp);
    if (m.kind != MSG_OTHER && w->proc && w->proc(w, m) == 0) return 0;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

bool register_class(const char* name, std::string& reason) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WINLOGO));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    if (RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
    reason = last_error_text("RegisterClass");
    return false;
}

// The pixel format the show asks for, as ChoosePixelFormat takes it.
PIXELFORMATDESCRIPTOR descriptor(bool double_buffer, int color_bits, int depth_bits) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (double_buffer ? PFD_DOUBLEBUFFER : 0);
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(color_bits);
    pfd.cDepthBits = static_cast<BYTE>(depth_bits);
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// The swap interval, through WGL_EXT_swap_control when the driver has it.
bool apply_swap_interval(int interval) {
    using swap_interval_proc = BOOL(WINAPI*)(int);
    auto set = reinterpret_cast<swap_interval_proc>(
        reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
    return set && set(interval);
}

}  // namespace

bool video_open(std::string& reason) {
    if (g_video_open) return true;
    if (!register_class(kWindowClass, reason)) return false;
    // Sleep in steps of 1 ms (the music's fade-out sleeps 5 ms a step), not
    // the system's default tick of about 16 ms.
    timeBeginPeriod(1);
    g_video_open = true;
    return true;
}

void video_close() {
    for (const auto& w : g_windows)
        if (w->alive && w->hwnd) DestroyWindow(w->hwnd);
    g_windows.clear();
    if (!g_video_open) return;
    UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
    timeEndPeriod(1);
    g_video_open = false;
}

int screen_width() { return GetSystemMetrics(SM_CXSCREEN); }
int screen_height() { return GetSystemMetrics(SM_CYSCREEN); }

window* create_window(const char* title, int x, int y, int width, int height, bool popup, window_proc proc) {
    g_windows.push_back(std::make_unique<window>());
    window* w = g_windows.back().get();
    w->proc = proc;
    w->alive = true;
    // A framed window's client area is the size asked for; a popup is all client.
    const DWORD style = (popup ? WS_POPUP : WS_OVERLAPPEDWINDOW) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const DWORD ex_style = popup ? WS_EX_APPWINDOW : (WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
    // WM_CREATE, and with it MSG_CREATE, arrives before CreateWindowEx returns.
    const HWND hwnd = CreateWindowExA(ex_style, kWindowClass, title ? title : "", style, x, y, r.right - r.left,
                                      r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), w);
    if (!hwnd) {
        std::printf("%s\n", last_error_text("CreateWindowEx").c_str());
        std::fflush(stdout);
        w->alive = false;
        w->proc(w, {MSG_CREATE, 0});  // the shell then fails at the pixel format, as it would on a bad window
    }
    return w;
}

void show_window(window* w) {
    if (!w || !w->hwnd || !w->alive) return;
    ShowWindow(w->hwnd, SW_SHOW);
    SetForegroundWindow(w->hwnd);
    SetFocus(w->hwnd);
}

void show_cursor(bool shown) {
    // ShowCursor keeps a count: step it until the cursor is as asked.
    if (shown)
        while (ShowCursor(TRUE) < 0) {
        }
    else
        while (ShowCursor(FALSE) >= 0) {
        }
}

void destroy_window(window* w) {
    if (!w || !w->alive) return;
    if (w->hwnd) {
        DestroyWindow(w->hwnd);  // WM_DESTROY: MSG_DESTROY to the procedure
    } else {
        send_message(w, {MSG_DESTROY, 0});
    }
    w->alive = false;
}

bool window_alive(const window* w) { return w && w->alive; }

int choose_pixel_format(window* w, const pixel_format_request& req) {
    if (!w || !w->hdc) return 0;
    const PIXELFORMATDESCRIPTOR pfd = descriptor(req.double_buffer, req.color_bits, req.depth_bits);
    const int format = ChoosePixelFormat(w->hdc, &pfd);
    if (format == 0) g_gl_error = last_error_text("ChoosePixelFormat");
    return format;
}

int set_pixel_format(window* w, int format) {
    if (!w || !w->hdc || format == 0) return 0;
    PIXELFORMATDESCRIPTOR pfd{};
    DescribePixelFormat(w->hdc, format, sizeof pfd, &pfd);
    if (SetPixelFormat(w->hdc, format, &pfd)) return 1;
    g_gl_error = last_error_text("SetPixelFormat");
    return 0;
}

bool describe_pixel_format(window* w, pixel_format_info& info) {
    info = {};
    if (!w || !w->hdc) return false;
    const int format = GetPixelFormat(w->hdc);
    PIXELFORMATDESCRIPTOR pfd{};
    if (format == 0 || DescribePixelFormat(w->hdc, format, sizeof pfd, &pfd) == 0) return false;
    info.need_palette = (pfd.dwFlags & PFD_NEED_PALETTE) != 0;
    info.color_index = pfd.iPixelType == PFD_TYPE_COLORINDEX;
    info.color_bits = pfd.cColorBits;
    info.red_bits = pfd.cRedBits;
    info.red_shift = pfd.cRedShift;
    info.green_bits = pfd.cGreenBits;
    info.green_shift = pfd.cGreenShift;
    info.blue_bits = pfd.cBlueBits;
    info.blue_shift = pfd.cBlueShift;
    return true;
}

gl_context create_context(window* w) {
    if (!w || !w->hdc) {
        g_gl_error = "no device context";
        return nullptr;
    }
    const HGLRC rc = wglCreateContext(w->hdc);
    if (!rc) g_gl_error = last_error_text("wglCreateContext");
    return rc;
}

bool make_current(window* w, gl_context c) {
    if (!w || !c) return wglMakeCurrent(nullptr, nullptr) != FALSE;
    if (!wglMakeCurrent(w->hdc, static_cast<HGLRC>(c))) {
        g_gl_error = last_error_text("wglMakeCurrent");
        return false;
    }
    g_swap_waits = apply_swap_interval(g_vsync ? 1 : 0) && g_vsync;
    return true;
}

void delete_context(gl_context c) {
    if (c) wglDeleteContext(static_cast<HGLRC>(c));
}

std::string gl_error() { return g_gl_error.empty() ? "no reason given" : g_gl_error; }

void set_vsync(bool on) { g_vsync = on; }

void swap_buffers(window* w) {
    if (!w || !w->hdc) return;
    SwapBuffers(w->hdc);
    if (!g_swap_waits) glFinish();
}

// The swap returns once the frame is drawn (it waits, or glFinish does).
double drawn_after_swap() { return 0.0; }

// The result is ChangeDisplaySettings' own: DISP_CHANGE_BADMODE (-2) when
// the display has no such mode, DISP_CHANGE_FAILED (-1) when it refuses.
int change_display_mode(window* w, int width, int height) {
    if (!w || !w->hwnd) return DISP_CHANGE_FAILED;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG result = ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
    if (result != DISP_CHANGE_SUCCESSFUL) return static_cast<int>(result);
    w->mode_changed = true;
    // The window covers the new screen.
    SetWindowPos(w->hwnd, HWND_TOP, 0, 0, width, height, SWP_NOACTIVATE);
    return 0;
}

void restore_display_mode(window* w) {
    if (!w || !w->mode_changed) return;
    ChangeDisplaySettingsA(nullptr, 0);  // back to the mode in the registry
    w->mode_changed = false;
}

bool peek_message() {
    // A removed sound device becomes a message to the show window, as SDL's
    // device event does on Linux.
    if (const uint32_t device = audio_take_removed_device()) {
        for (const auto& w : g_windows)
            if (w->alive && w->hwnd) {
                PostMessageA(w->hwnd, WM_SOUND_REMOVED, device, 0);
                break;
            }
    }
    MSG m;
    return PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

int get_message(message& out) {
    const BOOL r = GetMessageA(&g_last, nullptr, 0, 0);
    if (r == -1) return -1;
    if (r == 0) {
        out = {MSG_QUIT, static_cast<int>(g_last.wParam)};
        return 0;
    }
    // What the window procedure will be handed for it.
    out = translate(g_last.message, g_last.wParam);
    g_last_translated = out;
    return 1;
}

void dispatch_message(window* w, const message& m) {
    // The message get_message just took goes through the system's dispatch
    // (after TranslateMessage makes a key press its character), which also
    // lets the default procedure see what the shell leaves alone.
    if (g_last.message != 0 && m.kind == g_last_translated.kind && m.code == g_last_translated.code) {
        TranslateMessage(&g_last);
        DispatchMessageA(&g_last);
        g_last = MSG{};
        return;
    }
    send_message(w, m);
}

void send_message(window* w, const message& m) {
    if (w && w->proc) w->proc(w, m);
}

void post_quit_message(int code) { PostQuitMessage(code); }

int default_window_proc(window*, const message&) { return 0; }

// Also written to standard output, so a run without anyone at the screen
// leaves the message in its log.
void message_box(window* w, const char* text, const char* caption) {
    std::printf("%s: %s", caption, text);
    const size_t n = std::strlen(text);
    if (n == 0 || text[n - 1] != '\n') std::printf("\n");
    std::fflush(stdout);
    MessageBoxA(w && w->alive ? w->hwnd : nullptr, text, caption, MB_OK | MB_ICONERROR);
}

int64_t counter() {
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    return v.QuadPart;
}

int64_t counter_frequency() {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) ? f.QuadPart : 0;
}

void sleep_ms(int ms) { Sleep(static_cast<DWORD>(ms < 0 ? 0 : ms)); }
void idle_wait() { Sleep(10); }

// A hidden window of the class below, whose client area is width x height,
// and a context on it: its back buffer is the default framebuffer.
offscreen_gl::offscreen_gl(int width, int height) : width_(width), height_(height) {
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kOffscreenClass;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error_ = last_error_text("RegisterClass");
        return;
    }
    const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const HWND hwnd = CreateWindowExA(0, kOffscreenClass, "offscreen", style, 0, 0, width, height, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    if (!hwnd) {
        error_ = last_error_text("CreateWindowEx");
        return;
    }
    window_ = hwnd;
    const HDC dc = GetDC(hwnd);
    const PIXELFORMATDESCRIPTOR pfd = descriptor(true, 32, 16);
    const int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0) {
        error_ = last_error_text("ChoosePixelFormat");
        return;
    }
    PIXELFORMATDESCRIPTOR chosen{};
    DescribePixelFormat(dc, format, sizeof chosen, &chosen);
    if (!SetPixelFormat(dc, format, &chosen)) {
        error_ = last_error_text("SetPixelFormat");
        return;
    }
    const HGLRC rc = wglCreateContext(dc);
    if (!rc) {
        error_ = last_error_text("wglCreateContext");
        return;
    }
    if (!wglMakeCurrent(dc, rc)) {
        error_ = last_error_text("wglMakeCurrent");
        wglDeleteContext(rc);
        return;
    }
    context_ = rc;
    apply_swap_interval(0);
}

offscreen_gl::~offscreen_gl() {
    if (context_) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(context_));
    }
    if (window_) DestroyWindow(static_cast<HWND>(window_));
}

void offscreen_gl::swap() {
    if (window_) SwapBuffers(GetDC(static_cast<HWND>(window_)));
}

}  // namespace platform
