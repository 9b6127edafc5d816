// Rewind and replay of the show for exact seeking.
#include "script/seek.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime_random.h"
#include "script/effect.h"
#include "script/effect_registry.h"
#include "script/frame_overlay.h"
#include "script/player.h"

// Frame j of a run lies at j / fps seconds; at 60 fps frame 30 is at 0.5.
double frame_time(long frame, int fps) { return static_cast<double>(frame) / fps; }

// A t that is zero, negative or NaN, or a rate of zero or less, gives frame 0. A product within
// 1e-6 of a whole number counts as on the grid, so that rounding in t * fps cannot push a time to
// the next frame. At 60 fps, t = 0.5 gives 30, while t = 0.51 gives 30.6 and so frame 31.
long first_frame_at(double t, int fps) {
    if (!(t > 0.0) || fps <= 0) return 0;
    const double f = t * fps;
    const double nearest = std::round(f);
    if (std::fabs(f - nearest) < 1e-6) return static_cast<long>(nearest);
    return static_cast<long>(std::ceil(f));
}

void show_rewind() {
    for (const registered_effect& e : registered_effects()) e.effect->rewind();
    reset_player();
    show_srand(show_seed());
    the_frame_overlay.rewind();
    the_frame_overlay.build(7, 7);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// Walks to the first entry without an effect, so the schedule must hold one; for the compiled-in
// tables this is 90.0.
double show_end_time(const player_tables& tables) {
    int i = 0;
    while (tables.schedule[i].effect) ++i;
    return tables.schedule[i].start;
}

namespace {

// Frames from..to-1 without drawing; the last of them that would have drawn
// (or `drawn` when none did). Stops at the end of the show.
long advance_frames(long from, long to, int fps, long drawn) {
    for (long j = from; j < to; ++j) {
        const int r = advance_frame(show_tables(), frame_time(j, fps));
        // A result of 0 means the player reached the end of the show; 2 means the frame would have
        // drawn.
        if (r == 0) break;
        if (r == 2) drawn = j;
    }
    return drawn;
}

}  // namespace

long show_replay(double t, int fps, long* last_drawn) {
    const long first = first_frame_at(t, fps);
    // Starting from -1 reports -1 when none of the frames before first would have drawn.
    const long drawn = advance_frames(0, first, fps, -1);
    if (last_drawn) *last_drawn = drawn;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return first;
}

void show_warm_up(int fps) {
    const player_tables& tables = show_tables();
    for (int i = 0; tables.schedule[i].effect; ++i) {
        // Each effect's window runs from its start to the next entry's start, and that entry
        // exists because the loop stops at the first entry without an effect. Half a second in is
        // used unless the window is shorter than one second, in which case it is the middle. For
        // efekt_01 (0.1 to 14.2) the times are 0.6 and 7.15.
        const double from = tables.schedule[i].start, to = tables.schedule[i + 1].start;
        for (const double t : {std::min(from + 0.5, (from + to) / 2.0), (from + to) / 2.0}) {
            show_rewind();
            show_frame(frame_time(show_replay(t, fps), fps));
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
    // Waits for the GPU to get through them, so the show's first frames do not.
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    show_rewind();
}

void show_redraw_last(long last_drawn, long first, double t, int fps, const std::function<void()>& take) {
    // There is nothing to redraw when no frame drew or when the drawn frame is not before first.
    if (last_drawn < 0 || last_drawn >= first) return;
    show_rewind();
    advance_frames(0, last_drawn, fps, -1);
    show_frame(frame_time(last_drawn, fps));
    take();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Resumes after last_drawn, since show_frame already played it, and then plays t itself.
    advance_frames(last_drawn + 1, first, fps, -1);
    advance_frame(show_tables(), t);
}
