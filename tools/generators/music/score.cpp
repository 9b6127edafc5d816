// The composition: an A-minor piece at 150 beats a minute written around the show's marked moments.
#include "tools/generators/music/score.h"

#include <cmath>

namespace music {
namespace {

// Chords of the main loop (Am F C G) and the bass root of each.
enum chord_name { AM, F, C, G };
const int CHORD_TONES[4][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}};
const int CHORD_ROOT[4] = {33, 29, 36, 31};

struct melody_note {
    int step, length, pitch;
};
// The theme: eight bars over Am F C G Am F C G, in sixteenths.
const std::vector<melody_note> THEME[8] = {
    {{0, 6, 76}, {6, 2, 74}, {8, 4, 72}, {12, 2, 74}, {14, 2, 76}},
    {{0, 6, 72}, {6, 10, 69}},
    {{0, 6, 79}, {6, 2, 76}, {8, 4, 76}, {12, 2, 74}, {14, 2, 72}},
    {{0, 6, 74}, {6, 2, 71}, {8, 8, 74}},
    {{0, 6, 76}, {6, 2, 74}, {8, 4, 72}, {12, 2, 74}, {14, 2, 76}},
    {{0, 6, 77}, {6, 2, 76}, {8, 4, 72}, {12, 4, 69}},
    {{0, 4, 79}, {4, 4, 76}, {8, 6, 84}, {14, 2, 83}},
    {{0, 6, 83}, {6, 2, 81}, {8, 8, 79}},
};
const chord_name THEME_CHORDS[8] = {AM, F, C, G, AM, F, C, G};

// Drum grooves, one bar of sixteenths each: the half-time groove of the
// fly-throughs and the four-on-the-floor of the flares.
struct hit {
    int step;
    instrument inst;
    double velocity;
};
const std::vector<hit> HALF_TIME = {
    {0, instrument::kick, 1.0},    {8, instrument::snare, 1.0},  {10, instrument::kick, 0.8},
    {15, instrument::snare, 0.25}, {14, instrument::open_hat, 0.5},
};
const std::vector<hit> FOUR_FLOOR = {
    {0, instrument::kick, 1.0},      {4, instrument::kick, 0.95},     {8, instrument::kick, 1.0},
    {12, instrument::kick, 0.95},    {4, instrument::clap, 0.9},      {12, instrument::clap, 0.9},
    {2, instrument::open_hat, 0.55}, {6, instrument::open_hat, 0.55}, {10, instrument::open_hat, 0.55},
    {14, instrument::open_hat, 0.55},
};
// Closed hats on every sixteenth, accented on the eighths.
const double HAT_ACCENTS[4] = {0.55, 0.2, 0.38, 0.22};

// Bass lines: {step, length, interval above the root}.
struct bass_step {
    int step, length, interval;
};
const std::vector<bass_step> HALF_TIME_BASS = {{0, 5, 0}, {6, 2, 12}, {10, 3, 0}, {14, 2, 7}};
const std::vector<bass_step> FOUR_FLOOR_BASS = {{2, 2, 0}, {6, 2, 0}, {10, 2, 12}, {14, 2, 0}};

enum groove_style { HALF, FOUR };

class composer {
public:
    score piece;

    void add(double start, double length, instrument inst, double pitch, double velocity, double pan = 0.0,
             double param = 0.0) {
        piece.notes.push_back({start, length, inst, pitch, velocity, pan, param});
    }

    void drums(double bar, groove_style style, double level) {
        for (const hit& h : style == HALF ? HALF_TIME : FOUR_FLOOR)
            add(bar + h.step * STEP, STEP, h.inst, 60, h.velocity * level);
        for (int s = 0; s < 16; ++s) {
            if (style == FOUR && s % 4 == 2) continue;  // the open hat speaks there
            add(bar + s * STEP, STEP, instrument::hat, 60, HAT_ACCENTS[s % 4] * level, s % 2 ? 0.3 : -0.15);
        }
    }

    void bass(double bar, chord_name chord, groove_style style, double level) {
        for (const bass_step& b : style == HALF ? HALF_TIME_BASS : FOUR_FLOOR_BASS)
            add(bar + b.step * STEP, b.length * STEP - 0.02, instrument::bass, CHORD_ROOT[chord] + b.interval,
                level);
    }

