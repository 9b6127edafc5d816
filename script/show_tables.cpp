// The show's script, value for value.
#include "script/show_tables.h"

#include "script/effect_registry.h"

namespace {

// A schedule entry naming its effect as a script file does. The registry is
// constant data, ready before this table is filled; a name it lacks would end
// the show at that entry (the tests check that every name resolves).
schedule_entry scheduled(const char* effect, double start) {
    // Gives a null effect for a name the registry lacks.
    const registered_effect* e = find_registered_effect(effect);
    return {e ? e->effect : nullptr, start};
}

}  // namespace

// The two entries without an effect end the table: 90.0 is the end of the show, so efekt_11's
// window runs from 81.0 to 90.0, and 999.0 is the look-ahead guard. Both lie below MAX_SHOW_TIME.
schedule_entry schedule[SCHEDULE_COUNT] = {
    scheduled("efekt_01", 0.1),  scheduled("efekt_02", 14.2), scheduled("efekt_03", 22.0),
    scheduled("efekt_04", 29.0), scheduled("efekt_05", 36.0), scheduled("efekt_06", 41.5),
    scheduled("efekt_07", 48.5), scheduled("efekt_08", 54.5), scheduled("efekt_09", 63.0),
    scheduled("efekt_10", 75.0), scheduled("efekt_11", 81.0), {nullptr, 90.0},
    {nullptr, 999.0},
};

// The times increase, and the last event, at 9999.9, lies after the end of the show at 90.0, as
// the script file's rules require.
const sync_event sync_events[SYNC_EVENT_COUNT] = {
    {0.0, "start"},
    {4.3, "plum1"},
    {4.9, "plum2"},
    {6.5, "plum3"},
    {7.1, "plum4"},
    {10.2, "plum5"},
    {10.8, "plum6"},
    {12.6, "plum7"},
    {13.2, "plum8"},
    {14.2, "hlas1 - fade in"},
    {16.5, "hlas1 - fade stop"},
    {18.8, "hlas1 - fade out"},
    {23.8, "pfff1"},
    {29.0, "hlas2 - fade in"},
    {32.2, "hlas2 - fade stop"},
    {33.8, "hlas2 - fade out"},
    {39.0, "rozpad bielej"},
    {41.5, "hlas3 - fade in"},
    {44.2, "hlas3 - fade stop"},
    {45.5, "hlas3 - fade out"},
    {49.8, "pfff2"},
    {54.5, "hlas4 - fade in"},
    {56.2, "hlas4 - fade stop"},
    {59.5, "hlas4 - fade out"},
    {64.5, "clouds- fade in"},
    {73.5, "clouds- fade out"},
    {75.2, "hlas5 - fade in"},
    {77.4, "hlas5 - fade stop"},
    {79.2, "hlas5 - fade out"},
    {83.0, "pfff2"},
    {9999.9, "end"},
};

// Fields follow the file's order: time, value, speed, kind, label. The kind is -1 for a fall, 1
// for a rise, 2 for a flash, 3 for a lay-out and 0 for a hold. For example, at 36.0 the white wall
// flashes to level 1.0 at speed 0.03. Values and speeds stay within 0 to MAX_CUE_LEVEL, and the
// last cue, at 9999.0, lies after the end of the show.
const overlay_cue overlay_cues[OVERLAY_CUE_COUNT] = {
    {0.0, 0.0, 0.0, 0, "cakanie"},
    {14.2, 0.0, 0.01, -1, "hlas1 - f.in"},
    {18.8, 1.0, 0.01, 1, "hlas1 - f.out"},
    {23.0, 0.0, 0.01, -1, "pred pf1 - f.out"},
    {25.3, 1.0, 0.01, 1, "po   pf1 - f.in"},
    {29.0, 0.0, 0.01, -1, "hlas2 - f.out"},
    {33.8, 0.0, 0.0, 3, "setpos"},
    {36.0, 1.0, 0.03, 2, "rozpad bielej"},
    {41.5, 0.0, 0.01, -1, "hlas3 - f.in"},
    {45.5, 1.0, 0.01, 1, "hlas3 - f.out"},
    {49.0, 0.0, 0.01, -1, "pred pf2 - f.out"},
    {51.6, 1.0, 0.01, 1, "po pf2   - f.in"},
    {54.5, 0.0, 0.01, -1, "hlas4 - f.in"},
    {59.5, 1.0, 0.01, 1, "hlas4 - f.out"},
    {63.0, 0.0, 0.01, -1, "greets- f.in"},
    {78.9, 1.0, 0.01, 1, "hlas5 - f.out"},
    {81.5, 0.0, 0.01, -1, "pred pf3 - f.out"},
    {9999.0, 0.0, 0.0, 0, "koniec"},
};
