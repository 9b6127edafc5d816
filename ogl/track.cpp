// Keyframe position tracks: reading keys and sampling them with cubic Hermite
// curves into framed paths.
#include "ogl/track.h"

#include <cmath>
#include <vector>

#include "scene/bytes_le.h"
#include "scene/format3ds.h"

using format3ds::SPLINE_FLAGS;

namespace {

// One key as read, with its Hermite tangent. The spline parameters are kept
// for completeness; they take no part in the curve.
struct track_key {
    float spline[5];
    int32_t frame;
    float p[3];
    float t[3];
};

// By SPLINE_FLAGS.
constexpr const char* spline_words[5] = {"tension ", "continuity ", "bias ", "ease-to ", "ease-from "};

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

void compute_tangents(std::vector<track_key>& keys) {
    const size_t n = keys.size();
    for (int c = 0; c < 3; ++c) {
        if (n == 2) {
            const float t = 0.5f * (keys[1].p[c] - keys[0].p[c]);
            keys[0].t[c] = keys[1].t[c] = t;
            continue;
        }
        keys[0].t[c] = 1.5f * (keys[1].p[c] - keys[0].p[c]) - 0.5f * (keys[2].p[c] - keys[0].p[c]);
        keys[n - 1].t[c] =
            1.5f * (keys[n - 1].p[c] - keys[n - 2].p[c]) - 0.5f * (keys[n - 1].p[c] - keys[n - 3].p[c]);
        // Half the difference to the next key, not the central difference.
        for (size_t i = 1; i + 1 < n; ++i) keys[i].t[c] = 0.5f * (keys[i + 1].p[c] - keys[i].p[c]);
    }
}

void copy_point(float out[3], const float in[3]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// The Hermite value between keys a and b at frame i, with the curve parameter
// held to 0..1; out-of-order keys and overflow fall back to a key's position
// (see sample_track).
void hermite(float out[3], const track_key& a, const track_key& b, int64_t i) {
    const int64_t span = static_cast<int64_t>(b.frame) - a.frame;
    if (span <= 0) {
        copy_point(out, b.p);
        return;
    }
    float u = static_cast<float>(i - a.frame) / static_cast<float>(span);
    // Below 0 before the first key; above 1 when the key cursor lags behind
    // several keys that lie before the first sampled frame.
    if (u < 0.0f) u = 0.0f;
    if (u > 1.0f) u = 1.0f;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h1 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h2 = u3 - 2.0f * u2 + u;
    const float h3 = -2.0f * u3 + 3.0f * u2;
    const float h4 = u3 - u2;
    for (int c = 0; c < 3; ++c) out[c] = h1 * a.p[c] + h2 * a.t[c] + h3 * b.p[c] + h4 * b.t[c];
    if (!std::isfinite(out[0]) || !std::isfinite(out[1]) || !std::isfinite(out[2])) copy_point(out, a.p);
}

}  // namespace

size_t key_size(uint16_t spline_flags) {
    size_t size = 4 + 2 + 12;
    for (const uint16_t flag : SPLINE_FLAGS)
        if (spline_flags & flag) size += 4;
    return size;
}

const unsigned char* read_key_spline(uint16_t spline_flags, const unsigned char* p, float spline[5]) {
    for (int i = 0; i < 5; ++i) {
        if (spline_flags & SPLINE_FLAGS[i]) {
            spline[i] = bytes_le::f32(p);
            p += 4;
        } else {
            spline[i] = 0.0f;
        }
    }
    return p;
}

void write_key_spline(uint16_t spline_flags, std::ostream& out) {
    for (int i = 0; i < 5; ++i)
        if (spline_flags & SPLINE_FLAGS[i]) out << spline_words[i];
}

int32_t keys_in_track(int32_t key_count, const unsigned char* keys, const unsigned char* end) {
    int32_t n = 0;
    const unsigned char* p = keys;
    while (n < key_count && end - p >= 6) {
        const size_t size = key_size(bytes_le::u16(p + 4));
        if (static_cast<size_t>(end - p) < size) break;
        p += size;
        ++n;
    }
    return n;
}

ogl_dvector3f_linear_framed* sample_track(int64_t frames, int32_t key_count, const unsigned char* keys,
                                          const unsigned char* end, int64_t first_frame) {
    const int32_t n = keys_in_track(key_count, keys, end);
    if (n < 2 || frames < 1 || frames > max_track_frames) return nullptr;

    std::vector<track_key> key(static_cast<size_t>(n));
    const unsigned char* p = keys;
    for (track_key& k : key) {
        k.frame = bytes_le::i32(p);
        p = read_key_spline(bytes_le::u16(p + 4), p + 6, k.spline);
        for (int c = 0; c < 3; ++c) k.p[c] = finite_or_zero(bytes_le::f32(p + 4 * c));
        p += 12;
    }
    compute_tangents(key);

    float(*table)[3] = new float[frames][3];
    const track_key& last = key[n - 1];
    int32_t k = 0;
    for (int64_t i = 0; i < frames; ++i) {
        const int64_t frame = first_frame + i;
        if (frame > last.frame) {
            copy_point(table[i], last.p);
            continue;
        }
        // At most one key per frame; k + 1 never passes the last key here.
        if (k + 2 < n && frame > key[k + 1].frame) ++k;
        if (frame == key[k].frame)
            copy_point(table[i], key[k].p);
        else
            hermite(table[i], key[k], key[k + 1], frame);
    }
    return new ogl_dvector3f_linear_framed(table, static_cast<int>(frames));
}
