// State -> key: which shader switches the current state needs, packed into
// the number the compiled programs are kept by. A switch that a draw does not
// need is left off, so that its work is not done per vertex or fragment.
#include "glff/internal.h"

namespace glff {

namespace {
bool has_colour(const float* rgb) { return rgb[0] != 0.0f || rgb[1] != 0.0f || rgb[2] != 0.0f; }
}  // namespace

unsigned pack(const variant& v) {
    return (v.lighting ? 1u : 0u) | (v.local_viewer ? 2u : 0u) | (v.normalize ? 4u : 0u) | (v.texturing ? 8u : 0u) |
           (v.env_mode & 3u) << 4 | (v.fog_mode & 3u) << 6 | (v.light_count & 15u) << 8 | (v.spot ? 1u << 12 : 0u) |
           (v.specular ? 1u << 13 : 0u) | (v.depth_steps ? 1u << 14 : 0u);
}

variant unpack(unsigned key) {
    variant v;
    v.lighting = key & 1u;
    v.local_viewer = (key >> 1) & 1u;
    v.normalize = (key >> 2) & 1u;
    v.texturing = (key >> 3) & 1u;
    v.env_mode = (key >> 4) & 3u;
    v.fog_mode = (key >> 6) & 3u;
    v.light_count = (key >> 8) & 15u;
    v.spot = (key >> 12) & 1u;
    v.specular = (key >> 13) & 1u;
    v.depth_steps = (key >> 14) & 1u;
    return v;
}

// Lighting's switches only with lighting on, the environment's only with
// texturing, the depth's rounding only with the depth test.
unsigned variant_key(bool texturing) {
    variant v;
    v.lighting = g.lighting.enabled;
    if (v.lighting) {
        v.local_viewer = g.lighting.local_viewer;
        v.normalize = g.transform.normalize;
        bool specular = false;
        for (const light_state& l : g.lighting.lights) {
            if (!l.enabled) continue;
            ++v.light_count;
            v.spot = v.spot || l.spot_cutoff != 180.0f;
            specular = specular || has_colour(l.specular);
        }
        v.specular = specular && has_colour(g.lighting.front.specular);
    }
    v.texturing = texturing;
    if (texturing) v.env_mode = static_cast<unsigned>(env_mode_index(g.texture.env_mode));
    v.fog_mode = static_cast<unsigned>(fog_mode_index());
    // Without the depth test no depth is written, so there is nothing to round.
    v.depth_steps = layer.depth_16_steps && g.depth.test;
    return pack(v);
}

}  // namespace glff
