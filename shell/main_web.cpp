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
#include "script/seek.h"
#include "script/show_tables.h"
#include "script/variant.h"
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
    const double stop = o.at + 0.5 / kStillFps;
    const long first = show_replay(o.start, kStillFps);
    for (long k = first;; ++k) {
        const double t = frame_time(k, kStillFps);
        if (t >= stop) break;
        const int r = show_frame(t);
        if (r == 0) break;
        if (r == 2) {
            platform::swap_buffers(w);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        if (t + 1e-9 >= o.at) break;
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
int run_bench(const still_options& o) {
    // Made before the context, whose drawing buffer and first viewport take the canvas's size.
    if (o.bench_scale > 1)
        emscripten_set_canvas_element_size("#canvas", 640 / o.bench_scale, 480 / o.bench_scale);
    platform::window* w = open_show(o);
    if (!w) return 1;
    std::string report;
    for (int i = 0; i + 1 < SCHEDULE_COUNT && schedule[i].effect; ++i) {
        const double from = schedule[i].start;
        const double to = std::min(schedule[i + 1].start, from + 3.0);
        int frames = 0;
        double issuing = 0.0, waiting = 0.0;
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
            issuing += issued - before;
            waiting += done - issued;
            frame_ms.push_back(done - before);
            ++frames;
        }
        const double seconds = (emscripten_get_now() - t0) / 1000.0;
        const double n = frames > 0 ? frames : 1;
        // The median frame and the slowest: a window whose first frames wait for
        // the GPU to build its routines for new state shows it in the slowest.
        std::sort(frame_ms.begin(), frame_ms.end());
        const double median = frame_ms.empty() ? 0.0 : frame_ms[frame_ms.size() / 2];
        const double slowest = frame_ms.empty() ? 0.0 : frame_ms.back();
        char line[224];
        std::snprintf(line, sizeof line,
                      "window %2d (%5.1f s): %6.1f frames per second; per frame %5.1f ms issuing calls, "
                      "%5.1f ms waiting for the GPU process; median frame %5.1f ms, slowest %6.1f ms\n",
                      i + 1, from, seconds > 0.0 ? frames / seconds : 0.0, issuing / n, waiting / n, median, slowest);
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
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--still") == 0 && i + 1 < argc) {
            still.at = std::strtod(argv[++i], nullptr);
            continue;
        }
        if (std::strcmp(argv[i], "--bench") == 0) {
            bench = true;
            continue;
        }
        if (std::strcmp(argv[i], "--bench-scale") == 0 && i + 1 < argc) {
            still.bench_scale = std::max(1, std::min(16, std::atoi(argv[++i])));
            continue;
        }
        if (std::strcmp(argv[i], "--start") == 0 && i + 1 < argc) still.start = std::strtod(argv[i + 1], nullptr);
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            still.seeded = true;
            still.seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        }
        args.push_back(argv[i]);
    }
    if (still.at >= 0.0 || bench) {
        const int status = bench ? run_bench(still) : run_still(still);
        show_ended(status);
        return status;
    }
    args.push_back(nullptr);
    const int status = shell_start(console_settings(), static_cast<int>(args.size()) - 1, args.data());
    if (status >= 0) {
        show_ended(status);
        return status;
    }
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
