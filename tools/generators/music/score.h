// The show's piece as a list of notes: landmarks of the show, instruments, and the composition that places them.
#pragma once
#include <vector>

namespace music {

// Tempo: 150 beats a minute, so a sixteenth is exactly 0.1 s and a bar 1.6 s;
// every moment the show marks (tenths of a second) falls on a sixteenth.
constexpr double BEATS_PER_MINUTE = 150.0;
constexpr double STEP = 60.0 / BEATS_PER_MINUTE / 4.0;
constexpr double BAR = 1.6;

// Landmarks of the show the piece is written around (seconds of show time).
constexpr double PLUM_TIMES[8] = {4.3, 4.9, 6.5, 7.1, 10.2, 10.8, 12.6, 13.2};
struct voice_passage {
    double fade_in, fade_stop, fade_out;
};
constexpr voice_passage VOICE_PASSAGES[5] = {
    {14.2, 16.5, 18.8}, {29.0, 32.2, 33.8}, {41.5, 44.2, 45.5}, {54.5, 56.2, 59.5}, {75.2, 77.4, 79.2}};
constexpr double VOICE_RELEASE = 2.0;  // seconds from "fade out" to silence
constexpr double RUSH_TIMES[3] = {23.8, 49.8, 83.0};
constexpr double WHITE_HIT = 36.0;
constexpr double BREAK_UP = 39.0;
constexpr double CLOUDS_START = 63.0;
constexpr double CLOUDS_END = 75.0;
constexpr double FINAL_CHORD = 87.8;
constexpr double FADE_START = 88.6;
constexpr double SHOW_END = 90.0;
constexpr double PIECE_LENGTH = 91.0;

enum class instrument : int {
    pluck,     // the "plum": a round FM pluck
    arp,       // short pluck for sixteenth arpeggios
    bell,      // inharmonic FM bell
    kick,
    boom,      // long low kick for hits
    snare,
    clap,
    hat,
    open_hat,
    crash,
    bass,      // saw and sub through a plucked low-pass
    pad,       // detuned saws; param is the attack in seconds
    stab,      // bright chord hit with a long release
    lead,      // two saws and a sub-octave square, vibrato
    flute,     // breathy sine lead for the clouds
    choir,     // three formant voices on "a"
    solo,      // one formant voice moving between "a" and "o"
    sweep,     // rising filtered noise; param is the top cutoff in Hz
    shatter,   // a burst of glassy grains
    wind,      // slowly moving band of noise
    count
};

struct note {
    double start;   // seconds
    double length;  // seconds held (tails ring on after)
    instrument inst;
    double pitch;   // MIDI note number
    double velocity;
    double pan;     // -1 left ... 1 right
    double param;   // instrument-specific, see above
};

struct score {
    std::vector<note> notes;
};

// The whole piece, always the same.
score compose();

// Level of the voice (choir and solo) at time t: rises from each passage's
// fade in to its fade stop, holds, and falls from its fade out.
double voice_level(double t);

}  // namespace music
