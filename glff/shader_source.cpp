// Key -> source: the layer's one shader pair, with the switches of a variant
// defined in front of it, so that each variant is compiled with only the work
// its state needs.
#include <cstdio>

#include "glff/internal.h"

namespace glff {

namespace {

// Both shaders are compiled with LIGHTING, LOCAL_VIEWER, NORMALIZE,
// LIGHT_COUNT (enabled lights, packed first), SPOT (some light is a spot),
// SPECULAR (some light and the material both have a specular colour: without,
// the term is exactly zero and is not computed), TEXTURING, ENV_MODE (0
// modulate, 1 replace, 2 decal, 3 blend), FOG_MODE (0 none, 1 linear, 2 exp,
// 3 exp2) and DEPTH_16_STEPS (depths rounded to 16-bit steps: only where the
// depth test is on, since writing the depth costs a software GPU its early
// depth test) defined. Lighting is done per vertex, as OpenGL's is; of fog the
// part that is affine in the eye distance is done per vertex too (linear fog's
// whole factor, the exponent's argument of the others), so interpolating it
// gives the very value per fragment, and only the exponential, the clamp and
// the blend are left to each fragment.
const char* const kVertexShader = R"(
precision highp float;
layout(location = 0) in vec4 a_tex;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec3 a_normal;
layout(location = 3) in vec4 a_position;
uniform mat4 u_modelview;
uniform mat4 u_projection;
out vec4 v_color;
#if TEXTURING
out vec4 v_tex;
#endif
#if FOG_MODE != 0
uniform vec3 u_fog;  // density, start, end
out float v_fog;
#endif
#if LIGHTING
uniform mat3 u_normal_matrix;
uniform vec4 u_base;  // emission + model ambient * material ambient
uniform vec4 u_mat_ambient;
uniform vec4 u_mat_diffuse;
uniform vec4 u_mat_specular;
uniform float u_shininess;
uniform vec4 u_l_ambient[8];
uniform vec4 u_l_diffuse[8];
uniform vec4 u_l_specular[8];
uniform vec4 u_l_position[8];
uniform vec4 u_l_spot[8];         // eye-space direction, cosine of the cutoff (below -1: no spot)
uniform vec4 u_l_attenuation[8];  // constant, linear, quadratic, spot exponent
#endif
void main() {
    vec4 eye = u_modelview * a_position;
    gl_Position = u_projection * eye;
    gl_PointSize = 1.0;
#if TEXTURING
    v_tex = a_tex;
#endif
#if FOG_MODE == 1
    v_fog = (u_fog.z - abs(eye.z)) / (u_fog.z - u_fog.y);
#elif FOG_MODE != 0
    v_fog = u_fog.x * abs(eye.z);
#endif
#if !LIGHTING
    v_color = clamp(a_color, 0.0, 1.0);
#else
    vec3 n = u_normal_matrix * a_normal;
#if NORMALIZE
    n = normalize(n);
#endif
    vec3 v = eye.xyz / eye.w;
#if LOCAL_VIEWER
    vec3 to_eye = normalize(-v);
#else
    vec3 to_eye = vec3(0.0, 0.0, 1.0);
#endif
    vec3 c = u_base.rgb;
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec4 p = u_l_position[i];
        vec3 l;
        float k = 1.0;
        if (p.w != 0.0) {
            vec3 d = p.xyz / p.w - v;
            float dist = length(d);
            l = d / dist;
            vec4 a = u_l_attenuation[i];
            k = 1.0 / (a.x + a.y * dist + a.z * dist * dist);
        } else {
            l = normalize(p.xyz);
        }
#if SPOT
        vec4 spot = u_l_spot[i];
        if (spot.w >= -1.0) {
            float s = dot(-l, normalize(spot.xyz));
            k *= s < spot.w ? 0.0 : pow(max(s, 0.0), u_l_attenuation[i].w);
        }
#endif
        vec3 term = u_l_ambient[i].rgb * u_mat_ambient.rgb;
        float nl = dot(n, l);
        if (nl > 0.0) {
            term += nl * u_l_diffuse[i].rgb * u_mat_diffuse.rgb;
#if SPECULAR
            float nh = max(dot(n, normalize(l + to_eye)), 0.0);
            float f = u_shininess == 0.0 ? 1.0 : (nh > 0.0 ? pow(nh, u_shininess) : 0.0);
            term += f * u_l_specular[i].rgb * u_mat_specular.rgb;
#endif
        }
        c += k * term;
    }
    v_color = vec4(clamp(c, 0.0, 1.0), clamp(u_mat_diffuse.a, 0.0, 1.0));
#endif
}
)";

const char* const kFragmentShader = R"(
precision highp float;
in vec4 v_color;
#if TEXTURING
in vec4 v_tex;
uniform vec4 u_env_color;
uniform sampler2D u_sampler;
#endif
#if FOG_MODE != 0
in float v_fog;
uniform vec4 u_fog_color;
#endif
out vec4 o_color;
void main() {
    vec4 c = v_color;
#if TEXTURING
    vec2 st = v_tex.w != 0.0 ? v_tex.xy / v_tex.w : v_tex.xy;
    vec4 t = texture(u_sampler, st);
#if ENV_MODE == 0
    c *= t;
#elif ENV_MODE == 1
    c = t;
#elif ENV_MODE == 2
    c.rgb = mix(c.rgb, t.rgb, t.a);
#else
    c.rgb = mix(c.rgb, u_env_color.rgb, t.rgb);
    c.a *= t.a;
#endif
#endif
#if FOG_MODE != 0
#if FOG_MODE == 1
    float f = v_fog;
#elif FOG_MODE == 2
    float f = exp(-v_fog);
#else
    float f = exp(-v_fog * v_fog);
#endif
    c.rgb = mix(u_fog_color.rgb, c.rgb, clamp(f, 0.0, 1.0));
#endif
    o_color = c;
#if DEPTH_16_STEPS
    gl_FragDepth = floor(gl_FragCoord.z * 65535.0 + 0.5) / 65535.0;
#endif
}
)";

}  // namespace

shader_source variant_source(unsigned key) {
    static char header[352];
    const variant v = unpack(key);
    std::snprintf(header, sizeof header,
                  "#version 300 es\n#define LIGHTING %u\n#define LOCAL_VIEWER %u\n#define NORMALIZE %u\n"
                  "#define TEXTURING %u\n#define ENV_MODE %u\n#define FOG_MODE %u\n#define LIGHT_COUNT %u\n"
                  "#define SPOT %u\n#define SPECULAR %u\n#define DEPTH_16_STEPS %u\n",
                  unsigned(v.lighting), unsigned(v.local_viewer), unsigned(v.normalize), unsigned(v.texturing),
                  v.env_mode, v.fog_mode, v.light_count, unsigned(v.spot), unsigned(v.specular),
                  unsigned(v.depth_steps));
    return {header, kVertexShader, kFragmentShader};
}

}  // namespace glff
