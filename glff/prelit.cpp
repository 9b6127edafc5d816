// Per-vertex lighting on the CPU, for meshes the show draws unchanged frame
// after frame. Without a specular term, a vertex's lit colour depends only on
// where it lies relative to the lights, so under a rigid modelview it can be
// computed in the mesh's own space: when only the camera moves (the lights
// given again under the new view each frame), the inputs there stay the same
// to the bit and the colours computed once stay valid.
#include <cmath>
#include <cstring>

#include "glff/internal.h"

namespace glff {

namespace {

constexpr size_t kHead = 12;      // normalize, light count, base (RGB, alpha), material ambient, diffuse
constexpr size_t kPerLight = 18;  // ambient and diffuse products, position, spot direction, cutoff, exponent, attenuation

// Rotation (or reflection) and translation only: lengths and angles the same
// in the mesh's space as in eye space.
bool rigid(const mat4& a) {
    const float* m = a.m;
    if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            const float d = m[4 * i] * m[4 * j] + m[4 * i + 1] * m[4 * j + 1] + m[4 * i + 2] * m[4 * j + 2];
            if (std::fabs(d - (i == j ? 1.0f : 0.0f)) > 1e-4f) return false;
        }
    return true;
}

// An eye-space vector (w 0) or point back through a rigid modelview.
void to_object(const mat4& a, const float* eye, float w, float* out) {
    const float* m = a.m;
    const float d[3] = {eye[0] - m[12] * w, eye[1] - m[13] * w, eye[2] - m[14] * w};
    for (int i = 0; i < 3; ++i) out[i] = m[4 * i] * d[0] + m[4 * i + 1] * d[1] + m[4 * i + 2] * d[2];
}

bool same_matrix(const mat4& a, const mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

bool has_colour(const float* rgb) { return rgb[0] != 0.0f || rgb[1] != 0.0f || rgb[2] != 0.0f; }

}  // namespace

bool prelit_inputs(std::vector<float>& key) {
    const mat4& mv = g.modelview.back();
    if (!rigid(mv)) return false;
    const material_state& m = g.lighting.front;
    const bool material_specular = has_colour(m.specular);
    key.assign(kHead, 0.0f);
    key[0] = g.transform.normalize ? 1.0f : 0.0f;
    for (int i = 0; i < 3; ++i) {
        key[2 + i] = m.emission[i] + g.lighting.model_ambient[i] * m.ambient[i];
        key[6 + i] = m.ambient[i];
        key[9 + i] = m.diffuse[i];
    }
    key[5] = clamp01(m.diffuse[3]);
    int lights = 0;
    for (const light_state& l : g.lighting.lights) {
        if (!l.enabled) continue;
        if (material_specular && has_colour(l.specular)) return false;
        ++lights;
        float v[kPerLight];
        for (int i = 0; i < 3; ++i) {
            v[i] = l.ambient[i] * m.ambient[i];
            v[3 + i] = l.diffuse[i] * m.diffuse[i];
        }
        if (same_matrix(mv, l.position_matrix)) {
            std::memcpy(v + 6, l.position_given, 4 * sizeof(float));
        } else {
            to_object(mv, l.position, l.position[3], v + 6);
            v[9] = l.position[3];
        }
        if (same_matrix(mv, l.spot_matrix)) std::memcpy(v + 10, l.spot_given, 3 * sizeof(float));
        else to_object(mv, l.spot_direction, 0.0f, v + 10);
        v[13] = l.spot_cutoff == 180.0f ? -2.0f
                                        : static_cast<float>(std::cos(l.spot_cutoff * 3.14159265358979 / 180.0));
        v[14] = l.spot_exponent;
        std::memcpy(v + 15, l.attenuation, 3 * sizeof(float));
        key.insert(key.end(), v, v + kPerLight);
    }
    key[1] = static_cast<float>(lights);
    return true;
}

// The vertex shader's lighting, term for term, in the mesh's space.
void light_vertices(const std::vector<float>& key, const unsigned char* vertices, size_t count,
                    std::vector<float>& rgba) {
    const bool normalize = key[0] != 0.0f;
    const int lights = static_cast<int>(key[1]);
    rgba.resize(count * 4);
    for (size_t k = 0; k < count; ++k) {
        float f[kFloatsPerVertex];
        std::memcpy(f, vertices + k * sizeof f, sizeof f);
        float n[3] = {f[8], f[9], f[10]};
        if (normalize) {
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& c : n) c /= len;
        }
        const float v[3] = {f[11] / f[14], f[12] / f[14], f[13] / f[14]};
        float c[3] = {key[2], key[3], key[4]};
        for (int i = 0; i < lights; ++i) {
            const float* L = &key[kHead + kPerLight * static_cast<size_t>(i)];
            const float* p = L + 6;
            float l[3];
            float att = 1.0f;
            if (p[3] != 0.0f) {
                const float d[3] = {p[0] / p[3] - v[0], p[1] / p[3] - v[1], p[2] / p[3] - v[2]};
                const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (int j = 0; j < 3; ++j) l[j] = d[j] / dist;
                att = 1.0f / (L[15] + L[16] * dist + L[17] * dist * dist);
            } else {
                const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                for (int j = 0; j < 3; ++j) l[j] = p[j] / len;
            }
            if (L[13] >= -1.0f) {
                const float* s = L + 10;
                const float slen = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
                const float cs = -(l[0] * s[0] + l[1] * s[1] + l[2] * s[2]) / slen;
                att *= cs < L[13] ? 0.0f : std::pow(cs > 0.0f ? cs : 0.0f, L[14]);
            }
            float term[3] = {L[0], L[1], L[2]};
            const float nl = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
            if (nl > 0.0f)
                for (int j = 0; j < 3; ++j) term[j] += nl * L[3 + j];
            for (int j = 0; j < 3; ++j) c[j] += att * term[j];
        }
        for (int j = 0; j < 3; ++j) rgba[4 * k + j] = clamp01(c[j]);
        rgba[4 * k + 3] = key[5];
    }
}

}  // namespace glff
