// The tables the show plays and the player's cursors into them. The player
// moves the cursors; the effects and the frame overlay only read them, so
// they depend on this unit and not on the player.
#pragma once

#include "script/show_tables.h"

// Cursors into the schedule, sync_events and overlay_cues.
extern int schedule_index;
extern int sync_index;
extern int cue_index;

// A set of tables for the player (the show's own by default); tests drive it
// with tables of their own.
struct player_tables {
    const schedule_entry* schedule;
    const sync_event* sync_events;
    int sync_count;
    const overlay_cue* cues;
    int cue_count;
};

// The tables show_frame plays: the compiled-in ones unless a script replaced
// them. The tables given must outlive their use.
const player_tables& show_tables();
void use_show_tables(const player_tables& tables);
// The cue at cue_index (kept inside the table).
const overlay_cue& current_overlay_cue(const player_tables& tables);
