// Time to reach a show time by replaying the show from 0 without drawing (what
// every --start and every rehearsal seek does), on the offscreen context with
// the generated data pack. Usage: bench_replay [--to SECONDS] [--fps N] [--size WxH] [--data DIR]
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/window.h"
#include "script/seek.h"
#include "shell/show_session.h"

namespace {
double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int main(int argc, char** argv) {
    int width = 640, height = 480, fps = 60;
    double to = 89.9;
    const char* data = SHOW_BINARY_DIR "/data";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--fps")) fps = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--to")) to = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--data")) data = argv[i + 1];
    }
    platform::offscreen_gl gl(width, height);
    if (!gl.ok()) {
        std::printf("no GL context: %s\n", gl.error().c_str());
        return 1;
    }
    show_setup setup;
    setup.data_dir = data;
    setup.seeded = true;
    setup.seed = 1;
    if (!show_load(setup)) return 1;
    // The context's first clear sets up its frame buffer (in proportion to its
    // size); the show pays that once whatever it does, so not in the replay.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();

    // The first replay, from the state show_init leaves (as --start does).
    show_run run;
    auto t0 = std::chrono::steady_clock::now();
    const long frames = run.start_at(to, fps);
    glFinish();
    const double first_ms = ms_since(t0);

    // Rehearsal seeks: rewind, then replay.
    std::vector<double> rewind_ms, replay_ms;
    for (int i = 0; i < 7; ++i) {
        t0 = std::chrono::steady_clock::now();
        show_rewind();
        glFinish();
        rewind_ms.push_back(ms_since(t0));
        t0 = std::chrono::steady_clock::now();
        run.start_at(to, fps);
        glFinish();
        replay_ms.push_back(ms_since(t0));
    }
    std::sort(rewind_ms.begin(), rewind_ms.end());
    std::sort(replay_ms.begin(), replay_ms.end());
    std::printf("\nreplay to %.1f s at %d fps (%ld frames, %dx%d)\n", to, fps, frames, width, height);
    std::printf("  first replay after show_init:  %7.2f ms\n", first_ms);
    std::printf("  replay after a rewind, median: %7.2f ms (min %.2f, max %.2f, 7 runs)\n", replay_ms[3], replay_ms[0],
                replay_ms.back());
    std::printf("  rewind, median:                %7.2f ms\n", rewind_ms[3]);
    std::printf("  limit: 50 ms for the replay: %s\n", std::max(first_ms, replay_ms[3]) <= 50.0 ? "met" : "NOT met");
    return 0;
}
