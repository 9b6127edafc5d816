// Start-up, window procedure, main loop and teardown of the show.
#include "shell/shell.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/audio.h"
#include "script/player.h"
#include "script/script_file.h"
#include "script/seek.h"
#include "shell/hires_clock.h"
#include "shell/option_reader.h"
#include "shell/option_values.h"
#include "shell/present_lead.h"
#include "shell/rehearsal.h"
#include "shell/show_data.h"
#include "shell/show_session.h"

namespace {

// Process state of the shell.
shell_settings g_settings = console_settings();
int running = FRAME_NOTHING_DRAWN;  // the last show_frame result; FRAME_SHOW_OVER ends the loop
platform::window* g_window = nullptr;
platform::gl_context g_context = nullptr;
int space_count = 0;
double g_start_offset = 0.0;  // --start: show time at the clock's reset
show_run g_run;               // the show as it plays, from --start
platform::audio_handle g_music = 0;

// Show time now: where every frame and the space bar's log line take it from.
double show_time() { return rehearsing() ? rehearsal_time() : show_clock_seconds() + g_start_offset; }

// What the player adds to show time so a frame is drawn for when it is seen.
present_lead g_lead;

// The tables read with --script (kept for the whole run: the player plays them).
show_script g_script;

void setup_pixel_format(platform::window* w) {
    const platform::pixel_format_request pfd{g_settings.double_buffer != 0, 8, 16};
    const int format = platform::choose_pixel_format(w, pfd);
    std::printf("Selected pixel format: %i\n", format);
    std::fflush(stdout);
    if (format == 0) {
        platform::message_box(w, "ChoosePixelFormat failed\n", "Error");
        std::exit(1);
    }
    if (platform::set_pixel_format(w, format) != 1) {
        platform::message_box(w, "SetPixelFormat failed", "Error");
        std::exit(1);
    }
}

void setup_palette(platform::window* w) {
    platform::pixel_format_info info;
    if (!platform::describe_pixel_format(w, info)) return;
    if (!info.need_palette && !info.color_index) return;
    // Colour-index formats do not occur with GL contexts here; the entries are
    // computed for completeness and the platform has no palette to realise.
    const int n = 1 << (info.color_bits < 16 ? info.color_bits : 16);
    for (int i = 0; i < n; ++i) {
        (void)palette_component(i, info.red_bits, info.red_shift);
        (void)palette_component(i, info.green_bits, info.green_shift);
        (void)palette_component(i, info.blue_bits, info.blue_shift);
    }
}

// A context the driver will not create or make current is a start-up failure
// like an unusable pixel format: nothing could be drawn.
void setup_context(platform::window* w) {
    g_context = platform::create_context(w);
    if (!g_context) {
        const std::string text = "OpenGL context cannot be created: " + platform::gl_error();
        platform::message_box(w, text.c_str(), "Error");
        std::exit(1);
    }
    if (!platform::make_current(w, g_context)) {
        const std::string text = "OpenGL context cannot be made current: " + platform::gl_error();
        platform::delete_context(g_context);
        g_context = nullptr;
        platform::message_box(w, text.c_str(), "Error");
        std::exit(1);
    }
}

void close_handler(platform::window* w) {
    platform::restore_display_mode(w);
    if (g_context) {
        platform::make_current(nullptr, nullptr);
        platform::delete_context(g_context);
        g_context = nullptr;
    }
    platform::post_quit_message(0);
}

}  // namespace

int shell_window_proc(platform::window* w, const platform::message& m) {
    switch (m.kind) {
    case platform::MSG_CREATE:
        setup_pixel_format(w);
        setup_palette(w);
        setup_context(w);
        return 0;
    case platform::MSG_SOUND_REMOVED:
        // The picture keeps its own clock and goes on to the end.
        if (platform::audio_device_removed(static_cast<uint32_t>(m.code))) {
            std::cout << "Sound stopped: the sound device was removed. The show goes on without sound." << std::endl;
        }
        return 0;
    case platform::MSG_CLOSE:
    case platform::MSG_DESTROY:
        close_handler(w);
        return 0;
    case platform::MSG_CHAR:
        if (m.code == 27) {
            platform::destroy_window(w);
            return 0;
        }
        if (m.code == 32) {
            ++space_count;
            std::cout << space_count << ":" << show_time() << std::endl;
        }
        return platform::default_window_proc(w, m);
    case platform::MSG_KEY:
        if (rehearsing()) rehearsal_key(m.code);
        return platform::default_window_proc(w, m);
    default:
        return platform::default_window_proc(w, m);
    }
}

bool shell_has_context() { return g_context != nullptr; }

