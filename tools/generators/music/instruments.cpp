// The synthesized instruments: plucks, drums, bass, pads, leads, formant voices and noise effects.
#include "tools/generators/music/instruments.h"

#include <algorithm>

namespace music {
namespace {

// Indexed by int(instrument) through mix_of(), so each row must sit at its instrument's enum
// position. tail is the time added after the note's length when render_note() sizes the buffer.
const instrument_mix MIXES[int(instrument::count)] = {
    // name      gain  reverb delay tail  voiced ducked
    {"pluck", 0.42, 0.35, 0.35, 1.6, false, false},
    {"arp", 0.25, 0.2, 0.25, 0.4, false, true},
    {"bell", 0.13, 0.5, 0.45, 3.0, false, false},
    {"kick", 0.35, 0.03, 0.0, 0.6, false, false},
    {"boom", 0.45, 0.25, 0.0, 1.6, false, false},
    {"snare", 0.5, 0.22, 0.0, 0.4, false, false},
    {"clap", 0.55, 0.25, 0.0, 0.4, false, false},
    {"hat", 0.1, 0.05, 0.0, 0.15, false, false},
    {"open_hat", 0.08, 0.1, 0.0, 0.5, false, false},
    {"crash", 0.1, 0.3, 0.0, 3.0, false, false},
    {"bass", 0.45, 0.0, 0.0, 0.15, false, true},
    {"pad", 0.16, 0.45, 0.0, 1.2, false, true},
    {"stab", 0.14, 0.6, 0.1, 3.0, false, false},
    {"lead", 0.32, 0.3, 0.35, 0.4, false, false},
    {"flute", 0.15, 0.5, 0.4, 0.8, false, false},
    {"choir", 0.75, 0.5, 0.0, 0.6, true, false},
    {"solo", 1.25, 0.4, 0.25, 0.4, true, false},
    {"sweep", 0.35, 0.35, 0.0, 0.05, false, false},
    {"shatter", 0.5, 0.5, 0.3, 1.0, false, false},
    {"wind", 0.2, 0.3, 0.0, 2.0, false, false},
};

// Each note gets its own repeatable noise: start in milliseconds times a large odd constant
// (wrapping mod 2^32), XORed with the scaled pitch and with the instrument in the top byte. For
// start 1.5 s, pitch 60 and instrument 3, that is 1500 * 2654435761 ^ 58620 ^ (3 << 24).
uint32_t seed_of(const note& n) {
    return uint32_t(std::lround(n.start * 1000.0)) * 2654435761u ^ uint32_t(n.pitch * 977.0) ^
           (uint32_t(n.inst) << 24);
}

// Frequency ratio of a small pitch bend (vibrato, drift): first terms of 2^(x/12), within a cent up to a semitone.
inline double semitone_ratio(double x) {
    // 1 + y + y²/2 is the start of e^y, and 2^(x/12) = e^y. For x = 1, this gives 1.05943 against
    // the exact 1.059463.
    const double y = x * 0.057762265046662105;  // ln 2 / 12
    return 1.0 + y + 0.5 * y * y;
}

// Two-operator FM: the "plum", the arpeggio pluck and the bell differ in ratio and decays.
struct fm_voice {
    // ratio is the modulator frequency over the carrier's. index is the peak modulation in
    // radians, falling over index_decay seconds to index_floor. amp_decay is the loudness decay in
    // seconds. drop is how sharp the pitch starts, as a fraction that fades over 12 ms.
    double ratio, index, index_floor, index_decay, amp_decay, drop;
};

// Carrier, modulator and sub phases are in cycles and are never wrapped; sine_cycles folds them
// itself.
void render_fm(const note& n, const fm_voice& v, stereo_buffer& out) {
    const double hz = midi_hz(n.pitch);
    double carrier = 0.0, modulator = 0.0, sub = 0.0;
    // attack is used as 1 - exp(-t/1.5 ms), so the level rises from zero instead of starting with
    // a step.
    exp_decay index_env(v.index_decay), attack(0.0015), amp_env(v.amp_decay), drop(0.012), sub_env(v.amp_decay * 0.5);
    for (size_t i = 0; i < out.frames(); ++i) {
        const double index = v.index * index_env.next() + v.index_floor;
        const double amp = (1.0 - attack.next()) * amp_env.next();
        // With drop 0.03 the note starts 3 % sharp and is about 1.1 % sharp after 12 ms.
        const double f = hz * (1.0 + v.drop * drop.next());
        // Dividing by 2π turns the radian index into cycles, the unit that sine_cycles takes.
        double s = sine_cycles(carrier + index * sine_cycles(modulator) / (2.0 * PI));
        const double sub_level = 0.35 * sub_env.next();
        // The sub-octave sine is added only when ratio is exactly 1 (pluck and arp). It decays
        // twice as fast as the main level.
        if (v.ratio == 1.0) s += sub_level * sine_cycles(sub);
        carrier += f / SAMPLE_RATE;
        modulator += f * v.ratio / SAMPLE_RATE;
        sub += f * 0.5 / SAMPLE_RATE;
        s *= amp * n.velocity;
        out.add(i, s, s);
    }
}

// Pitch glides from low_hz + 150 Hz down to low_hz. The kick starts near 198 Hz and settles at 48
// Hz.
void render_kick(const note& n, stereo_buffer& out, double low_hz, double decay) {
    random_source rnd(seed_of(n));
    double phase = 0.0;
    exp_decay sweep(0.03), tail(0.15), amp(decay), click(0.002);
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        const double f = low_hz + 120.0 * sweep.next() + 30.0 * tail.next();
        phase += f / SAMPLE_RATE;
        // A 1 ms linear fade-in avoids a step at the onset.
        double s = sine_cycles(phase) * amp.next() * std::min(1.0, t / 0.001);
        s += rnd.bipolar() * 0.25 * click.next();
        // tanh saturation is scaled by 1/tanh(1.6), so a full-scale sine peak still reaches 1.
        s = std::tanh(1.6 * s) / std::tanh(1.6) * n.velocity;
        out.add(i, s, s);
    }
}

void render_snare(const note& n, stereo_buffer& out, bool clap) {
    random_source rnd(seed_of(n));
    svf body, air, soften;
    body.set(clap ? 1200.0 : 3500.0, clap ? 1.4 : 0.8);
    air.set(clap ? 800.0 : 1500.0, 0.7);
    // White noise is first low-passed at 8 kHz. body and air both filter this softened noise.
    soften.set(8000.0, 0.7);
    double phase = 0.0;
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        soften.run(rnd.bipolar());
        const double noise = soften.low;
        body.run(noise);
        air.run(noise);
        double s;
        if (clap) {
            // The boolean factor is zero before 30 ms. The clap's main decay of 110 ms begins only
            // after three 5 ms bursts at 0, 11 and 22 ms.
            double env = std::exp(-std::max(0.0, t - 0.03) / 0.11) * (t >= 0.03);
            for (int b = 0; b < 3; ++b) {
                const double u = t - b * 0.011;
                if (u >= 0.0) env += std::exp(-u / 0.005);
            }
            s = body.band_norm() * env * 1.6;
        } else {
            // The snare's tone starts at 215 Hz and falls to 175 Hz within a few tens of
            // milliseconds.
            phase += (175.0 + 40.0 * std::exp(-t / 0.01)) / SAMPLE_RATE;
            s = 0.7 * sine_cycles(phase) * std::exp(-t / 0.045) +
                (0.6 * body.band_norm() + 0.5 * air.high) * std::exp(-t / 0.12);
        }
        // A 0.5 ms fade-in applies to both the clap and the snare.
        s *= n.velocity * std::min(1.0, t / 0.0005);
        out.add(i, s, s);
    }
}

