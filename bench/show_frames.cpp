// Frame times of every effect's window, show_init time, peak memory and heap
// allocations per frame, measured on the offscreen context with the generated
// data pack. Usage: bench_show_frames [--size WxH] [--fps N] [--data DIR]
#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bench/support/process_stats.h"
#include "platform/window.h"
#include "script/player.h"
#include "shell/show_session.h"

// Every C++ heap allocation made during a frame is counted here, split by
// whether the GL driver made it (llvmpipe compiles code for new state
// combinations with LLVM, in C++) or the show did. The replaced operators pair
// malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> g_allocations{0};
static std::atomic<long> g_driver_allocations{0};
static bool g_counting = false;
static thread_local bool t_inside = false;

void* operator new(std::size_t n) {
    if (g_counting && !t_inside) {
        t_inside = true;
        if (called_from_driver())
            ++g_driver_allocations;
        else
            ++g_allocations;
        t_inside = false;
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct window_stats {
    std::vector<double> ms;
    long allocations_after_first = 0;  // the show's own, after the window's first frame
    long allocations_first = 0;
    long driver_allocations = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    int width = 640, height = 480, fps = 60;
    const char* data = SHOW_BINARY_DIR "/data";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--fps")) fps = std::atoi(argv[i + 1]);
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

    std::fflush(stdout);
    // show_init's time, with the data check before it (a few opens).
    const auto i0 = std::chrono::steady_clock::now();
    if (!show_load(setup)) return 1;
    const double init_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - i0).count();

    // Allocations are counted in the player's frame only: present stops the count.
    const std::function<void(double)> present = [](double) {
        g_counting = false;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    show_run run;
    std::vector<window_stats> stats(SCHEDULE_COUNT);
    int last_index = -1;
    for (long k = 0;; ++k) {
        const double t = static_cast<double>(k) / fps;
        const long a0 = g_allocations, d0 = g_driver_allocations;
        const auto f0 = std::chrono::steady_clock::now();
        g_counting = true;
        const int r = run.step(t, present);
        g_counting = false;
        if (r == FRAME_SHOW_OVER) break;
        glFinish();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count();
        if (t < schedule[0].start) continue;
        window_stats& s = stats[schedule_index];
        s.ms.push_back(ms);
        (schedule_index == last_index ? s.allocations_after_first : s.allocations_first) += g_allocations - a0;
        s.driver_allocations += g_driver_allocations - d0;
        last_index = schedule_index;
    }

    std::printf("\nframes at %dx%d, %d frames per second of show time, llvmpipe, %s\n", width, height, fps,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("%-10s %-12s %7s %10s %10s %12s %14s %16s\n", "effect", "window (s)", "frames", "median ms", "p99 ms",
                "fps (median)", "allocs/frame", "driver allocs");
    for (int i = 0; i < 11; ++i) {
        const window_stats& s = stats[i];
        const double med = percentile(s.ms, 0.5), p99 = percentile(s.ms, 0.99);
        const double per_frame = s.ms.size() > 1 ? double(s.allocations_after_first) / double(s.ms.size() - 1) : 0.0;
        char window[32];
        std::snprintf(window, sizeof window, "%.1f-%.1f", schedule[i].start, schedule[i + 1].start);
        std::printf("efekt_%02d  %-12s %7zu %10.2f %10.2f %12.0f %14.3f %16ld\n", i + 1, window, s.ms.size(), med, p99,
                    med > 0 ? 1000.0 / med : 0.0, per_frame, s.driver_allocations);
    }
    std::printf("allocs/frame: the show's own heap allocations per frame after each window's first frame;\n"
                "driver allocs: all allocations the GL driver made during the window's frames.\n");
    std::printf("show_init: %.1f ms; peak memory (max RSS): %ld KiB\n", init_ms, peak_memory_kib());
    return 0;
}
