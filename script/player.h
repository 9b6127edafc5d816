// The schedule player: show initialisation and the per-frame call that picks
// the due effect, moves the sync cursors and draws the frame overlay.
#pragma once

#include "script/cursors.h"

class ogl_scene;

// Loads every scheduled effect, reads the scene, hands it to the fly-throughs
// and builds the frame overlay. Always 1.
int show_init();

// What a frame of the player did; show_frame's int result is one of these.
enum frame_result : int {
    FRAME_SHOW_OVER = 0,      // the end marker is reached
    FRAME_NOTHING_DRAWN = 1,  // present nothing
    FRAME_DRAWN = 2,          // a frame was drawn: present it (swap, then clear)
};

int show_frame(double t);

// The player over any tables (script/cursors.h). The overlay is drawn only
// when draw_overlay is set.
int play_frame(const player_tables& tables, double t, bool draw_overlay);
// The same walk without drawing: every effect's advance in place of render,
// and the overlay's steps (in the frames it would be drawn) without its draw.
// Gives the result play_frame would give.
int advance_frame(const player_tables& tables, double t);
void reset_player();  // cursors back to 0

// Loads the effects of the schedule that have not been loaded yet, in
// schedule order (show_init does this for the tables in use).
void load_scheduled_effects(const player_tables& tables);

// The scene read by show_init (null when the reader failed).
ogl_scene* show_scene();