// Hats and crash: high-passed noise, the crash with a different noise per side for width.
void render_metal(const note& n, stereo_buffer& out, double cutoff, double decay) {
    // The XORed seed gives the right channel noise that is independent of the left, so every metal
    // sound, the hats included, has width.
    random_source rnd_l(seed_of(n)), rnd_r(seed_of(n) ^ 0x5bd1e995u);
    svf hp_l, hp_r, ring;
    hp_l.set(cutoff, 0.7);
    hp_r.set(cutoff, 0.7);
    // A resonant band-pass (Q 6) at 1.3 times the cutoff rings on the left noise only. The same
    // ring is added to both sides.
    ring.set(cutoff * 1.3, 6.0);
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        hp_l.run(rnd_l.bipolar());
        hp_r.run(rnd_r.bipolar());
        ring.run(hp_l.high);
        const double env = std::exp(-t / decay) * std::min(1.0, t / 0.0007) * n.velocity;
        out.add(i, (hp_l.high + 0.4 * ring.band_norm()) * env, (hp_r.high + 0.4 * ring.band_norm()) * env);
    }
}

void render_bass(const note& n, stereo_buffer& out) {
    const double hz = midi_hz(n.pitch);
    const adsr env{0.004, 0.35, 0.75, 0.06};
    blep_oscillator saw, sub;
    svf lp;
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        // The cutoff is recomputed every 16 samples. At velocity 1 it starts at 1240 Hz and is
        // about 545 Hz after 0.12 s.
        if (i % 16 == 0) lp.set(140.0 + 1100.0 * n.velocity * std::exp(-t / 0.12), 1.3);
        lp.run(saw.saw(hz));
        double s = 0.8 * lp.low + 0.6 * sub.sine(hz);
        // tanh drive rounds the saw and sub together. The release (60 ms) fits inside the 0.15 s
        // tail from MIXES.
        s = std::tanh(1.3 * s) * env.at(t, n.length) * n.velocity;
        out.add(i, s, s);
    }
}

