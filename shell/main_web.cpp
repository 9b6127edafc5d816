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

#include "glff/glff.h"
#include "platform/window.h"
#include "platform/window_web.h"
#include "script/player.h"
#include "script/script_file.h"
#include "script/seek.h"
#include "script/show_tables.h"
#include "script/variant.h"
#include "shell/json_writer.h"
#include "shell/option_reader.h"
#include "shell/option_values.h"
#include "shell/rehearsal.h"
#include "shell/shell.h"
#include "shell/show_session.h"

namespace {

void show_ended(int status) {
    EM_ASM({ if (Module.showEnded) Module.showEnded($0); }, status);
}

void frame() {
    // A canvas given another size shows nothing until drawn again: a paused
    // rehearsal draws its frame again at once.
    if (platform::follow_canvas_size() && rehearsing() && rehearsal_paused()) rehearsal_seek(rehearsal_time());
    shell_pass r;
    do r = shell_iteration();
    while (r == SHELL_HANDLED_MESSAGE);
    if (r == SHELL_LOOP_OVER) {
        emscripten_cancel_main_loop();
        show_ended(shell_finish());
    }
}

// The page's URL options (web/index.html turns them into this command line).
struct page_options {
    double at = -1.0;  // --still: the still mode's time; below 0: none
    double start = 0.0;
    bool seeded = false;
    uint32_t seed = 0;
    bool bench = false;
    int bench_scale = 1;  // the bench draws into a canvas this many times smaller on each side
    bool check = false;   // the options only, before the start screen asks for a click
    bool bench_count = false;  // the bench reports the WebGL calls per frame (the page counts them)
};

// Each read by the programs' rules and named as in the URL. The page's own
// (--still, --bench, --bench-scale, --check) stay here; the rest go on to the
// shell, which reads them again.
bool pass_on(page_options&, const char*, std::string&) { return true; }

const option_row<page_options> kPageOptions[] = {
    {"--still", "T", "at=T: draw the frame at show time T and stop",
     [](page_options& o, const char* v, std::string& p) { return read_seconds_option("at", v, o.at, p); }},
    {"--start", "SECONDS", "start=SECONDS",
     [](page_options& o, const char* v, std::string& p) { return read_seconds_option("start", v, o.start, p); }},
    {"--seed", "N", "seed=N",
     [](page_options& o, const char* v, std::string& p) {
         o.seeded = true;
         return read_seed_option("seed", v, o.seed, p);
     }},
    {"--bench", nullptr, "bench=1: frames per second in each effect's window",
     [](page_options& o, const char*, std::string&) {
         o.bench = true;
         return true;
     }},
    {"--bench-scale", "N", "scale=N: the bench in a canvas N times smaller on each side",
     [](page_options& o, const char* v, std::string& p) { return read_whole_option("scale", v, 1, 16, o.bench_scale, p); }},
    {"--bench-count", nullptr, "count=1: the bench reports the WebGL calls of a frame",
     [](page_options& o, const char*, std::string&) {
         o.bench_count = true;
         return true;
     }},
    {"--check", nullptr, "read the options and stop",
     [](page_options& o, const char*, std::string&) {
         o.check = true;
         return true;
     }},
    {"--rehearse", nullptr, "rehearse=1", pass_on},
    {"--script", "FILE", "script=URL, or a file dropped on the page", pass_on},
    {"--data", "DIR", "where the page's data pack lies", pass_on},
};

// A failure shown on the page and in the console; the exit status.
int refuse(const std::string& problem, int status, const char* caption = "The show cannot start") {
    platform::message_box(nullptr, problem.c_str(), caption);
    return status;
}

// The page's options by the programs' rules; the problem of the first bad
// one, or empty.
std::string check_page_options(int argc, char** argv, page_options& o) {
    std::string problem;
    if (read_options(argc, argv, kPageOptions, o, problem) == options_read::bad) return problem;
    const double end = show_end_time(show_tables());
    if (o.at >= 0.0) return still_problem(o.at, "start", o.start, end);
    return start_problem("start", o.start, end);
}

// The canvas the still mode and the bench draw into.
platform::window* g_canvas = nullptr;

void present_on_canvas(double) {
    platform::swap_buffers(g_canvas);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The canvas, its context and the loaded show, as for the still mode and the bench.
bool open_show(const page_options& o) {
    std::string reason;
    platform::video_open(reason);
    const shell_settings settings = console_settings();
    g_canvas = platform::create_window(settings.window_title, 0, 0, settings.window_width, settings.window_height,
                                       false, shell_window_proc);
    if (!shell_has_context()) {
        platform::message_box(g_canvas, "This browser gives no WebGL 2 context", "Error");
        return false;
    }
    show_setup setup;
    setup.variant = settings.variant;
    setup.seeded = o.seeded;
    setup.seed = o.seed;
    return show_load(setup);
}

// The frame at show time `at`, reached from `start` frame by frame on the
// frame grid of a run from 0 (the show replayed up to `start` first, as
// show_capture does), so the still is that run's frame.
int run_still(const page_options& o) {
    if (!open_show(o)) return 1;
    // The still is the first frame at or after `at`, up to a frame later.
    const double stop = o.at + 1.0 / FRAME_GRID_FPS;
    show_run run;
    const long first = run.start_at(o.start, FRAME_GRID_FPS);
    bool reached = false;
    for (long k = first;; ++k) {
        const double t = frame_time(k, FRAME_GRID_FPS);
        if (t >= stop) break;
        if (run.step(t, present_on_canvas) == FRAME_SHOW_OVER) break;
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
    std::string calls;  // the page's count of the WebGL calls per frame, with count=1
};

// Up to three seconds of one effect's window, from its start (the show
// replayed to it, as a seek does), each frame finished before the next.
window_timing time_window(double from, double to) {
    window_timing r;
    std::vector<double> frame_ms;
    show_rewind();
    show_run run;
    run.start_at(from, FRAME_GRID_FPS);
    EM_ASM({ if (Module.glCount) Module.glCount.reset(); });
    const unsigned long asked = glff_legacy_draws();
    const double t0 = emscripten_get_now();
    for (long k = 0;; ++k) {
        const double t = from + static_cast<double>(k) / FRAME_GRID_FPS;
        if (t >= to) break;
        const double before = emscripten_get_now();
        run.step(t, present_on_canvas);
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
    char calls[512] = "";
    EM_ASM({ if (Module.glCount) stringToUTF8(Module.glCount.report($0, $1), $2, $3); }, r.frames,
           static_cast<double>(glff_legacy_draws() - asked), calls, sizeof calls);
    r.calls = calls;
    const double n = r.frames > 0 ? r.frames : 1;
    r.issuing /= n;
    r.waiting /= n;
    std::sort(frame_ms.begin(), frame_ms.end());
    r.median = frame_ms.empty() ? 0.0 : frame_ms[frame_ms.size() / 2];
    r.slowest = frame_ms.empty() ? 0.0 : frame_ms.back();
    return r;
}
}  // namespace

int run_bench(const page_options& o) {
    // Made before the context, whose drawing buffer and first viewport take the canvas's size.
    if (o.bench_scale > 1) {
        int width = 0, height = 0;
        emscripten_get_canvas_element_size("#canvas", &width, &height);
        emscripten_set_canvas_element_size("#canvas", width / o.bench_scale, height / o.bench_scale);
    }
    if (!open_show(o)) return 1;
    show_warm_up(FRAME_GRID_FPS);  // as the page does before it plays
    std::string report;
    // Each window twice, each time from the show replayed to the window's
    // start (as a seek does), so the frames are the run's own: first as the
    // show meets it, then again once the GPU has built its routines for the
    // window's state (a software GPU builds them at the first draw that needs
    // them, which shows in the first pass's slowest frame).
    for (int i = 0; i + 1 < SCHEDULE_COUNT && schedule[i].effect; ++i) {
        const double from = schedule[i].start;
        const double to = std::min(schedule[i + 1].start, from + 3.0);
        const window_timing first = time_window(from, to);
        const window_timing again = time_window(from, to);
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
        if (!again.calls.empty()) {
            const std::string calls = "  " + again.calls + "\n";
            std::printf("%s", calls.c_str());
            report += calls;
        }
    }
    std::fflush(stdout);
    EM_ASM({ Module.benchReport = UTF8ToString($0); }, report.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    page_options page;
    const std::string problem = check_page_options(argc, argv, page);
    if (!problem.empty()) {
        const int status = refuse(problem, 2);
        show_ended(status);
        return status;
    }
    if (page.check) return 0;
    if (page.at >= 0.0 || page.bench) {
        const int status = page.bench ? run_bench(page) : run_still(page);
        show_ended(status);
        return status;
    }
    // The shell takes the rest.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--still") == 0 || std::strcmp(argv[i], "--bench-scale") == 0) {
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "--bench") != 0 && std::strcmp(argv[i], "--check") != 0) args.push_back(argv[i]);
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
    json_writer out;
    out.begin_object().key("time").value(rehearsal_time()).key("frame").value(rehearsal_frame_time());
    out.key("paused").value(rehearsal_paused()).key("looping").value(rehearsal_looping());
    out.key("hud").value(rehearsal_hud_shown()).key("font").value(rehearsal_has_font());
    out.key("error").value(rehearsal_script_error()).end_object();
    g_answer = out.text();
    return g_answer.c_str();
}
