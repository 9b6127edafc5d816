// Sound building blocks of the music generator: band-limited oscillators, filters, envelopes, noise, reverb, delay.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace music {

constexpr int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;

inline double midi_hz(double pitch) { return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0); }
inline double db_gain(double db) { return std::pow(10.0, db / 20.0); }

// Fixed-seed generator: every run of the generator makes the same piece.
struct random_source {
    uint32_t state;
    explicit random_source(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0); }  // 0..1
    double bipolar() { return uniform() * 2.0 - 1.0; }                 // -1..1
};

// sin(2 pi phase) for a phase in cycles, by a ninth-order polynomial on the
// folded quarter wave: within 4e-6 of the library sine and several times faster.
inline double sine_cycles(double phase) {
    double x = phase - std::floor(phase + 0.5);  // -0.5 .. 0.5
    if (x > 0.25) x = 0.5 - x;
    else if (x < -0.25) x = -0.5 - x;
    const double t = 2.0 * PI * x, t2 = t * t;
    return t * (1.0 - t2 / 6.0 * (1.0 - t2 / 20.0 * (1.0 - t2 / 42.0 * (1.0 - t2 / 72.0))));
}

// Polynomial correction of a step at phase t (0..1) for an oscillator advancing dt per sample.
inline double poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Sawtooth and pulse with the steps smoothed, so high notes do not fold back into the audible band.
struct blep_oscillator {
    double phase = 0.0;
    double saw(double hz) {
        const double dt = hz / SAMPLE_RATE;
        const double v = 2.0 * phase - 1.0 - poly_blep(phase, dt);
        advance(dt);
        return v;
    }
    double square(double hz) {
        const double dt = hz / SAMPLE_RATE;
        double half = phase + 0.5;
        if (half >= 1.0) half -= 1.0;
        const double v = (phase < 0.5 ? 1.0 : -1.0) + poly_blep(phase, dt) - poly_blep(half, dt);
        advance(dt);
        return v;
    }
    double sine(double hz) {
        const double v = sine_cycles(phase);
        advance(hz / SAMPLE_RATE);
        return v;
    }
    void advance(double dt) {
        phase += dt;
        phase -= std::floor(phase);
    }
};

// Trapezoidal state-variable filter; set() is cheap enough to call every few samples.
struct svf {
    double a1 = 0, a2 = 0, a3 = 0, k = 1;
    double ic1 = 0, ic2 = 0;
    double low = 0, band = 0, high = 0;
    void set(double hz, double q) {
        if (hz > SAMPLE_RATE * 0.45) hz = SAMPLE_RATE * 0.45;
        if (hz < 10.0) hz = 10.0;
        const double g = std::tan(PI * hz / SAMPLE_RATE);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void run(double x) {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
    // Band-pass with unit gain at the centre.
    double band_norm() const { return band * k; }
};

// Attack, decay to sustain, release from the note's end; times in seconds.
struct adsr {
    double attack, decay, sustain, release;
    double at(double t, double length) const {
        auto held = [&](double u) {
            if (u < attack) return u / attack;
            u -= attack;
            return sustain + (1.0 - sustain) * std::exp(-u / decay);
        };
        if (t < length) return held(t);
        const double r = t - length;
        if (r >= release) return 0.0;
        return held(length) * (1.0 - r / release) * (1.0 - r / release);
    }
};

// exp(-t / seconds) stepped sample by sample: next() returns the value at the current sample.
struct exp_decay {
    double value = 1.0, factor;
    explicit exp_decay(double seconds) : factor(std::exp(-1.0 / (seconds * SAMPLE_RATE))) {}
    double next() {
        const double v = value;
        value *= factor;
        return v;
    }
};

// Constant-power pan: -1 left, 0 centre, 1 right.
inline void pan_gains(double pan, double& l, double& r) {
    const double a = (pan + 1.0) * PI * 0.25;
    l = std::cos(a);
    r = std::sin(a);
}

// A stereo buffer of the whole piece (or of one sample for the module).
struct stereo_buffer {
    std::vector<float> left, right;
    explicit stereo_buffer(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
    void add(size_t i, double l, double r) {
        if (i < left.size()) {
            left[i] += float(l);
            right[i] += float(r);
        }
    }
};

// Stereo room after the classic eight-comb, four-allpass design, right channel offset for width.
class reverb {
public:
    reverb(double room, double damp) {
        static const int comb_sizes[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int allpass_sizes[4] = {556, 441, 341, 225};
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 8; ++i) combs_[side][i].init(comb_sizes[i] + side * 23, room, damp);
            for (int i = 0; i < 4; ++i) allpasses_[side][i].init(allpass_sizes[i] + side * 23);
        }
    }
    void run(double in_l, double in_r, double& out_l, double& out_r) {
        const double in = (in_l + in_r) * 0.015;
        double o[2];
        for (int side = 0; side < 2; ++side) {
            double sum = 0.0;
            for (auto& c : combs_[side]) sum += c.run(in);
            for (auto& a : allpasses_[side]) sum = a.run(sum);
            o[side] = sum;
        }
        out_l = o[0] + o[1] * 0.25;  // a little crossfeed keeps the tail from splitting apart
        out_r = o[1] + o[0] * 0.25;
    }

private:
    struct comb {
        std::vector<double> line;
        size_t pos = 0;
        double feedback = 0, damp = 0, store = 0;
        void init(int size, double fb, double d) {
            line.assign(size_t(size), 0.0);
            feedback = fb;
            damp = d;
        }
        double run(double x) {
            const double out = line[pos];
            store = out * (1.0 - damp) + store * damp;
            line[pos] = x + store * feedback;
            if (++pos == line.size()) pos = 0;
            return out;
        }
    };
    struct allpass {
        std::vector<double> line;
        size_t pos = 0;
        void init(int size) { line.assign(size_t(size), 0.0); }
        double run(double x) {
            const double b = line[pos];
            line[pos] = x + b * 0.5;
            if (++pos == line.size()) pos = 0;
            return b - x;
        }
    };
    comb combs_[2][8];
    allpass allpasses_[2][4];
};

// Ping-pong echo with a darkening feedback path.
class ping_pong_delay {
public:
    ping_pong_delay(double seconds, double feedback) :
        size_(size_t(seconds * SAMPLE_RATE)), left_(size_, 0.0), right_(size_, 0.0), feedback_(feedback) {}
    void run(double in_l, double in_r, double& out_l, double& out_r) {
        out_l = left_[pos_];
        out_r = right_[pos_];
        tone_l_ += (out_l - tone_l_) * 0.35;
        tone_r_ += (out_r - tone_r_) * 0.35;
        left_[pos_] = (in_l + in_r) * 0.5 + tone_r_ * feedback_;
        right_[pos_] = tone_l_ * feedback_;
        if (++pos_ == size_) pos_ = 0;
    }

private:
    size_t size_, pos_ = 0;
    std::vector<double> left_, right_;
    double feedback_, tone_l_ = 0, tone_r_ = 0;
};

}  // namespace music