// Five detuned saws per note spread across the field, low-passed. The stab opens
// the filter wide and lets it close; the pad keeps it mellow and breathing.
void render_saw_stack(const note& n, stereo_buffer& out, bool stab) {
    // Detune is in cents: ±14 cents multiplies the frequency by about 1.0081 or 0.9919.
    const double detune[5] = {-14, -6, 0, 6, 14};
    const double spread[5] = {-0.9, -0.45, 0.0, 0.45, 0.9};
    const double hz = midi_hz(n.pitch);
    random_source rnd(seed_of(n));
    blep_oscillator osc[5];
    double gl[5], gr[5], freq[5];
    for (int k = 0; k < 5; ++k) {
        // Random start phases keep the five saws from lining up at the onset. They stay the same
        // for the same note.
        osc[k].phase = rnd.uniform();
        pan_gains(spread[k], gl[k], gr[k]);
        freq[k] = hz * std::pow(2.0, detune[k] / 1200.0);
    }
    // A pad's attack comes from n.param, never shorter than 10 ms.
    const double attack = stab ? 0.004 : std::max(0.01, n.param);
    const adsr env = stab ? adsr{attack, 0.6, 0.35, 2.2} : adsr{attack, 1.0, 0.85, 0.9};
    svf lp_l, lp_r;
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        if (i % 32 == 0) {
            // The stab's cutoff closes from 7900 Hz toward 900 Hz. The pad's cutoff swings
            // 900–2100 Hz at 0.13 Hz, keyed to n.start + t, so successive pad notes continue one
            // shared sweep.
            const double cutoff = stab ? 900.0 + 7000.0 * std::exp(-t / 0.5)
                                       : 1500.0 + 600.0 * std::sin(2.0 * PI * 0.13 * (n.start + t));
            lp_l.set(cutoff, 0.8);
            lp_r.set(cutoff, 0.8);
        }
        double l = 0.0, r = 0.0;
        for (int k = 0; k < 5; ++k) {
            const double s = osc[k].saw(freq[k]);
            l += s * gl[k];
            r += s * gr[k];
        }
        lp_l.run(l);
        lp_r.run(r);
        const double a = env.at(t, n.length) * n.velocity * 0.35;
        out.add(i, lp_l.low * a, lp_r.low * a);
    }
}

void render_lead(const note& n, stereo_buffer& out) {
    const double hz = midi_hz(n.pitch);
    const adsr env{0.008, 0.25, 0.65, 0.12};
    blep_oscillator a, b, c;
    svf lp;
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        // Vibrato of 0.12 semitone at 5.5 Hz fades in between 0.2 s and 0.5 s into the note.
        const double vib = std::min(1.0, std::max(0.0, (t - 0.2) / 0.3)) * 0.12 * sine_cycles(5.5 * t);
        const double f = hz * semitone_ratio(vib);
        if (i % 16 == 0) lp.set(700.0 + 3200.0 * std::exp(-t / 0.18), 1.2);
        // Two saws detuned by ±0.35 % beat slowly. A half-level square an octave below thickens
        // them.
        lp.run(a.saw(f * 1.0035) + b.saw(f * 0.9965) + 0.5 * c.square(f * 0.5));
        const double s = lp.low * env.at(t, n.length) * n.velocity * 0.5;
        // The left channel at 0.9 places the lead slightly right of centre.
        out.add(i, s * 0.9, s);
    }
}