namespace {

void report_sound_error(const char* text) {
    std::printf("Error(%d): %s\n", platform::audio_error_code(), text);
    std::fflush(stdout);
    platform::audio_release();
}

void present_frame() {
    platform::swap_buffers(g_window);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

struct options {
    double start = 0.0;
    bool seeded = false;
    uint32_t seed = 0;
    const char* data = nullptr;
    bool vsync = true;
    bool rehearse = false;
    const char* script = nullptr;
    const char* write_script = nullptr;
};

const option_row<options> kOptionRows[] = {
    {"--start", "SECONDS", "begin at that show time (clock and music both start there)",
     [](options& o, const char* v, std::string& problem) { return read_seconds_option("--start", v, o.start, problem); }},
    {"--seed", "N", "seed the show's random sequence (0 to 4294967295), so a run can be repeated",
     [](options& o, const char* v, std::string& problem) {
         o.seeded = true;
         return read_seed_option("--seed", v, o.seed, problem);
     }},
    {"--data", "DIR", "take the data files from DIR",
     [](options& o, const char* v, std::string& problem) {
         o.data = v;
         return read_path_option("--data", v, problem);
     }},
    {"--no-vsync", nullptr, "do not wait for the display's refresh (for measuring)",
     [](options& o, const char*, std::string&) {
         o.vsync = false;
         return true;
     }},
    {"--rehearse", nullptr, "rehearsal mode: keys pause, seek and loop; H shows a heads-up line",
     [](options& o, const char*, std::string&) {
         o.rehearse = true;
         return true;
     }},
    {"--script", "FILE", "play the tables of a script file instead of the built-in ones",
     [](options& o, const char* v, std::string& problem) {
         o.script = v;
         return read_path_option("--script", v, problem);
     }},
    {"--write-script", "FILE", "write the built-in tables to FILE in the script format and exit",
     [](options& o, const char* v, std::string& problem) {
         o.write_script = v;
         return read_path_option("--write-script", v, problem);
     }},
};

void print_usage(FILE* out, const char* program) {
    std::fputs(options_usage(program, "Plays the show from start to finish; Escape ends it early.", kOptionRows).c_str(),
               out);
}

}  // namespace

int palette_component(int index, int bits, int shift) {
    if (bits <= 0) return 0;
    const int max = (1 << bits) - 1;
    return ((index >> shift) & max) * 255 / max;
}

namespace {
bool g_warm_up = false;
}  // namespace

void shell_set_warm_up(bool on) { g_warm_up = on; }

int shell_start(const shell_settings& settings, int argc, char** argv) {
    options opt;
    const char* program = argc > 0 ? argv[0] : "show";
    std::string problem;
    switch (read_options(argc, argv, kOptionRows, opt, problem)) {
    case options_read::help:
        print_usage(stdout, program);
        return 0;
    case options_read::version:
        std::printf("%s %s\n", program_name(program), show_version());
        return 0;
    case options_read::bad:
        std::fprintf(stderr, "%s: %s\n", program_name(program), problem.c_str());
        print_usage(stderr, program);
        return 2;
    case options_read::run:
        break;
    }
    if (opt.write_script) {
        std::string error;
        if (!write_script_file(opt.write_script, show_tables(), error)) {
            std::cout << error << std::endl;
            return 1;
        }
        std::cout << "Wrote the show's tables to " << opt.write_script << std::endl;
        return 0;
    }
    if (opt.script) {
        std::string error;
        if (!read_script_file(opt.script, g_script, error)) {
            std::cout << "Script error: " << error << std::endl;
            return 2;
        }
        use_show_tables(g_script.tables());
    }
    // A start at or after the end would play nothing.
    problem = start_problem("--start", opt.start, show_end_time(show_tables()));
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_name(program), problem.c_str());
        return 2;
    }
    g_settings = settings;
    running = FRAME_NOTHING_DRAWN;  // a second run in one process starts like the first
    g_start_offset = opt.start;
    platform::set_vsync(opt.vsync);
    show_setup setup;
    setup.variant = settings.variant;
    setup.data_dir = opt.data;
    setup.program_path = argc > 0 ? argv[0] : nullptr;
    setup.seeded = opt.seeded;
    setup.seed = opt.seed;
    setup.warm_up_fps = g_warm_up ? FRAME_GRID_FPS : 0;

    // The window system.
    std::string reason;
    if (!platform::video_open(reason)) {
        platform::message_box(nullptr, ("No display to show on: " + reason).c_str(), "Error");
        return 1;
    }
    if (settings.use_desktop_size) {
        g_settings.window_width = platform::screen_width();
        g_settings.window_height = platform::screen_height();
    }

    // Centred, or at the corner in fullscreen.
    int x = (platform::screen_width() - g_settings.window_width) / 2;
    int y = (platform::screen_height() - g_settings.window_height) / 2;
    if (g_settings.fullscreen) x = y = 0;

    // The window, with pixel format and context set up while it is created.
    g_window = platform::create_window(g_settings.window_title, x, y, g_settings.window_width,
                                       g_settings.window_height, g_settings.fullscreen != 0, shell_window_proc);

    // Fullscreen: the display switched to the window's size; refused, the show goes on.
    if (g_settings.fullscreen) {
        std::cout << "Switching to fullscreen " << g_settings.window_width << "," << g_settings.window_height << "."
                  << std::endl;
        const int result = platform::change_display_mode(g_window, g_settings.window_width, g_settings.window_height);
        if (result != 0) {
            std::cout << "Unable to initialize required fullscreen resolution. Running windowed!" << std::endl;
            std::cout << "Error code: " << result << std::endl;
        }
    }

    platform::show_window(g_window);
    platform::show_cursor(g_settings.show_cursor != 0);

    // The show, loaded before any sound: seed, data check, show_init. A
    // missing file closes the window before the audio device is touched.
    if (!show_load(setup)) {
        platform::send_message(g_window, {platform::MSG_CLOSE, 0});
        return 1;
    }
    // A later start replays the show up to it, so it looks as a run from 0 would.
    g_run = show_run();
    g_lead = present_lead();
    if (opt.start > 0.0 && !opt.rehearse) g_run.start_at(opt.start, FRAME_GRID_FPS);

    // The music: the audio layer, its device, the file as a stream or else a module.
    if (platform::audio_version() != platform::AUDIO_VERSION) {
        std::printf("BASS version 0.8 was not loaded\n");
        std::fflush(stdout);
        return 1;
    }
    if (!platform::audio_open_device(-1, 44100, 0)) {
        report_sound_error("Can't initialize sound device");
        platform::send_message(g_window, {platform::MSG_CLOSE, 0});
        return 1;
    }
    platform::audio_handle music = platform::audio_stream_from_file(MUSIC_DATA_NAME, 0, 0, 0x20000);
    if (!music) music = platform::audio_load_module(MUSIC_DATA_NAME, 0, 0, 5);
    if (!music) {
        report_sound_error("Can't play the music file");
        platform::send_message(g_window, {platform::MSG_CLOSE, 0});
        return 1;
    }
    g_music = music;
    // The music's end needs nothing done: the show keeps its own time and ends
    // at its end marker.
    platform::audio_set_end_sync(
        music, 2, 0, [](platform::audio_handle, platform::audio_handle, uint32_t, void*) {}, nullptr);
    platform::audio_start();
    platform::audio_play_from(music, opt.start);

    // Show time counts from here.
    show_clock.reset();
    if (opt.rehearse) {
        rehearsal_config rc;
        rc.fps = FRAME_GRID_FPS;
        rc.music = music;
        rc.script = &g_script;  // a script handed over later goes here too
        if (opt.script) rc.script_path = opt.script;
        rehearsal_begin(rc, opt.start);
    }
    return -1;
}

