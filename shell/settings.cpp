// The three programs' settings.
#include "shell/shell.h"

namespace {
const char* const kTitle = "Tramvel";
const char* const kFramedTitle = "         Kresil    -     Tramvel     -     Kresil";
}  // namespace

shell_settings console_settings() {
    // Fields in shell_settings order: double-buffered, fullscreen flag 1, cursor hidden, size
    // 640x480 kept as given.
    return {show_variant::console, 1, "OpenGL", kTitle, 640, 480, 1, 0, false};
}

shell_settings fullscreen_settings() {
    // use_desktop_size is true, so shell_start replaces 640x480 with the screen's size before
    // placing the window.
    return {show_variant::fullscreen, 1, "OpenGL", kFramedTitle, 640, 480, 1, 0, true};
}

shell_settings windowed_settings() {
    // Single-buffered, not fullscreen, cursor shown.
    return {show_variant::windowed, 1, "OpenGL", kFramedTitle, 640, 480, 0, 1, false};
}
