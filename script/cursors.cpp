// The tables in use and the cursors into them.
#include "script/cursors.h"

// All three start at 0, the values reset_player sets them to again.
int schedule_index = 0;
int sync_index = 0;
int cue_index = 0;

namespace {
const player_tables k_builtin_tables{schedule, sync_events, SYNC_EVENT_COUNT, overlay_cues, OVERLAY_CUE_COUNT};
player_tables g_tables = k_builtin_tables;
}  // namespace

const player_tables& show_tables() { return g_tables; }
void use_show_tables(const player_tables& tables) { g_tables = tables; }

const overlay_cue& current_overlay_cue(const player_tables& tables) {
    int cue = cue_index;
    // Clamped into the table: cue_index 7 with 5 cues reads cue 4, and a negative one reads cue 0.
    if (cue >= tables.cue_count) cue = tables.cue_count - 1;
    if (cue < 0) cue = 0;
    return tables.cues[cue];
}