// The oscillator serves only as a phase accumulator. The tone is a sine plus quiet second and
// third harmonics read from that phase.
void render_flute(const note& n, stereo_buffer& out) {
    const double hz = midi_hz(n.pitch);
    const adsr env{0.12, 0.6, 0.8, 0.5};
    random_source rnd(seed_of(n));
    blep_oscillator osc;
    svf breath;
    // Breath noise is band-passed at twice the note's frequency with Q 3.
    breath.set(hz * 2.0, 3.0);
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        const double vib = std::min(1.0, t / 0.5) * 0.15 * sine_cycles(4.8 * t);
        const double f = hz * semitone_ratio(vib);
        const double ph = osc.phase;
        double s = sine_cycles(ph) + 0.12 * sine_cycles(2.0 * ph) + 0.05 * sine_cycles(3.0 * ph);
        osc.advance(f / SAMPLE_RATE);
        breath.run(rnd.bipolar());
        s = (s + 0.25 * breath.band_norm()) * env.at(t, n.length) * n.velocity;
        out.add(i, s, s);
    }
}

// Formants (centre Hz, level dB, bandwidth Hz) of the sung vowels.
struct vowel {
    // Levels are relative to the first formant, which is always 0 dB.
    double hz[5], db[5], width[5];
};
const vowel ALTO_A = {{800, 1150, 2800, 3500, 4950}, {0, -4, -20, -36, -60}, {80, 90, 120, 130, 140}};
const vowel SOPRANO_A = {{800, 1150, 2900, 3900, 4950}, {0, -6, -32, -20, -50}, {80, 90, 120, 130, 140}};
const vowel SOPRANO_O = {{450, 800, 2830, 3800, 4950}, {0, -11, -22, -22, -50}, {70, 80, 100, 130, 135}};

// A sung note: band-limited glottal saw with vibrato and drift, through five
// formant band-passes; several slightly detuned singers make a section.
void render_voices(const note& n, stereo_buffer& out, int singers, const vowel& from, const vowel& to,
                   double vibrato_depth, const adsr& env) {
    // One random stream is drawn by each singer in turn, so every singer's vibrato rate, phase and
    // start phase differ, yet repeat per note.
    random_source rnd(seed_of(n));
    const double hz = midi_hz(n.pitch);
    for (int v = 0; v < singers; ++v) {
        // With three singers the offsets are -0.09, 0 and +0.09 semitones, and the pans are -0.8,
        // 0 and 0.8. With two singers they are ±0.045 semitones and pans of ±0.4.
        const double detune = singers == 1 ? 0.0 : (v - (singers - 1) * 0.5) * 0.09;  // semitones
        const double vib_rate = 5.2 + 0.5 * rnd.bipolar();
        const double vib_phase = rnd.uniform();
        double pl, pr;
        pan_gains(singers == 1 ? 0.0 : (v - (singers - 1) * 0.5) * 0.8, pl, pr);
        blep_oscillator glottis;
        glottis.phase = rnd.uniform();
        svf formants[5];
        double formant_gain[5] = {};
        svf tilt;
        tilt.set(2500.0, 0.6);
        double drift = 0.0, pitch = hz, level = 0.0;
        for (size_t i = 0; i < out.frames(); ++i) {
            const double t = double(i) / SAMPLE_RATE;
            if (i % 64 == 0) {
                // m follows a raised cosine from 0 to 1 over the note's length, never faster than
                // 0.3 s, blending the from vowel into the to vowel.
                const double m = 0.5 - 0.5 * std::cos(PI * std::min(1.0, t / std::max(0.3, n.length)));
                for (int k = 0; k < 5; ++k) {
                    const double f = from.hz[k] + (to.hz[k] - from.hz[k]) * m;
                    const double w = from.width[k] + (to.width[k] - from.width[k]) * m;
                    // A Q of f / w keeps each formant's bandwidth at w Hz whatever its centre.
                    formants[k].set(f, f / w);
                    formant_gain[k] = db_gain(from.db[k] + (to.db[k] - from.db[k]) * m);
                }
                // Drift is a random walk, updated every 64 samples, that leaks 5 % back toward
                // zero each step so it stays small.
                drift += (rnd.bipolar() * 0.02 - drift * 0.05);
            }
            if (i % 8 == 0) {  // pitch and level move slowly: update them every 8 samples
                const double depth = vibrato_depth * std::min(1.0, t / 0.35);
                const double vib = depth * std::sin(2.0 * PI * (vib_rate * t + vib_phase)) + drift + detune;
                pitch = hz * semitone_ratio(vib);
                // Dividing by singers keeps the section about as loud as one voice.
                level = env.at(t, n.length) * n.velocity / singers;
            }
            // A 2500 Hz low-pass tilts the glottal saw darker before the formants.
            tilt.run(glottis.saw(pitch));
            const double source = tilt.low + 0.02 * rnd.bipolar();
            double s = 0.0;
            for (int k = 0; k < 5; ++k) {
                formants[k].run(source);
                s += formants[k].band_norm() * formant_gain[k];
            }
            s *= level;
            // The factor 1.41 (√2) restores the 0.707 that constant-power panning gives at centre.
            out.add(i, s * pl * 1.41, s * pr * 1.41);
        }
    }
}

