// Mixing the score into the finished stereo piece: buses, room, echo, ducking, loudness and peak control.
#pragma once
#include "tools/generators/music/dsp.h"
#include "tools/generators/music/score.h"

namespace music {

constexpr double TARGET_LUFS = -14.0;
constexpr double PEAK_CEILING_DB = -3.0;  // leaves room for the MP3 encoder's overshoot

// The piece, PIECE_LENGTH seconds at SAMPLE_RATE, mastered.
stereo_buffer render_piece(const score& piece);

// Brings the buffer's peaks under ceiling (linear) with a short look-ahead and a smooth release.
void limit_peaks(stereo_buffer& audio, double ceiling);

}  // namespace music
