// Starting the show anywhere: a run from 0 is replayed up to the wanted time
// without drawing, at the frame rate it would have been drawn at, so that the
// frames from there on are the very frames that run draws.
#pragma once

// The frame grid: frame j of a run at fps frames per second is drawn at show
// time j / fps.
double frame_time(long frame, int fps);
// The first frame drawn at or after show time t (t on the grid, give or take
// rounding, is that frame).
long first_frame_at(double t, int fps);

// Puts the show back where show_init left it: the random sequence started
// over from its seed, the frame overlay rebuilt, every effect before its first
// start, the cursors at 0, the clear colour at its initial value. Needs the
// GL context.
void show_rewind();

// From where show_init (or show_rewind) left the show, runs the frames before
// first_frame_at(t, fps) through the player without drawing, then clears the
// frame buffer as the run had after its last frame. Returns that first frame,
// which the caller draws next (at frame_time(result, fps)).
long show_replay(double t, int fps);
