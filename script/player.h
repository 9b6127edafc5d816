// The schedule player: show initialisation and the per-frame call that picks
// the due effect, moves the sync cursors and draws the frame overlay.
#pragma once

#include "script/show_tables.h"

class ogl_scene;

// Cursors into sync_events and overlay_cues, read by the effects and the overlay.
extern int schedule_index;
extern int sync_index;
extern int cue_index;

// Loads every scheduled effect, reads the scene, hands it to the fly-throughs
// and builds the frame overlay. Always 1.
int show_init();

// 0: the show is over; 1: nothing drawn; 2: a frame was drawn (swap and clear).
int show_frame(double t);

// The player over any tables (the show's own by default); tests drive it
// with tables of their own. The overlay is drawn only when draw_overlay is set.
struct player_tables {
    schedule_entry* schedule;
    const sync_event* sync_events;
    int sync_count;
    const overlay_cue* cues;
    int cue_count;
};
int play_frame(const player_tables& tables, double t, bool draw_overlay);
void reset_player();  // cursors back to 0

// The scene read by show_init (null when the reader failed).
ogl_scene* show_scene();