// Noise through a band-pass whose centre climbs exponentially to param Hz, swelling, cut at the end.
void render_sweep(const note& n, stereo_buffer& out) {
    random_source rnd_l(seed_of(n)), rnd_r(seed_of(n) ^ 0x27d4eb2du);
    svf bp_l, bp_r;
    // A param of zero or less means a top of 8000 Hz.
    const double top = n.param > 0 ? n.param : 8000.0;
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        const double x = std::min(1.0, t / n.length);
        if (i % 32 == 0) {
            // The centre rises from 200 Hz to top along x^1.4. With top 8000, halfway (x = 0.5)
            // gives 200 · 40^0.379 ≈ 810 Hz.
            const double f = 200.0 * std::pow(top / 200.0, std::pow(x, 1.4));
            bp_l.set(f, 1.8);
            bp_r.set(f * 1.05, 1.8);
        }
        bp_l.run(rnd_l.bipolar());
        bp_r.run(rnd_r.bipolar());
        double env = std::pow(x, 2.0);
        // After the note's end the swell is cut linearly within 8 ms, inside the 0.05 s tail.
        if (t > n.length) env *= std::max(0.0, 1.0 - (t - n.length) / 0.008);
        env *= n.velocity;
        out.add(i, bp_l.band_norm() * env, bp_r.band_norm() * env);
    }
}

// The wall breaking: a noise crack, then glassy FM grains falling and thinning out.
void render_shatter(const note& n, stereo_buffer& out) {
    random_source rnd(seed_of(n));
    svf crack;
    crack.set(3000.0, 0.7);
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        crack.run(rnd.bipolar());
        const double s = crack.high * std::exp(-t / 0.08) * 0.8 * std::min(1.0, t / 0.0005);
        out.add(i, s, s);
    }
    // Grain times use u^1.8, which packs most of the 110 grains early. Later grains are lower (up
    // to 40 %) and quieter (up to 80 %).
    for (int g = 0; g < 110; ++g) {
        const double u = rnd.uniform();
        const double at = n.length * std::pow(u, 1.8);
        // Before that lowering, the base frequency spans 600–7200 Hz exponentially.
        const double hz = 600.0 * std::pow(12.0, rnd.uniform()) * (1.0 - 0.4 * at / n.length);
        const double decay = 0.01 + 0.05 * rnd.uniform();
        const double level = 0.5 * (1.0 - 0.8 * at / n.length) * (0.4 + 0.6 * rnd.uniform());
        double gl, gr;
        pan_gains(rnd.bipolar() * 0.9, gl, gr);
        const size_t first = size_t(at * SAMPLE_RATE);
        // Each grain lasts six decay constants. Samples past the buffer's end are dropped by
        // out.add.
        const size_t count = size_t(decay * 6.0 * SAMPLE_RATE);
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / SAMPLE_RATE;
            // Phase-modulated sine with a modulator at 2.76 times the frequency and an index of
            // 0.6 radian gives the glassy partials.
            const double s = sine_cycles(hz * t + 0.6 * sine_cycles(hz * 2.76 * t) / (2.0 * PI)) *
                             std::exp(-t / decay) * std::min(1.0, t / 0.0008) * level;
            out.add(first + i, s * gl * 1.41, s * gr * 1.41);
        }
    }
    // Velocity is applied once here to the crack and all grains, since neither loop uses it.
    for (size_t i = 0; i < out.frames(); ++i) {
        out.left[i] *= float(n.velocity);
        out.right[i] *= float(n.velocity);
    }
}