    void pad(double start, double length, chord_name chord, double level, double attack = 0.08) {
        const double pans[3] = {-0.5, 0.0, 0.5};
        for (int i = 0; i < 3; ++i)
            add(start, length, instrument::pad, CHORD_TONES[chord][i], level, pans[i], attack);
    }

    void choir(double start, double length, chord_name chord) {
        const double pans[3] = {-0.6, 0.6, 0.0};
        for (int i = 0; i < 3; ++i) add(start, length, instrument::choir, CHORD_TONES[chord][i], 0.8, pans[i]);
    }

    // One bar of the theme on a melodic instrument.
    void theme_bar(double bar, int theme_index, instrument inst, double level, int transpose = 0) {
        for (const melody_note& m : THEME[theme_index]) {
            const double length = m.length * STEP - (inst == instrument::solo ? 0.0 : 0.03);
            add(bar + m.step * STEP, length, inst, m.pitch + transpose, level, 0.0, double(m.pitch % 2));
        }
    }

    // Sixteenth arpeggio up and down the chord, an octave above the pad.
    void arpeggio(double bar, chord_name chord, double level) {
        const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
        for (int s = 0; s < 16; ++s) {
            const int i = order[s % 8];
            const int pitch = i == 3 ? CHORD_TONES[chord][0] + 24 : CHORD_TONES[chord][i] + 12;
            add(bar + s * STEP, STEP * 0.8, instrument::arp, pitch, level * (s % 4 == 0 ? 1.0 : 0.7),
                s % 2 ? 0.45 : -0.45);
        }
    }

    // A groove bar with its harmony: drums, bass and pad.
    void band_bar(double bar, chord_name chord, groove_style style, double level = 1.0) {
        drums(bar, style, level);
        bass(bar, chord, style, level);
        pad(bar, BAR, chord, 0.8 * level);
    }

    // Snare roll from start to end, eighths then sixteenths, rising.
    void snare_roll(double start, double end) {
        const int steps = int(std::lround((end - start) / STEP));
        for (int s = 0; s < steps; ++s) {
            const double x = double(s) / steps;
            if (x < 0.5 && s % 2) continue;
            add(start + s * STEP, STEP, instrument::snare, 60, 0.25 + 0.6 * x, (s % 2 ? 0.2 : -0.2));
        }
    }

