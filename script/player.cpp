// Show initialisation and the schedule player.
#include "script/player.h"

#include <iostream>

#include "effects/show_effects.h"
#include "scene/loader3ds.h"
#include "script/frame_overlay.h"
#include "script/variant.h"

show_variant current_variant = show_variant::console;

int schedule_index = 0;
int sync_index = 0;
int cue_index = 0;

namespace {
ogl_scene* g_scene = nullptr;
}

ogl_scene* show_scene() { return g_scene; }

int show_init() {
    for (int i = 0; i < SCHEDULE_COUNT; ++i)
        if (schedule[i].effect) schedule[i].effect->load();

    {
        loader3ds loader;
        g_scene = loader.read_scene("DATA\\SCENE.3DS", std::cout);
    }
    the_efekt_10.scene = g_scene;
    the_efekt_08.scene = g_scene;
    the_efekt_06.scene = g_scene;
    the_efekt_04.scene = g_scene;
    the_efekt_02.scene = g_scene;

    the_frame_overlay.build(7, 7);
    return 1;
}

void reset_player() {
    schedule_index = 0;
    sync_index = 0;
    cue_index = 0;
}

int play_frame(const player_tables& tables, double t, bool draw_overlay) {
    const schedule_entry* s = tables.schedule;
    if (t < s[0].start) return 1;

    while (t >= s[schedule_index + 1].start && s[schedule_index].effect) {
        s[schedule_index].effect->unload();
        ++schedule_index;
    }
    while (sync_index + 1 < tables.sync_count && t >= tables.sync_events[sync_index + 1].time) ++sync_index;
    while (cue_index + 1 < tables.cue_count && t >= tables.cues[cue_index + 1].time) ++cue_index;

    EFEKT* effect = s[schedule_index].effect;
    if (!effect) return 0;
    const int r = effect->render(t - s[schedule_index].start);
    if (r != 0 && draw_overlay) the_frame_overlay.draw(t);
    return r + 1;
}

int show_frame(double t) {
    static const player_tables show_tables{schedule, sync_events, SYNC_EVENT_COUNT, overlay_cues, OVERLAY_CUE_COUNT};
    return play_frame(show_tables, t, true);
}
