// Starting the show anywhere: a run from 0 is replayed up to the wanted time
// without drawing, at the frame rate it would have been drawn at, so that the
// frames from there on are the very frames that run draws.
#pragma once

#include <functional>

struct player_tables;

// The latest show time an option or a script file may name, in seconds:
// frame indices and step counts stay far from overflowing at every rate the
// programs offer (at 1000 frames per second, 1e8 frames).
constexpr double MAX_SHOW_TIME = 100000.0;

// The frame grid: frame j of a run at fps frames per second is drawn at show
// time j / fps.
// The grid's own rate: the one a run from 0 is drawn at, and seeks, stills,
// edits and the page's editor step by (show_capture's default --fps).
constexpr int FRAME_GRID_FPS = 60;
double frame_time(long frame, int fps);
// The first frame drawn at or after show time t (t on the grid, give or take
// rounding, is that frame).
long first_frame_at(double t, int fps);

// Puts the show back where show_init left it: the random sequence started
// over from its seed, the frame overlay rebuilt, every effect before its first
// start, the cursors at 0, the clear colour at its initial value. Needs the
// GL context.
void show_rewind();

// The end of the show: the start of the tables' first entry without an effect.
double show_end_time(const player_tables& tables);

// From where show_init (or show_rewind) left the show, runs the frames before
// first_frame_at(t, fps) through the player without drawing, then clears the
// frame buffer as the run had after its last frame. Returns that first frame,
// which the caller draws next (at frame_time(result, fps)); last_drawn, when
// given, gets the last frame before it that the run drew (-1: none).
long show_replay(double t, int fps, long* last_drawn = nullptr);

// Draws two frames of each effect's window (half a second in, and its middle;
// each reached by a replay, as a seek does) and clears them away, then puts
// the show back where show_init left it (show_rewind). A GPU that builds its
// drawing routines at the first draw that needs them (a software one in a
// browser) builds them here, while the show loads, and not as a stall where
// a window begins. Needs the GL context.
void show_warm_up(int fps);

// When the first moment played after a replay (show time t, at or after
// frame_time(first, fps)) drew nothing, the picture there is still the run's
// own: frame last_drawn. This rewinds and replays the show to that frame,
// draws it and calls take with it in the frame buffer (to read it back or
// present it; cleared after), then plays the frames up to first and the
// moment t without drawing, so the show stands exactly where it stood.
void show_redraw_last(long last_drawn, long first, double t, int fps, const std::function<void()>& take);