    // The rising noise ("pfff") that ends on a rush: a breath of silence, then
    // crash, a low hit and a bright Am chord stab.
    void rush(double at) {
        add(at - BAR, BAR - 0.05, instrument::sweep, 60, 1.0, 0.0, 11000);
        add(at, 3.0, instrument::crash, 60, 1.0);
        add(at, 1.2, instrument::boom, 60, 0.9);
        const int stab[5] = {57, 64, 69, 72, 76};
        for (int i = 0; i < 5; ++i) add(at, 0.3, instrument::stab, stab[i], 0.6, (i - 2) * 0.3);
    }
};

void intro(composer& c) {
    // Quiet opening: wind and a slow Am pad; the plucks call in pairs over it.
    c.add(0.2, 9.0, instrument::wind, 60, 0.5, 0.0, 3.0);
    c.pad(0.3, 9.1, AM, 0.45, 3.5);
    c.pad(9.4, 3.2, F, 0.5, 0.8);
    c.pad(12.6, 1.6, G, 0.55, 0.4);
    const int plum_pitches[8] = {76, 69, 72, 76, 77, 72, 74, 79};
    for (int i = 0; i < 8; ++i)
        c.add(PLUM_TIMES[i], 0.5, instrument::pluck, plum_pitches[i], 1.0, i % 2 ? 0.35 : -0.35);
    // The low end arrives with the first pluck and follows the pad.
    c.add(4.3, 5.1, instrument::bass, 33, 0.45);
    c.add(9.4, 3.2, instrument::bass, 29, 0.5);
    c.add(12.6, 1.6, instrument::bass, 31, 0.55);
    // A faint tick of eighths on the band's grid from just after the first pair,
    // a heartbeat from the fifth pluck on, sixteenths joining, a swell into the groove.
    for (int e = 0; e < 26; ++e) c.add(5.0 + e * 0.2, STEP, instrument::hat, 60, 0.09 + 0.006 * e, e % 2 ? 0.5 : -0.5);
    for (double t = 10.2; t < 14.1; t += 0.8) c.add(t, STEP, instrument::kick, 60, 0.55);
    for (int s = 0; s < 16; ++s) c.add(12.6 + s * STEP, STEP, instrument::hat, 60, 0.1 + 0.025 * s, s % 2 ? 0.3 : -0.3);
    c.add(12.6, BAR, instrument::sweep, 60, 0.35, 0.0, 4000);
}

void first_flight(composer& c) {
    // 14.2: the groove starts; the voice sings the theme's first half.
    const double origin = 14.2;
    const chord_name chords[6] = {AM, F, C, G, AM, F};
    c.add(origin, 2.0, instrument::crash, 60, 0.5);
    for (int b = 0; b < 6; ++b) {
        const double bar = origin + b * BAR;
        if (b < 5) {
            c.band_bar(bar, chords[b], HALF);
        } else {
            c.pad(bar, BAR, chords[b], 0.8);
            c.add(bar, BAR - 0.05, instrument::bass, CHORD_ROOT[chords[b]], 0.7);
            c.snare_roll(bar + 0.8, bar + BAR - STEP);
        }
        if (b < 4) c.theme_bar(bar, b, instrument::solo, 0.9);
        if (b < 5) c.choir(bar, BAR, chords[b]);
        if (b >= 4) c.theme_bar(bar, b, instrument::lead, 0.8);
    }
    c.rush(23.8);
}

void flares_and_tree(composer& c) {
    // 23.8: the rush; four-on-the-floor with the lead, then the tree's half-time
    // with the voice, and a roll that pulls everything into the white-out.
    const double origin = 23.8;
    const chord_name chords[8] = {AM, F, C, G, AM, F, C, G};
    for (int b = 0; b < 8; ++b) {
        const double bar = origin + b * BAR;
        if (b < 4) {
            c.band_bar(bar, chords[b], FOUR);
            c.theme_bar(bar, b, instrument::lead, 0.9);
            c.arpeggio(bar, chords[b], 0.5);
        } else if (b < 6) {
            c.band_bar(bar, chords[b], HALF);
        }
        if (b >= 3) c.choir(bar, b == 7 ? 0.9 : BAR, chords[b]);
        if (b >= 4 && b < 7) c.theme_bar(bar, b, instrument::solo, 0.9);
    }
    // 33.4 onwards: the build, kick on the beat, roll, sweep to a short breath.
    const double build = origin + 6 * BAR;
    for (int beat = 0; beat < 6; ++beat) c.add(build + beat * 0.4, STEP, instrument::kick, 60, 0.8);
    c.pad(build, 1.6, C, 0.8);
    c.pad(build + BAR, 0.9, G, 0.9);
    c.add(build, BAR, instrument::bass, CHORD_ROOT[C], 0.7);
    c.add(build + BAR, 0.9, instrument::bass, CHORD_ROOT[G], 0.8);
    c.snare_roll(build, WHITE_HIT - 0.2);
    c.add(33.8, WHITE_HIT - 33.8 - 0.15, instrument::sweep, 60, 0.9, 0.0, 9000);
}

void white_wall(composer& c) {
    // 36.0: the white-out, an Am9 chord hit that rings over a frozen wall;
    // 39.0: the wall breaks into grains and the band rebuilds from below.
    const int hit_chord[7] = {45, 52, 57, 60, 64, 67, 71};
    for (int i = 0; i < 7; ++i)
        c.add(WHITE_HIT, 1.2, instrument::stab, hit_chord[i], 0.9, (i % 2 ? 0.45 : -0.45) * (i / 6.0), 0.0);
    c.add(WHITE_HIT, 1.5, instrument::boom, 60, 1.0);
    c.add(WHITE_HIT, 3.0, instrument::crash, 60, 1.0);
    const int wall[4] = {69, 76, 79, 83};
    for (int i = 0; i < 4; ++i)
        c.add(WHITE_HIT + 0.2, 2.6, instrument::pad, wall[i], 0.7, i % 2 ? 0.7 : -0.7, 1.2);
    for (int i = 0; i < 8; ++i)
        c.add(WHITE_HIT + 0.4 + i * 0.3, 0.2, instrument::bell, wall[i % 4] + 12, 0.5 - 0.04 * i, i % 2 ? 0.6 : -0.6);
    c.add(WHITE_HIT, 2.9, instrument::bass, 33, 0.45);
    c.add(BREAK_UP - 0.8, 0.8, instrument::sweep, 60, 0.4, 0.0, 6000);
    c.add(BREAK_UP, 1.6, instrument::shatter, 60, 1.0);
    c.add(BREAK_UP, 1.0, instrument::boom, 60, 0.8);
    // 40.2: a bar of G with pulsing bass and rising hats, three snares into 41.8.
    const double rebuild = 40.2;
    c.pad(BREAK_UP, 1.2, AM, 0.5, 0.3);
    c.pad(rebuild, BAR, G, 0.7, 0.4);
    for (int s = 0; s < 16; s += 2) c.add(rebuild + s * STEP, 0.15, instrument::bass, CHORD_ROOT[G], 0.4 + 0.03 * s);
    for (int s = 0; s < 16; ++s) c.add(rebuild + s * STEP, STEP, instrument::hat, 60, 0.1 + 0.03 * s, s % 2 ? 0.3 : -0.3);
    for (int s = 0; s < 3; ++s) c.add(41.5 + s * STEP, STEP, instrument::snare, 60, 0.5 + 0.15 * s);
}

void middle(composer& c) {
    // 41.8 to 63.0 on one grid anchored at the second rush (49.8).
    const double origin = 41.8;
    const chord_name chords[13] = {AM, F, C, G, F, AM, F, C, G, AM, F, C, G};
    for (int b = 0; b < 13; ++b) {
        const double bar = origin + b * BAR;
        const chord_name chord = chords[b];
        if (b < 4) {  // voice 3
            c.band_bar(bar, chord, HALF);
            c.choir(bar, BAR, chord);
            if (b < 3) c.theme_bar(bar, b, instrument::solo, 0.9);
            else c.theme_bar(bar, 3, instrument::lead, 0.8);
        } else if (b == 4) {  // build into the second rush
            c.pad(bar, BAR, chord, 0.8);
            c.add(bar, BAR - 0.05, instrument::bass, CHORD_ROOT[chord], 0.7);
            for (int beat = 0; beat < 4; ++beat) c.add(bar + beat * 0.4, STEP, instrument::kick, 60, 0.7);
            c.snare_roll(bar, bar + BAR - STEP);
            c.rush(RUSH_TIMES[1]);
        } else if (b < 8) {  // flares
            c.band_bar(bar, chord, FOUR);
            c.theme_bar(bar, b - 1, instrument::lead, 0.9);
            c.arpeggio(bar, chord, 0.5);
        } else if (b < 12) {  // voice 4
            c.band_bar(bar, chord, HALF);
            c.choir(bar, BAR, chord);
            c.theme_bar(bar, b - 5, instrument::solo, 0.9);
        } else {  // thinning out towards the clouds
            c.pad(bar, BAR, chord, 0.6, 0.2);
            c.add(bar, BAR - 0.1, instrument::bass, CHORD_ROOT[chord], 0.5);
            c.theme_bar(bar, 7, instrument::lead, 0.6);
            for (int s = 0; s < 8; ++s) c.add(bar + s * STEP, STEP, instrument::hat, 60, 0.4 - 0.05 * s);
            c.add(CLOUDS_START - 0.8, 0.8, instrument::sweep, 60, 0.3, 0.0, 5000);
        }
    }
}

void clouds(composer& c) {
    // 63.0 to 75.0: no drums; lush chords every three seconds, bells drifting
    // through long echoes and the theme's first bars slowed on a breathy flute.
    const int chords[4][5] = {{45, 57, 60, 64, 71}, {41, 57, 60, 64, 67}, {36, 55, 60, 62, 64}, {43, 55, 59, 62, 69}};
    const double span = 3.0;
    // The air swells in by the clouds' fade in (64.5) and lets go at their fade out (73.5).
    c.add(CLOUDS_START, 73.5 - CLOUDS_START, instrument::wind, 60, 0.7, 0.0, 64.5 - CLOUDS_START);
    c.add(CLOUDS_START, 2.5, instrument::crash, 60, 0.3);
    for (int k = 0; k < 4; ++k) {
        const double t = CLOUDS_START + k * span;
        for (int i = 1; i < 5; ++i) c.add(t, span, instrument::pad, chords[k][i], 0.5, (i - 2.5) * 0.3, 1.2);
        c.add(t, span - 0.1, instrument::bass, chords[k][0] - 12, 0.3);
        // Bells up and down the chord an octave up, one every 0.3 s.
        const int order[10] = {1, 2, 3, 4, 3, 2, 4, 3, 1, 2};
        for (int s = 0; s < 10; ++s)
            c.add(t + s * 0.3, 0.2, instrument::bell, chords[k][order[s]] + 12, s % 5 == 0 ? 0.6 : 0.35,
                  (s % 2 ? 0.6 : -0.6));
    }
    // The theme's first four bars, each stretched to one chord's span.
    for (int b = 0; b < 4; ++b)
        for (const melody_note& m : THEME[b])
            c.add(CLOUDS_START + b * span + m.step * span / 16, m.length * span / 16, instrument::flute, m.pitch, 0.65);
    c.add(CLOUDS_END - 0.8, 0.8, instrument::sweep, 60, 0.3, 0.0, 5000);
}

void last_flight_and_finale(composer& c) {
    // 75.0: the groove returns with the fifth voice; 83.0: the last rush and
    // the theme's ending; 87.8: the final Am chord, fading out by the show's end.
    const double origin = 75.0;
    const chord_name chords[8] = {AM, F, C, G, G, AM, F, G};
    c.add(origin, 2.0, instrument::crash, 60, 0.5);
    for (int b = 0; b < 8; ++b) {
        const double bar = origin + b * BAR;
        const chord_name chord = chords[b];
        if (b < 4) {
            c.band_bar(bar, chord, HALF);
            c.choir(bar, BAR, chord);
            c.theme_bar(bar, b, instrument::solo, 0.9);
        } else if (b == 4) {
            c.pad(bar, BAR, chord, 0.8);
            c.add(bar, BAR - 0.05, instrument::bass, CHORD_ROOT[chord], 0.7);
            for (int beat = 0; beat < 4; ++beat) c.add(bar + beat * 0.4, STEP, instrument::kick, 60, 0.7);
            c.snare_roll(bar, bar + BAR - STEP);
            c.rush(RUSH_TIMES[2]);
        } else {
            c.band_bar(bar, chord, FOUR);
            c.theme_bar(bar, b == 7 ? 7 : b - 1, instrument::lead, 0.9);
            c.arpeggio(bar, chord, 0.55);
        }
    }
    const int last_chord[6] = {45, 57, 60, 64, 69, 76};
    for (int i = 0; i < 6; ++i)
        c.add(FINAL_CHORD, 2.4, instrument::stab, last_chord[i], 0.8, (i % 2 ? 0.5 : -0.5) * (i / 5.0));
    c.add(FINAL_CHORD, 2.4, instrument::pad, 81, 0.5, 0.0, 0.3);
    c.add(FINAL_CHORD, 2.0, instrument::boom, 60, 0.9);
    c.add(FINAL_CHORD, 3.0, instrument::crash, 60, 0.8);
    c.add(FINAL_CHORD, 2.2, instrument::bass, 33, 0.7);
    c.add(FINAL_CHORD, 2.0, instrument::lead, 81, 0.8);
}

}  // namespace

score compose() {
    composer c;
    intro(c);
    first_flight(c);
    flares_and_tree(c);
    white_wall(c);
    middle(c);
    clouds(c);
    last_flight_and_finale(c);
    return c.piece;
}

double voice_level(double t) {
    for (const voice_passage& p : VOICE_PASSAGES) {
        if (t < p.fade_in || t >= p.fade_out + VOICE_RELEASE) continue;
        if (t < p.fade_stop) {
            const double x = (t - p.fade_in) / (p.fade_stop - p.fade_in);
            return x * x * (3.0 - 2.0 * x);
        }
        if (t < p.fade_out) return 1.0;
        const double x = 1.0 - (t - p.fade_out) / VOICE_RELEASE;
        return x * x * (3.0 - 2.0 * x);
    }
    return 0.0;
}

}  // namespace music
