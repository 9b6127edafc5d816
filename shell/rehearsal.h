// Rehearsal mode (--rehearse): the show under the author's hand. Keys pause,
// seek and loop; a heads-up line tells time, effect, sync event and cue; a
// script file is read again when it changes. Every seek is exact: the show
// is rewound and replayed to the frame of a run from 0 (script/seek.h), and
// the music follows.
#pragma once

#include <string>

#include "platform/audio.h"
#include "script/seek.h"

class show_script;

struct rehearsal_config {
    int fps = FRAME_GRID_FPS;          // the frame grid seeks land on
    platform::audio_handle music = 0;  // follows pauses and seeks; 0: no music
    std::string script_path;           // read again when it changes; empty: none
    show_script* script = nullptr;     // the tables in use, replaced by a good reload
};

// Turns the mode on with the show at `start` (rewound and replayed there;
// the first frame is drawn at exactly that time). Loads the heads-up font.
void rehearsal_begin(const rehearsal_config& config, double start);
void rehearsal_end();
bool rehearsing();

// A key of the window procedure: P / KEY_PAUSE pause and resume; KEY_LEFT /
// KEY_RIGHT seek -1 / +1 s, KEY_DOWN / KEY_UP -10 / +10 s, KEY_HOME to 0,
// KEY_PAGE_UP / KEY_PAGE_DOWN to the previous / next schedule entry's start;
// L loops the current effect's window; H shows the heads-up line.
void rehearsal_key(int key);

// One pass of the main loop: draws the frame due now (with the heads-up line
// when shown) and presents it through `present`, or waits briefly while
// paused. The step's frame_result (script/player.h), never FRAME_SHOW_OVER:
// at the end of the show it pauses on the last frame.
int rehearsal_frame(void (*present)());

// Show time now: still while paused and for the first frame after a seek.
double rehearsal_time();
// Show time of the frame last drawn (the picture on the screen).
double rehearsal_frame_time();
bool rehearsal_paused();
bool rehearsal_looping();
bool rehearsal_hud_shown();
bool rehearsal_has_font();
// Seeks to t (snapped to the frame grid, within the show) exactly.
void rehearsal_seek(double t);
// The heads-up line for show time t (and, after a bad reload, the problem).
std::string rehearsal_hud_text(double t);
// Reads the script again now if its file's content changed since the last
// read; the loop does this about twice a second. True when new tables are in use.
bool rehearsal_check_script();
// Reads the script file at `path` now, changed or not, and from then
// on watches that file instead (a file handed over while rehearsing, as a page
// gets one dropped on it). True when its tables are in use; false with the
// problem in rehearsal_script_error, the tables in use kept.
bool rehearsal_load_script(const std::string& path);
// The problem of the last reload that failed; empty after a good one.
const std::string& rehearsal_script_error();
