// Keyframe position tracks of 3D Studio files, sampled once at load time into
// framed paths (cubic Hermite through the keys, one sample per whole frame).
#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "ogl/vector.h"

// Segment lengths above this are not sampled (a lying segment record would
// otherwise ask for gigabytes); about 55 minutes at 30 frames per second.
constexpr int64_t max_track_frames = 100000;

// Bytes of one key with these spline flags: frame, flags, the optional
// floats present, position (18 to 38).
size_t key_size(uint16_t spline_flags);

// Reads the optional spline floats present in spline_flags from p, in the
// order of format3ds::SPLINE_FLAGS (tension, continuity, bias, ease-to,
// ease-from), zero for the absent ones, into spline[5]; returns the address
// after the last one read (the key's position).
// The caller has checked that key_size(spline_flags) bytes lie at the key.
const unsigned char* read_key_spline(uint16_t spline_flags, const unsigned char* p, float spline[5]);

// Writes "tension ", "continuity ", "bias ", "ease-to ", "ease-from " for the
// flags set, in that order, without a line end. A diagnostic.
void write_key_spline(uint16_t spline_flags, std::ostream& out);

// How many whole keys of a track lie between keys and end, at most key_count
// (0 for a negative count).
int32_t keys_in_track(int32_t key_count, const unsigned char* keys, const unsigned char* end);

// Samples the frames first_frame .. first_frame + frames - 1 of the segment
// (sample i is frame first_frame + i) of the track whose key_count keys start
// at keys; only keys lying wholly before end are read. Null when fewer than
// two keys can be read, when frames < 1 or frames > max_track_frames.
// Frames before the first key hold the first key's position, frames after
// the last key the last key's; between keys the curve parameter stays in
// 0..1 (it can leave that range only when several keys lie before the first
// frame, as the key cursor moves at most one key per frame).
// Keys out of frame order never divide by zero: a segment of no or negative
// length, or a frame past the current segment's end, takes the segment's end
// key; a sample that overflows single precision takes the segment's first key;
// a key coordinate that is not finite reads as 0.
ogl_dvector3f_linear_framed* sample_track(int64_t frames, int32_t key_count, const unsigned char* keys,
                                          const unsigned char* end, int64_t first_frame = 0);
