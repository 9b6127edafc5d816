// Show initialisation and the schedule player.
#include "script/player.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "scene/loader3ds.h"
#include "script/effect.h"
#include "script/effect_registry.h"
#include "script/frame_overlay.h"
#include "script/variant.h"

show_variant current_variant = show_variant::console;

namespace {
ogl_scene* g_scene = nullptr;
std::vector<EFEKT*> g_loaded;
}  // namespace

// Walks the schedule up to its first null effect. An instance scheduled more than once is loaded
// once, and g_loaded keeps that across calls.
void load_scheduled_effects(const player_tables& tables) {
    for (int i = 0; tables.schedule[i].effect; ++i) {
        EFEKT* e = tables.schedule[i].effect;
        if (std::find(g_loaded.begin(), g_loaded.end(), e) != g_loaded.end()) continue;
        e->load();
        g_loaded.push_back(e);
    }
}

ogl_scene* show_scene() { return g_scene; }

int show_init() {
    load_scheduled_effects(show_tables());

    {
        // The loader lives only in this block, so it is destroyed before the scene is handed out;
        // it writes its messages to std::cout.
        loader3ds loader;
        g_scene = loader.read_scene("DATA\\SCENE.3DS", std::cout);
    }
    for (const registered_effect& e : registered_effects())
        if (e.scene) *e.scene = g_scene;

    the_frame_overlay.build(7, 7);
    return 1;
}

void reset_player() {
    schedule_index = 0;
    sync_index = 0;
    cue_index = 0;
}

namespace {

int walk(const player_tables& tables, double t, bool drawing, bool with_overlay) {
    const schedule_entry* s = tables.schedule;
    if (t < s[0].start) return FRAME_NOTHING_DRAWN;

    // Unloads each effect whose successor has started, several in one frame if need be. With
    // starts 0, 10, 20 (none) and 21 (none), t 25 unloads both effects, stops on the first none
    // and returns FRAME_SHOW_OVER.
    while (t >= s[schedule_index + 1].start && s[schedule_index].effect) {
        s[schedule_index].effect->unload();
        ++schedule_index;
    }
    while (sync_index + 1 < tables.sync_count && t >= tables.sync_events[sync_index + 1].time) ++sync_index;
    while (cue_index + 1 < tables.cue_count && t >= tables.cues[cue_index + 1].time) ++cue_index;

    EFEKT* effect = s[schedule_index].effect;
    if (!effect) return FRAME_SHOW_OVER;
    const double effect_time = t - s[schedule_index].start;
    const int r = drawing ? effect->render(effect_time) : effect->advance(effect_time);
    // The overlay follows only a frame the effect drew, and it runs on absolute show time t, not
    // on effect time.
    if (r != 0 && with_overlay) {
        if (drawing)
            the_frame_overlay.draw(t, current_overlay_cue(tables));
        else
            the_frame_overlay.catch_up(t, current_overlay_cue(tables));
    }
    return r != 0 ? FRAME_DRAWN : FRAME_NOTHING_DRAWN;
}

}  // namespace

int play_frame(const player_tables& tables, double t, bool draw_overlay) { return walk(tables, t, true, draw_overlay); }

int advance_frame(const player_tables& tables, double t) { return walk(tables, t, false, true); }

int show_frame(double t) { return play_frame(show_tables(), t, true); }
