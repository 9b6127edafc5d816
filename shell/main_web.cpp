// Entry of the show in a web page: the console program's settings, the page's
// URL options as its command line, one pass of the shell's loop per display
// frame. With --still T it is the still mode: no music, show time advancing
// by exactly 1/60 s per frame (as show_capture does) up to T, that frame left
// on the canvas, then it stops. With --bench it times the frames of each
// effect's window the same way and reports frames per second (--bench-scale N:
// in a canvas N times smaller on each side, to tell pixel work from the rest).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/data_files.h"
#include "platform/runtime_random.h"
#include "platform/window.h"
#include "script/player.h"
#include "script/script_file.h"
#include "script/seek.h"
#include "script/show_tables.h"
#include "script/variant.h"
#include "shell/option_values.h"
#include "shell/rehearsal.h"
#include "shell/shell.h"

namespace {

constexpr int kStillFps = 60;

void show_ended(int status) {
    EM_ASM({ if (Module.showEnded) Module.showEnded($0); }, status);
}

void frame() {
    int r;
    do r = shell_iteration();
    while (r == 1);
    if (r == 0) {
        emscripten_cancel_main_loop();
        show_ended(shell_finish());
    }
}

struct still_options {
    double at = -1.0;
    double start = 0.0;
    bool seeded = false;
    uint32_t seed = 0;
    int bench_scale = 1;  // the bench draws into a canvas this many times smaller on each side
};

// A failure shown on the page and in the console; the exit status.
int refuse(const std::string& problem, int status, const char* caption = "The show cannot start") {
    platform::message_box(nullptr, problem.c_str(), caption);
    return status;
}

// The page's URL options by the programs' rules, named as in the URL; the
// problem of the first bad one, or empty.
std::string check_page_options(int argc, char** argv, still_options& still, bool& bench) {
    std::string problem;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--bench") {
            bench = true;
            continue;
        }
        bool ok = true;
        if (a == "--still")
            ok = read_seconds_option("at", v, still.at, problem);
        else if (a == "--start")
            ok = read_seconds_option("start", v, still.start, problem);
        else if (a == "--seed")
            ok = still.seeded = read_seed_option("seed", v, still.seed, problem);
        else if (a == "--bench-scale")
            ok = read_whole_option("scale", v, 1, 16, still.bench_scale, problem);
        else
            continue;
        if (!ok) return problem;
        ++i;
    }
    const double end = show_end_time(show_tables());
    if (still.at >= 0.0) return still_problem(still.at, "start", still.start, end);
    return start_problem("start", still.start, end);
}

// The window, its context and the loaded show, as for the still mode and the bench.
platform::window* open_show(const still_options& o) {
    current_variant = show_variant::console;
    platform::choose_data_dir(nullptr, nullptr);
    std::string reason;
    platform::video_open(reason);
    const shell_settings settings = console_settings();
    platform::window* w = platform::create_window(settings.window_title, 0, 0, settings.window_width,
                                                  settings.window_height, false, shell_window_proc);
    if (!shell_has_context()) {
        platform::message_box(w, "This browser gives no WebGL 2 context", "Error");
        return nullptr;
    }
    show_srand(o.seeded ? o.seed : static_cast<uint32_t>(platform::counter()));
    if (!check_data_files()) return nullptr;
    show_init();
    return w;
}

