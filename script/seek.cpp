// Rewind and replay of the show for exact seeking.
#include "script/seek.h"

#include <GL/gl.h>

#include <cmath>

#include "effects/show_effects.h"
#include "platform/runtime_random.h"
#include "script/frame_overlay.h"
#include "script/player.h"

double frame_time(long frame, int fps) { return static_cast<double>(frame) / fps; }

long first_frame_at(double t, int fps) {
    if (!(t > 0.0) || fps <= 0) return 0;
    const double f = t * fps;
    const double nearest = std::round(f);
    if (std::fabs(f - nearest) < 1e-6) return static_cast<long>(nearest);
    return static_cast<long>(std::ceil(f));
}

void show_rewind() {
    EFEKT* const effects[] = {&the_efekt_01, &the_efekt_02, &the_efekt_03, &the_efekt_04,
                              &the_efekt_05, &the_efekt_06, &the_efekt_07, &the_efekt_08,
                              &the_efekt_09, &the_efekt_10, &the_efekt_11};
    for (EFEKT* e : effects) e->rewind();
    reset_player();
    show_srand(show_seed());
    the_frame_overlay.rewind();
    the_frame_overlay.build(7, 7);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

long show_replay(double t, int fps) {
    const long first = first_frame_at(t, fps);
    for (long j = 0; j < first; ++j)
        if (advance_frame(show_tables(), frame_time(j, fps)) == 0) break;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return first;
}
