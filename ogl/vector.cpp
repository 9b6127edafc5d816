// Evaluation of sampled paths and the frame-turning vector functions.
#include "ogl/vector.h"

#include <cmath>

float ogl_dvector3f_linear_framed::component(double t, int c) const {
    if (sample_count <= 0 || !samples) return 0.0f;
    const double a = sample_count * t;
    if (std::isnan(a)) return samples[0][c];
    // Truncation toward zero: slightly negative times extrapolate from the
    // first pair, which the callers' clamping keeps from happening in the show.
    // Times far outside the table are clamped before the integer conversion.
    if (a >= sample_count) return samples[sample_count - 1][c];
    if (a <= -1.0) return samples[0][c];
    const int i = static_cast<int>(a);
    const double f = a - i;
    if (i + 1 > sample_count - 1) return samples[sample_count - 1][c];
    if (i < 0) return samples[0][c];
    return static_cast<float>(samples[i][c] + f * (samples[i + 1][c] - samples[i][c]));
}

void rotate_euler(float v[3], float ax, float ay, float az) {
    const float sx = static_cast<float>(std::sin(static_cast<double>(ax)));
    const float cx = static_cast<float>(std::cos(static_cast<double>(ax)));
    const float sy = static_cast<float>(std::sin(static_cast<double>(ay)));
    const float cy = static_cast<float>(std::cos(static_cast<double>(ay)));
    const float sz = static_cast<float>(std::sin(static_cast<double>(az)));
    const float cz = static_cast<float>(std::cos(static_cast<double>(az)));
    const float x = v[0], y = v[1], z = v[2];
    const float y1 = y * cx + z * sx;
    const float z1 = z * cx - y * sx;
    const float x2 = x * cy - z1 * sy;
    const float z2 = x * sy + z1 * cy;
    const float x3 = x2 * cz + y1 * sz;
    const float y3 = y1 * cz - x2 * sz;
    v[0] = x3;
    v[1] = y3;
    v[2] = z2;
}

void apply_basis(float v[3], const float P[3], const float Q[3], const float R[3]) {
    const float x = v[0], y = v[1], z = v[2];
    for (int k = 0; k < 3; ++k) v[k] = x * P[k] + y * Q[k] + z * R[k];
}
