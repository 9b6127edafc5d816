// Integrated loudness (LUFS, K-weighted and gated as broadcast meters measure it), header-only so tests can use it.
#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

namespace music {

// Samples are read at left[i * stride] and right[i * stride], full scale 1.0.
// Returns -70 or lower for silence.
inline double integrated_loudness(const float* left, const float* right, size_t stride, size_t frames, int rate) {
    struct biquad {
        double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
        double run(double x) {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    const double pi = 3.14159265358979323846;
    // High shelf (+4 dB above ~1.7 kHz) modelling the head, then the low cut.
    auto shelf = [&] {
        const double k = std::tan(pi * 1681.974450955533 / rate), q = 0.7071752369554196;
        const double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        return biquad{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                      2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    };
    auto low_cut = [&] {
        const double k = std::tan(pi * 38.13547087602444 / rate), q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        return biquad{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    };
    biquad filters[2][2] = {{shelf(), low_cut()}, {shelf(), low_cut()}};
    // Mean square per 100 ms; blocks are 400 ms overlapping by 75 %.
    const size_t hop = size_t(rate / 10);
    std::vector<double> quarters;
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double l = filters[0][1].run(filters[0][0].run(left[i * stride]));
        const double r = filters[1][1].run(filters[1][0].run(right[i * stride]));
        sum += l * l + r * r;
        if (++count == hop) {
            quarters.push_back(sum / double(hop));
            sum = 0.0;
            count = 0;
        }
    }
    std::vector<double> blocks;
    for (size_t i = 3; i < quarters.size(); ++i)
        blocks.push_back((quarters[i - 3] + quarters[i - 2] + quarters[i - 1] + quarters[i]) / 4.0);
    auto lufs = [](double power) { return -0.691 + 10.0 * std::log10(power > 1e-20 ? power : 1e-20); };
    auto gated_mean = [&](double threshold) {
        double total = 0.0;
        size_t n = 0;
        for (double b : blocks)
            if (lufs(b) > threshold) {
                total += b;
                ++n;
            }
        return n ? total / double(n) : 0.0;
    };
    const double absolute = gated_mean(-70.0);
    if (absolute <= 0.0) return -70.0;
    const double relative = gated_mean(lufs(absolute) - 10.0);
    return lufs(relative);
}

}  // namespace music
