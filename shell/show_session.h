// The one way every program plays the show: the three show programs, the
// page, show_capture and the benchmarks load it, start it and draw its frames
// through here, so they all draw the same frames. Each brings only what is its
// own: a window or a canvas or an offscreen context, a clock (real time, or
// frames counted at a rate) and an output (a swap, a read-back, nothing).
//
//   make a GL context current
//   show_load(setup)                 false: a data file is missing, stop
//   show_run run;
//   run.start_at(t, fps)             only for a start later than 0
//   each frame: run.step(t, present) with the program's own time
#pragma once

#include <cstdint>
#include <functional>

#include "script/variant.h"

// What a program says about the show it loads.
struct show_setup {
    show_variant variant = show_variant::console;
    const char* data_dir = nullptr;      // --data; null or empty: ./data, else the folder beside the program
    const char* program_path = nullptr;  // argv[0], where that folder is looked for
    bool seeded = false;                 // --seed given; else seeded from the performance counter
    uint32_t seed = 0;
    int warm_up_fps = 0;  // above 0: every effect drawn and thrown away at this rate first (show_warm_up)
};

// With the GL context current: the variant and data folder chosen, the one
// random sequence seeded, the data files checked ("File not found: NAME"
// logged and false at the first missing one, nothing loaded) and show_init
// run, then the warm-up when asked for.
bool show_load(const show_setup& setup);

// A run of the show from where show_load (or show_rewind) left it.
class show_run {
public:
    // A start later than 0: the frames before the first frame at or after t
    // on the fps grid are played without drawing (script/seek.h), as a run
    // from 0 at that rate played them. Returns that first frame.
    long start_at(double t, int fps);

    // One frame at show time t: the player draws it and present(t) is called
    // with the picture in the frame buffer. On the first step after start_at,
    // when that moment draws nothing, the picture a run from 0 shows there
    // (the last it drew before the start) is drawn again and presented, with
    // its own time. Returns the player's result (show_frame), FRAME_SHOW_OVER
    // at the end.
    int step(double t, const std::function<void(double shown_at)>& present);

private:
    long first_ = -1;       // the start's first frame, until its step is played
    long last_drawn_ = -1;  // the last frame before it that the run drew; -1: none
    int fps_ = 0;
};
