// Mixing the score into the finished stereo piece: buses, room, echo, ducking, loudness and peak control.
#include "tools/generators/music/render.h"

#include <algorithm>
#include <deque>

#include "tools/generators/music/instruments.h"
#include "tools/generators/music/loudness.h"

namespace music {
namespace {

// Seconds to the nearest frame.
size_t frame_of(double seconds) { return size_t(std::lround(seconds * SAMPLE_RATE)); }

// How far pads, bass and arpeggios dip under each kick, so the mix breathes with the beat.
std::vector<float> duck_track(const score& piece, size_t frames) {
    // Each frame starts at 1 and every kick multiplies it, so overlapping kicks deepen the dip.
    std::vector<float> duck(frames, 1.0f);
    for (const note& n : piece.notes) {
        if (n.inst != instrument::kick && n.inst != instrument::boom) continue;
        const size_t first = frame_of(n.start);
        const double depth = 0.45 * std::min(1.0, n.velocity);
        for (size_t i = 0; i < size_t(0.35 * SAMPLE_RATE) && first + i < frames; ++i) {
            const double t = double(i) / SAMPLE_RATE;
            // Rises to full depth over 4 ms, then decays with a 0.1 s time constant for 0.35 s. At
            // velocity 1 the gain is 0.55 at 4 ms and about 0.83 at 0.1 s.
            const double dip = depth * std::min(1.0, t / 0.004) * std::exp(-t / 0.1);
            duck[first + i] *= float(1.0 - dip);
        }
    }
    return duck;
}

// Raised cosine from 1 at FADE_START to 0 at SHOW_END + 0.3 s, silent after that.
double master_fade(double t) {
    if (t < FADE_START) return 1.0;
    const double end = SHOW_END + 0.3;
    if (t >= end) return 0.0;
    return 0.5 + 0.5 * std::cos(PI * (t - FADE_START) / (end - FADE_START));
}

double measure(const stereo_buffer& audio) {
    return integrated_loudness(audio.left.data(), audio.right.data(), 1, audio.frames(), SAMPLE_RATE);
}

void scale(stereo_buffer& audio, double gain) {
    for (size_t i = 0; i < audio.frames(); ++i) {
        audio.left[i] = float(audio.left[i] * gain);
        audio.right[i] = float(audio.right[i] * gain);
    }
}

}  // namespace

void limit_peaks(stereo_buffer& audio, double ceiling) {
    const size_t frames = audio.frames();
    const size_t look = 64;  // ~1.5 ms
    std::vector<double> need(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double peak = std::max(std::fabs(audio.left[i]), std::fabs(audio.right[i]));
        // Gain that brings this frame exactly to the ceiling: peak 1.0 under ceiling 0.5 needs
        // 0.5.
        need[i] = peak > ceiling ? ceiling / peak : 1.0;
    }
    // Minimum over [i - look, i + look] (monotonic queue), then a slow rise back to unity,
    // then a moving average over look samples: every peak sees at most its own need.
    std::vector<double> held(frames);
    std::deque<size_t> window;
    // The deque keeps indices with rising need, so its front is the window's minimum. Output lags
    // input by look frames, and the loop runs look frames past the end so the last frames get a
    // value.
    for (size_t j = 0; j < frames + look; ++j) {
        if (j < frames) {
            while (!window.empty() && need[window.back()] >= need[j]) window.pop_back();
            window.push_back(j);
        }
        if (j < look) continue;
        const size_t i = j - look;
        while (window.front() + 2 * look < j) window.pop_front();
        held[i] = need[window.front()];
    }
    // Gain may fall at once to the held need, but climbs back toward 1 with an 80 ms time
    // constant.
    const double release = std::exp(-1.0 / (0.08 * SAMPLE_RATE));
    double g = 1.0;
    for (size_t i = 0; i < frames; ++i) {
        g = std::min(held[i], 1.0 - (1.0 - g) * release);
        held[i] = g;
    }
    double sum = 0.0;
    const size_t half = look / 2;
    for (size_t i = 0; i < frames + half; ++i) {
        if (i < frames) sum += held[i];
        if (i >= look) sum -= held[i - look];
        if (i < half) continue;
        const size_t at = i - half;
        // At the start fewer than look values are summed, so the divisor shrinks to match.
        const double gain = sum / double(std::min(i + 1, look));
        audio.left[at] = float(audio.left[at] * gain);
        audio.right[at] = float(audio.right[at] * gain);
    }
}

stereo_buffer render_piece(const score& piece) {
    const size_t frames = frame_of(PIECE_LENGTH);
    // The dry mix plus two sends that feed the reverb and the echo.
    stereo_buffer dry(frames), room_send(frames), echo_send(frames);
    const std::vector<float> duck = duck_track(piece, frames);
    std::vector<float> voice(frames);
    // Voice levels are computed once per frame and shared by every voiced note.
    for (size_t i = 0; i < frames; ++i) voice[i] = float(voice_level(double(i) / SAMPLE_RATE));

    stereo_buffer sound;
    for (const note& n : piece.notes) {
        const instrument_mix& mix = mix_of(n.inst);
        // sound is reused for every note; render_note fills it anew.
        render_note(n, sound);
        double pl, pr;
        pan_gains(n.pan, pl, pr);
        pl *= std::sqrt(2.0) * mix.gain;
        pr *= std::sqrt(2.0) * mix.gain;
        const size_t first = frame_of(n.start);
        // Notes running past the piece's end are cut.
        for (size_t i = 0; i < sound.frames() && first + i < frames; ++i) {
            const size_t at = first + i;
            double g = 1.0;
            if (mix.voiced) g *= voice[at];
            if (mix.ducked) g *= duck[at];
            // Voice and duck gains apply before the sends, so echo and room follow the same fades
            // and dips.
            const double l = sound.left[i] * pl * g, r = sound.right[i] * pr * g;
            dry.add(at, l, r);
            if (mix.reverb > 0) room_send.add(at, l * mix.reverb, r * mix.reverb);
            if (mix.delay > 0) echo_send.add(at, l * mix.delay, r * mix.delay);
        }
    }

    // Echo at a dotted eighth (three sixteenths), partly fed into the room.
    ping_pong_delay echo(3 * STEP, 0.42);
    reverb room(0.86, 0.35);
    // Mixes in place over the dry buffer, which becomes the returned piece.
    stereo_buffer& out = dry;
    double dc_l = 0.0, dc_r = 0.0, prev_l = 0.0, prev_r = 0.0;
    // Pole of a high-pass with its corner near 18 Hz.
    const double dc_pole = std::exp(-2.0 * PI * 18.0 / SAMPLE_RATE);
    for (size_t i = 0; i < frames; ++i) {
        double el, er, rl, rr;
        echo.run(echo_send.left[i], echo_send.right[i], el, er);
        // 30% of the echo feeds the room, so the repeats also reverberate.
        room.run(room_send.left[i] + 0.3 * el, room_send.right[i] + 0.3 * er, rl, rr);
        const double fade = master_fade(double(i) / SAMPLE_RATE);
        // The master fade applies to dry, echo and room alike, before the high-pass.
        const double l = (out.left[i] + el + rl) * fade, r = (out.right[i] + er + rr) * fade;
        // One-pole high-pass below the music: no DC, no rumble.
        dc_l = dc_pole * (dc_l + l - prev_l);
        dc_r = dc_pole * (dc_r + r - prev_r);
        prev_l = l;
        prev_r = r;
        out.left[i] = float(dc_l);
        out.right[i] = float(dc_r);
    }

    // Loudness to target, peaks under the ceiling; a second pass makes up what the limiter took.
    const double ceiling = db_gain(PEAK_CEILING_DB);
    // The limiter lowers loudness after the first scaling; the second pass corrects for that and
    // limits again, so peaks end under the ceiling even if loudness falls slightly short of the
    // target.
    for (int pass = 0; pass < 2; ++pass) {
        scale(out, db_gain(TARGET_LUFS - measure(out)));
        limit_peaks(out, ceiling);
    }
    // Moves the dry buffer out, since out refers to it.
    return std::move(out);
}

}  // namespace music