// Draws whenever no message waits; otherwise handles one message.
shell_pass shell_iteration() {
    platform::message msg;
    const bool waiting = platform::peek_message();
    if (running && !waiting && rehearsing()) {
        running = rehearsal_frame(present_frame);
        return SHELL_SHOW_HAD_ITS_TURN;
    }
    if (running && !waiting) {
        const int64_t began = platform::counter();
        running = g_run.step(g_lead.time_for(show_time()), [began](double) {
            present_frame();
            g_lead.presented(static_cast<double>(platform::counter() - began) /
                                 static_cast<double>(platform::counter_frequency()) +
                             platform::drawn_after_swap());
        });
        return SHELL_SHOW_HAD_ITS_TURN;
    }
    if (!running) platform::send_message(g_window, {platform::MSG_CLOSE, 0});
    if (platform::get_message(msg) != 1) return SHELL_LOOP_OVER;
    platform::dispatch_message(g_window, msg);
    return SHELL_HANDLED_MESSAGE;
}

bool shell_play_script(const char* path, std::string& error) {
    error.clear();
    if (!running || !g_context) {  // ended, or its window closed and the loop not yet out
        error = "the show has ended";
        return false;
    }
    if (rehearsing()) {
        if (rehearsal_load_script(path)) return true;
        error = rehearsal_script_error();
        return false;
    }
    show_script fresh;
    if (!read_script_file(path, fresh, error)) return false;
    g_script = std::move(fresh);
    use_show_tables(g_script.tables());
    load_scheduled_effects(show_tables());
    // From the start again, as a run begun with --script FILE.
    show_rewind();
    g_run = show_run();
    g_lead.restart();
    if (g_start_offset > 0.0) g_run.start_at(g_start_offset, FRAME_GRID_FPS);
    platform::audio_play_from(g_music, g_start_offset);
    show_clock.reset();
    std::cout << "Script: playing " << path << " from " << g_start_offset << std::endl;
    return true;
}

int shell_finish() {
    // The music faded out in 101 steps over about half a second, then released.
    for (int v = 100; v >= 0; --v) {
        platform::audio_set_volume(v);
        platform::sleep_ms(5);
    }
    platform::audio_release();
    rehearsal_end();
    platform::video_close();
    return 0;
}

int run_show(const shell_settings& settings, int argc, char** argv) {
    const int status = shell_start(settings, argc, argv);
    if (status >= 0) return status;
    while (shell_iteration() != SHELL_LOOP_OVER) {
    }
    return shell_finish();
}
