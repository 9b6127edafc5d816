// The program's entry and its only thread of control: window and GL context,
// data check, show initialisation, music, the message-and-render loop, teardown.
#pragma once

#include <string>

#include "platform/window.h"
#include "script/variant.h"

// Settings fixed per program (the three programs differ only here).
struct shell_settings {
    show_variant variant;
    int double_buffer;
    const char* window_class;
    const char* window_title;
    int window_width;
    int window_height;
    int fullscreen;
    int show_cursor;
    bool use_desktop_size;  // take the desktop's size before placing the window
};

shell_settings console_settings();
shell_settings fullscreen_settings();
shell_settings windowed_settings();

// Runs the show with these settings and the command line (--start, --seed,
// --data, --no-vsync; --help and --version print and return 0); returns the
// process exit status.
int run_show(const shell_settings& settings, int argc, char** argv);

// run_show in three steps, for a platform whose main loop is driven from
// outside (a browser calls one step per display frame):
// shell_start does everything up to the loop: -1 when the loop is to run,
// else the exit status. shell_iteration is one pass of the loop.
// shell_finish fades the music out and releases everything; the exit status.
int shell_start(const shell_settings& settings, int argc, char** argv);

// What one pass of the loop did.
enum shell_pass : int {
    SHELL_LOOP_OVER = 0,         // the quit message came: call shell_finish
    SHELL_HANDLED_MESSAGE = 1,   // more may wait
    SHELL_SHOW_HAD_ITS_TURN = 2, // the show drew (or presented nothing) at the time now
};
shell_pass shell_iteration();
int shell_finish();

// Before shell_start: draw a frame or two of every effect's window and throw
// them away before the music starts (show_warm_up), for a GPU that builds its
// routines at the first draw needing them. Off unless asked for.
void shell_set_warm_up(bool on);

// A script file handed over while the show runs (a page gets one dropped on
// it), played as --script FILE plays one: in rehearsal the show goes on at the
// same time under its tables (as when the file changes); otherwise it starts
// again from --start, music too. False with "FILE:LINE: problem" in error,
// the tables in use kept; false too once the show has ended.
bool shell_play_script(const char* path, std::string& error);

// The show window's procedure: context set-up on create, teardown on close
// and destroy, Escape and the space-bar time log on characters.
int shell_window_proc(platform::window* w, const platform::message& m);
bool shell_has_context();

// The version of the programs (the build's project version, e.g. "1.0.0"),
// and a program's name: path without its folders.
const char* show_version();
const char* program_name(const char* path);

// Palette component k of entry i for a colour-index format; a component with
// no bits gives 0 instead of dividing by its zero maximum.
int palette_component(int index, int bits, int shift);
