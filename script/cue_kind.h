// The kinds of overlay cue (overlay_cue::kind): what a cue does to the frame
// overlay's level. The one table of their names, which the script file's
// header line, the reader's message and the editor page take them from.
#pragma once

enum cue_kind : int {
    KIND_FALL = -1,   // fall to the value
    KIND_HOLD = 0,    // keep the level
    KIND_RISE = 1,    // rise to the value
    KIND_FLASH = 2,   // after a layout, the white wall's flash; else fall
    KIND_LAYOUT = 3,  // lay the bars out and freeze them
};

struct cue_kind_name {
    cue_kind kind;
    const char* name;
};

// Every kind, in the order of their numbers.
constexpr cue_kind_name CUE_KINDS[] = {
    {KIND_FALL, "fall"}, {KIND_HOLD, "hold"}, {KIND_RISE, "rise"}, {KIND_FLASH, "flash"}, {KIND_LAYOUT, "lay out"},
};

// The name of kind k; null when k is not a kind.
constexpr const char* cue_kind_named(double k) {
    for (const cue_kind_name& c : CUE_KINDS)
        if (c.kind == k) return c.name;
    return nullptr;
}
