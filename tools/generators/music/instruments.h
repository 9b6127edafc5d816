// The synthesized instruments: how one note sounds, and how each instrument sits in the mix.
#pragma once
#include "tools/generators/music/dsp.h"
#include "tools/generators/music/score.h"

namespace music {

struct instrument_mix {
    const char* name;
    double gain;     // level into the mix
    double reverb;   // send to the room
    double delay;    // send to the echo
    double tail;     // seconds the sound rings past the note's length
    bool voiced;     // follows voice_level()
    bool ducked;     // dips under the kick
};

const instrument_mix& mix_of(instrument inst);

// The sound of one note, from its start to the end of its tail, before the mix
// (no gain, pan or sends applied). The same for the same note, always. out is
// resized and cleared first, so one buffer can serve note after note.
void render_note(const note& n, stereo_buffer& out);

}  // namespace music