void render_wind(const note& n, stereo_buffer& out) {
    random_source rnd_l(seed_of(n)), rnd_r(seed_of(n) ^ 0x165667b1u);
    svf bp_l, bp_r;
    // The attack comes from n.param, at least 0.1 s. Sustain 1 holds full level until release.
    const adsr env{std::max(0.1, n.param), 2.0, 1.0, 2.0};
    for (size_t i = 0; i < out.frames(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        if (i % 64 == 0) {
            // Two slow, unrelated sines wander the centre between 50 and 1350 Hz. The right
            // channel sits 30 % higher.
            const double f = 700.0 + 450.0 * std::sin(2.0 * PI * 0.09 * t) + 200.0 * std::sin(2.0 * PI * 0.23 * t);
            bp_l.set(f, 1.2);
            bp_r.set(f * 1.3, 1.2);
        }
        bp_l.run(rnd_l.bipolar());
        bp_r.run(rnd_r.bipolar());
        const double a = env.at(t, n.length) * n.velocity;
        out.add(i, bp_l.band_norm() * a, bp_r.band_norm() * a);
    }
}

}  // namespace

// inst must be below instrument::count, since the value indexes MIXES directly.
const instrument_mix& mix_of(instrument inst) { return MIXES[int(inst)]; }

void render_note(const note& n, stereo_buffer& out) {
    // Length plus tail, clamped at zero. A kick of 0.1 s with its 0.6 s tail gives 0.7 s, which is
    // 30870 frames.
    const size_t frames = size_t(std::max(0.0, n.length + mix_of(n.inst).tail) * SAMPLE_RATE);
    // assign resizes and zeroes both channels, since every renderer only adds into the buffer.
    out.left.assign(frames, 0.0f);
    out.right.assign(frames, 0.0f);
    switch (n.inst) {
    // Values follow fm_voice's order: ratio, index, index_floor, index_decay, amp_decay and drop.
    case instrument::pluck: render_fm(n, {1.0, 2.4, 0.35, 0.07, 0.4, 0.03}, out); break;
    case instrument::arp: render_fm(n, {1.0, 1.4, 0.2, 0.04, 0.12, 0.0}, out); break;
    case instrument::bell: render_fm(n, {3.5, 1.8, 0.15, 0.6, 1.4, 0.0}, out); break;
    case instrument::kick: render_kick(n, out, 48.0, 0.28); break;
    case instrument::boom: render_kick(n, out, 38.0, 0.9); break;
    case instrument::snare: render_snare(n, out, false); break;
    case instrument::clap: render_snare(n, out, true); break;
    case instrument::hat: render_metal(n, out, 7500.0, 0.03); break;
    case instrument::open_hat: render_metal(n, out, 6500.0, 0.2); break;
    case instrument::crash: render_metal(n, out, 3800.0, 1.1); break;
    case instrument::bass: render_bass(n, out); break;
    case instrument::pad: render_saw_stack(n, out, false); break;
    case instrument::stab: render_saw_stack(n, out, true); break;
    case instrument::lead: render_lead(n, out); break;
    case instrument::flute: render_flute(n, out); break;
    case instrument::choir:
        render_voices(n, out, 3, ALTO_A, ALTO_A, 0.18, adsr{0.3, 0.5, 0.9, 0.5});
        break;
    case instrument::solo: {
        // An odd integer param makes the soloist glide from "a" to "o". An even param keeps "a".
        const bool to_o = int(n.param) % 2 == 1;
        render_voices(n, out, 2, SOPRANO_A, to_o ? SOPRANO_O : SOPRANO_A, 0.3, adsr{0.05, 0.4, 0.85, 0.25});
        break;
    }
    case instrument::sweep: render_sweep(n, out); break;
    case instrument::shatter: render_shatter(n, out); break;
    case instrument::wind: render_wind(n, out); break;
    // count is not a real instrument and leaves the buffer silent.
    case instrument::count: break;
    }
}

}  // namespace music