// The frame at show time `at`, reached from `start` frame by frame on the
// frame grid of a run from 0 (the show replayed up to `start` first, as
// show_capture does), so the still is that run's frame.
int run_still(const still_options& o) {
    platform::window* w = open_show(o);
    if (!w) return 1;
    // The still is the first frame at or after `at`, up to a frame later.
    const double stop = o.at + 1.0 / kStillFps;
    long last_drawn = -1;
    const long first = show_replay(o.start, kStillFps, &last_drawn);
    bool reached = false;
    for (long k = first;; ++k) {
        const double t = frame_time(k, kStillFps);
        if (t >= stop) break;
        const int r = show_frame(t);
        if (r == 0) break;
        if (r == 2) {
            platform::swap_buffers(w);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (k == first) {
            // A start on a frame that draws nothing shows the run's last picture before it.
            show_redraw_last(last_drawn, first, t, kStillFps, [w] { platform::swap_buffers(w); });
        }
        if (t + 1e-9 >= o.at) {
            reached = true;
            break;
        }
    }
    if (!reached) {
        char text[64];
        std::snprintf(text, sizeof text, "the show ended before %g s", o.at);
        return refuse(text, 1, "No still");
    }
    std::printf("Still at %.3f s drawn\n", o.at);
    std::fflush(stdout);
    return 0;
}

// Frames per second in each effect's window: up to three seconds of show time
// from the window's start, 60 frames to the second, each frame finished (one
// pixel read back) before the next; the time is the page's clock. Each frame's
// time is split in two: issuing the frame's calls (the show's own work, the
// fixed-function layer and WebGL's checks, in this thread) and waiting at the
// read-back for the browser's GPU process to finish drawing it.
namespace {
struct window_timing {
    int frames = 0;
    double seconds = 0.0, issuing = 0.0, waiting = 0.0, median = 0.0, slowest = 0.0;
};

// Up to three seconds of one effect's window, from its start, each frame
// finished before the next.
window_timing time_window(platform::window* w, double from, double to) {
    window_timing r;
    std::vector<double> frame_ms;
    const double t0 = emscripten_get_now();
    for (long k = 0;; ++k) {
        const double t = from + static_cast<double>(k) / kStillFps;
        if (t >= to) break;
        const double before = emscripten_get_now();
        if (show_frame(t) == 2) {
            platform::swap_buffers(w);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        const double issued = emscripten_get_now();
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        const double done = emscripten_get_now();
        r.issuing += issued - before;
        r.waiting += done - issued;
        frame_ms.push_back(done - before);
        ++r.frames;
    }
    r.seconds = (emscripten_get_now() - t0) / 1000.0;
    const double n = r.frames > 0 ? r.frames : 1;
    r.issuing /= n;
    r.waiting /= n;
    std::sort(frame_ms.begin(), frame_ms.end());
    r.median = frame_ms.empty() ? 0.0 : frame_ms[frame_ms.size() / 2];
    r.slowest = frame_ms.empty() ? 0.0 : frame_ms.back();
    return r;
}
}  // namespace

int run_bench(const still_options& o) {
    // Made before the context, whose drawing buffer and first viewport take the canvas's size.
    if (o.bench_scale > 1)
        emscripten_set_canvas_element_size("#canvas", 640 / o.bench_scale, 480 / o.bench_scale);
    platform::window* w = open_show(o);
    if (!w) return 1;
    show_warm_up(kStillFps);  // as the page does before it plays
    std::string report;
    // Each window twice, each time from the show replayed to the window's
    // start (as a seek does), so the frames are the run's own: first as the
    // show meets it, then again once the GPU has built its routines for the
    // window's state (a software GPU builds them at the first draw that needs
    // them, which shows in the first pass's slowest frame).
    for (int i = 0; i + 1 < SCHEDULE_COUNT && schedule[i].effect; ++i) {
        const double from = schedule[i].start;
        const double to = std::min(schedule[i + 1].start, from + 3.0);
        show_rewind();
        show_replay(from, kStillFps);
        const window_timing first = time_window(w, from, to);
        show_rewind();
        show_replay(from, kStillFps);
        const window_timing again = time_window(w, from, to);
        char line[320];
        std::snprintf(line, sizeof line,
                      "window %2d (%5.1f s): %6.1f frames per second; per frame %5.1f ms issuing calls, "
                      "%5.1f ms waiting for the GPU process; median frame %5.1f ms, slowest %6.1f ms; "
                      "again: %6.1f frames per second, slowest %6.1f ms\n",
                      i + 1, from, first.seconds > 0.0 ? first.frames / first.seconds : 0.0, first.issuing,
                      first.waiting, first.median, first.slowest,
                      again.seconds > 0.0 ? again.frames / again.seconds : 0.0, again.slowest);
        std::printf("%s", line);
        report += line;
    }
    std::fflush(stdout);
    EM_ASM({ Module.benchReport = UTF8ToString($0); }, report.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --still T is the page's own option; the rest goes to the shell.
    still_options still;
    bool bench = false;
    const std::string problem = check_page_options(argc, argv, still, bench);
    if (!problem.empty()) {
        const int status = refuse(problem, 2);
        show_ended(status);
        return status;
    }
    // --check: the options only, before the start screen asks for a click.
    if (argc > 1 && std::strcmp(argv[argc - 1], "--check") == 0) return 0;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--still") == 0 || std::strcmp(argv[i], "--bench-scale") == 0) {
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "--bench") != 0) args.push_back(argv[i]);
    }
    if (still.at >= 0.0 || bench) {
        const int status = bench ? run_bench(still) : run_still(still);
        show_ended(status);
        return status;
    }
    args.push_back(nullptr);
    // SwiftShader and weak GPUs build routines at first use: not mid-show.
    shell_set_warm_up(true);
    const int status = shell_start(console_settings(), static_cast<int>(args.size()) - 1, args.data());
    if (status >= 0) {
        show_ended(status);
        return status;
    }
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}

// The page's hands on the running show: script files it was given (dropped on
// it, or fetched from script=URL) and what the rehearsal stands at. Each
// answer lives until the next call.
namespace {
std::string g_answer;
}  // namespace

// The problem of the script file at `path` ("FILE:LINE: problem"), empty when
// it reads well; the page asks before it starts the show with one.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_script_problem(const char* path) {
    show_script script;
    if (!read_script_file(path, script, g_answer)) return g_answer.c_str();
    g_answer.clear();
    return g_answer.c_str();
}

// Plays the script file at `path` in the running show, as shell_play_script
// does; empty when it plays, else the problem (the tables in use kept).
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_play_script(const char* path) {
    shell_play_script(path, g_answer);
    return g_answer.c_str();
}

// The rehearsal as JSON: show time now, the time of the frame on the canvas,
// the switches, whether the heads-up font is there, the last script problem.
// "{}" when not rehearsing.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_rehearsal_state() {
    if (!rehearsing()) return "{}";
    std::string error;
    for (char c : rehearsal_script_error()) {
        if (c == '"' || c == '\\') error += '\\';
        error += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    char text[160];
    std::snprintf(text, sizeof text, "{\"time\": %.17g, \"frame\": %.17g, \"paused\": %s, \"looping\": %s, ",
                  rehearsal_time(), rehearsal_frame_time(), rehearsal_paused() ? "true" : "false",
                  rehearsal_looping() ? "true" : "false");
    g_answer = text;
    g_answer += std::string("\"hud\": ") + (rehearsal_hud_shown() ? "true" : "false") +
                ", \"font\": " + (rehearsal_has_font() ? "true" : "false") + ", \"error\": \"" + error + "\"}";
    return g_answer.c_str();
}
