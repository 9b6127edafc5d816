// The show as data: which effect runs when, the marked moments of the music
// that effects react to, and the cues that drive the frame overlay.
#pragma once

class EFEKT;

struct schedule_entry {
    EFEKT* effect;  // null: end of the show (and the look-ahead guard after it)
    double start;   // seconds of show time
};

struct sync_event {
    double time;
    const char* label;  // for people reading the table; never read at run time
};

struct overlay_cue {
    double time;
    double value;
    double speed;
    int kind;  // -1 fall to value, 1 rise to value, 2 flash and fall, 3 lay out and freeze, 0 hold (cue_kind.h)
    const char* label;
};

constexpr int SCHEDULE_COUNT = 13;
constexpr int SYNC_EVENT_COUNT = 31;
constexpr int OVERLAY_CUE_COUNT = 18;

extern schedule_entry schedule[SCHEDULE_COUNT];
extern const sync_event sync_events[SYNC_EVENT_COUNT];
extern const overlay_cue overlay_cues[OVERLAY_CUE_COUNT];
