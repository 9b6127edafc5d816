// The fixed-function layer's state machine and its one shader pair: legacy
// state is kept here on the CPU and handed to the shaders as uniforms at each
// draw; vertices go through one streamed buffer in the interleaved layout.
#include <GLES3/gl3.h>

#include "glff/glff.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "glff/legacy_enums.h"

namespace {

namespace E = glff_enum;

// One vertex as the show's interleaved arrays hold it: texture coordinate,
// colour, normal, position.
constexpr int kFloatsPerVertex = 15;
// The shaders' light arrays hold 8 entries, and the variant key keeps the enabled-light count in 4
// bits, so counts from 0 to 8 fit.
constexpr int kLights = 8;

// Column-major, as OpenGL passes matrices: the element at column c, row r is m[c * 4 + r], so
// m[12], m[13] and m[14] hold the translation.
struct mat4 {
    float m[16];
};

mat4 identity() {
    mat4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// Returns a times b, so a vector is transformed by b first and then by a. The legacy matrix calls
// post-multiply the current matrix this way: a translation a and a scale b give a matrix that
// scales, then translates.
mat4 multiply(const mat4& a, const mat4& b) {
    mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            // Row `row` of a dotted with column c of b.
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

// Computes out = a * in, with in as a column vector. Each output row reads all of in, so in and
// out must be separate arrays.
void transform(const mat4& a, const float in[4], float out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = a.m[row] * in[0] + a.m[4 + row] * in[1] + a.m[8 + row] * in[2] + a.m[12 + row] * in[3];
}

// Inverse transpose of the upper 3x3, column-major: what turns normals into eye space.
void normal_matrix(const mat4& a, float out[9]) {
    // Read cRC as the cofactor of row R, column C of the upper 3x3. Here m[0], m[4] and m[8] form
    // its first row.
    const float* m = a.m;
    const float c00 = m[5] * m[10] - m[9] * m[6], c01 = m[9] * m[2] - m[1] * m[10], c02 = m[1] * m[6] - m[5] * m[2];
    const float c10 = m[8] * m[6] - m[4] * m[10], c11 = m[0] * m[10] - m[8] * m[2], c12 = m[4] * m[2] - m[0] * m[6];
    const float c20 = m[4] * m[9] - m[8] * m[5], c21 = m[8] * m[1] - m[0] * m[9], c22 = m[0] * m[5] - m[4] * m[1];
    // The determinant, expanded along that first row.
    const float det = m[0] * c00 + m[4] * c01 + m[8] * c02;
    // A singular upper 3x3, such as one with a zero scale, gives an all-zero normal matrix. Every
    // normal then becomes zero, and nothing is divided by zero.
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    // inverse = adj / det with adj(r, c) = cofactor(c, r); its transpose is cofactor / det.
    const float t[9] = {c00, c10, c20, c01, c11, c21, c02, c12, c22};
    for (int i = 0; i < 9; ++i) out[i] = t[i] * inv;
}

// One fixed-function light. load_uniforms packs the enabled lights into the first slots of the
// shader's arrays.
struct light_state {
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    float position[4] = {0, 0, 1, 0};  // eye space, as transformed when set
    float spot_direction[3] = {0, 0, -1};
    float spot_exponent = 0.0f;
    // 180 means no spot. Both the variant key and the spot uniform test for exactly this value.
    float spot_cutoff = 180.0f;
    // Constant, linear and quadratic factors of 1 / (c + l * d + q * d * d). The defaults give no
    // falloff.
    float attenuation[3] = {1, 0, 0};
    bool enabled = false;
};

// OpenGL's initial front material. Only the front side is kept (see glffMaterialfv).
struct material_state {
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float specular[4] = {0, 0, 0, 1};
    float emission[4] = {0, 0, 0, 1};
    float shininess = 0.0f;
};

// What the layer knows of a texture object beyond the context: whether it is
// complete (level 0 only, so a mipmapping filter leaves it unusable, as in
// OpenGL), and its stored texels for glGetTexImage.
struct texture_state {
    int width = 0;
    int height = 0;
    // OpenGL's initial minifying filter, which is a mipmapping one. A texture whose filter is
    // never set stays unusable unless it is 1x1 (see texturing_active).
    GLint min_filter = GL_NEAREST_MIPMAP_LINEAR;
    std::vector<unsigned char> texels;  // RGBA, first row first, as stored
};

// All legacy state lives in the single instance g. Every entry reads and writes it, and
// load_uniforms turns it into shader input at each draw.
struct state {
    // Capabilities kept by the layer.
    bool lighting = false;
    bool fog = false;
    bool texture_2d = false;
    bool normalize = false;
    // Capabilities and functions the context keeps; mirrored for glIsEnabled and
    // so that a call that changes nothing is not passed on (the show sets its
    // state before every element it draws).
    bool depth_test = false, blend = false, cull_face = false;
    // These start at the context's own initial values, so a first call asking for those same
    // values is not passed on.
    GLenum blend_src = GL_ONE, blend_dst = GL_ZERO, depth_func = GL_LESS, cull_mode = GL_BACK;

    // Selects which of the two stacks the matrix calls act on. The back() of each stack is the
    // current matrix, and neither stack is ever emptied because popping stops at one entry.
    GLenum matrix_mode = E::MODELVIEW;
    std::vector<mat4> modelview{identity()};
    std::vector<mat4> projection{identity()};

    // The current vertex attributes. emit_vertex copies them into each vertex it records.
    float color[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    float tex_coord[4] = {0, 0, 0, 1};

    light_state lights[kLights];
    material_state front;
    float model_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    bool local_viewer = false;

    GLenum fog_mode = E::EXP;
    float fog_density = 1.0f, fog_start = 0.0f, fog_end = 1.0f;
    float fog_color[4] = {0, 0, 0, 0};

    GLenum env_mode = E::MODULATE;
    float env_color[4] = {0, 0, 0, 0};

    GLenum shade_model = E::SMOOTH;
    // Row alignments of the show's pixel memory: unpack for glTexImage2D, pack for glGetTexImage.
    int unpack_alignment = 4;
    int pack_alignment = 4;

    GLuint bound_texture = 0;
    // One layer-side record per texture name. glGenTextures or the name's first bind adds it, and
    // glDeleteTextures drops it.
    std::unordered_map<GLuint, texture_state> textures;

    // glBegin/glEnd.
    bool in_begin = false;
    GLenum begin_mode = 0;
    // The vertices given since glBegin, kFloatsPerVertex floats each, in the interleaved order.
    std::vector<float> immediate;

    // glInterleavedArrays.
    const unsigned char* array = nullptr;
    // The show's array is not copied here; it is read at each glDrawArrays, so it must still be
    // valid then. The stride is in bytes and is never 0, because 0 is replaced by the packed size.
    GLsizei array_stride = 0;

    // Only the first error since the last glGetError is kept (see set_error).
    GLenum error = GL_NO_ERROR;
    // Makes the flat-shading message appear only once.
    bool flat_reported = false;

    // glff_offscreen_frame.
    GLuint frame_buffer = 0, frame_colour = 0, frame_depth = 0;
    // Kept for glff_present, which blits an area of this size.
    int frame_width = 0, frame_height = 0;
};

state g;

// What glPushAttrib saves: the attributes, not the matrices, texture objects
// or arrays.
struct attributes {
    // These fields carry the same names as in state. glffPushAttrib and glffPopAttrib copy them
    // one by one, so a field added to both structs also needs a line in both copies.
    bool lighting, fog, texture_2d, normalize, depth_test, blend, cull_face;
    GLenum blend_src, blend_dst, depth_func, cull_mode;
    float color[4], normal[3], tex_coord[4];
    light_state lights[kLights];
    material_state front;
    float model_ambient[4];
    bool local_viewer;
    GLenum fog_mode;
    float fog_density, fog_start, fog_end, fog_color[4];
    GLenum env_mode;
    float env_color[4];
    GLenum shade_model;
    GLuint bound_texture;
};
// Holds at most 16 entries, checked by glffPushAttrib.
std::vector<attributes> attribute_stack;

// One compiled variant of the layer's shaders: the switches (lighting, texturing,
// fog mode, ...) are compiled in rather than tested per vertex and fragment.
struct program_info {
    // 0 marks a variant that failed to build. use_program then returns null for it without trying
    // again.
    GLuint program = 0;
    // -1 is what glGetUniformLocation returns for a uniform this variant compiled out, and
    // uniform_changed skips those locations.
    GLint u_modelview = -1, u_projection = -1, u_normal_matrix = -1, u_base = -1, u_mat_ambient = -1,
          u_mat_diffuse = -1, u_mat_specular = -1, u_shininess = -1, u_l_ambient = -1,
          u_l_diffuse = -1, u_l_specular = -1, u_l_position = -1, u_l_spot = -1, u_l_attenuation = -1,
          u_env_color = -1, u_fog = -1, u_fog_color = -1, u_sampler = -1;
    // What each uniform was last given: a value that has not changed is not sent again.
    std::unordered_map<GLint, std::vector<float>> uniform_values;
};

// GL objects of the layer, made at the first draw in the current context.
struct gl_objects {
    // Set by make_objects. vao, vbo and ibo are the streamed objects used for immediate mode and
    // for gathered arrays.
    bool ready = false;
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Mirrors the vertex array binding so bind_vao can skip unchanged binds. age_array_cache keeps
    // it in step when a bound array is deleted.
    GLuint bound_vao = 0;
    std::unordered_map<unsigned, program_info> programs;  // by variant key; program 0: does not build
    // The program last made current with glUseProgram. uniform_changed reads this program's cache,
    // so it must be set before any uniform is sent.
    program_info* current = nullptr;
};
gl_objects obj;

// Vertex arrays drawn with glDrawArrays stay in buffers of their own while the
// show keeps drawing them unchanged (its arrays are built once and drawn every
// frame); the bytes are compared at each draw, so a changed or reused array
// is sent again. An array not drawn for two frames is dropped.
struct cached_array {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // A copy of the vertex bytes last uploaded, compared with the show's memory at each draw.
    std::vector<unsigned char> bytes;
    GLenum mode = 0;
    // Starts at -1 so the first draw always uploads.
    int count = -1;
    bool indexed = false;  // its distinct vertices in vbo, its triangles as indices in ibo
    // The number of indices in ibo. A value of 0 with indexed set means there is nothing to draw,
    // such as a quad given only three vertices.
    GLsizei index_count = 0;
    // The frame_number of the last draw, used by age_array_cache.
    unsigned last_frame = 0;
};
// Keyed by the address the show passes, so drawing the same memory from a different first vertex
// makes a separate entry.
std::unordered_map<const void*, cached_array> array_cache;
// Counts colour clears. It is unsigned, so the age difference taken in age_array_cache stays right
// across wrap-around.
unsigned frame_number = 0;

// Both shaders are compiled with LIGHTING, LOCAL_VIEWER, NORMALIZE,
// LIGHT_COUNT (enabled lights, packed first), SPOT (some light is a spot),
// SPECULAR (some light and the material both have a specular colour: without,
// the term is exactly zero and is not computed), TEXTURING, ENV_MODE (0
// modulate, 1 replace, 2 decal, 3 blend) and FOG_MODE (0 none, 1 linear, 2 exp,
// 3 exp2) defined.
const char* const kVertexShader = R"(
precision highp float;
layout(location = 0) in vec4 a_tex;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec3 a_normal;
layout(location = 3) in vec4 a_position;
uniform mat4 u_modelview;
uniform mat4 u_projection;
out vec4 v_color;
out vec4 v_tex;
out float v_fog;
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
    v_tex = a_tex;
    v_fog = abs(eye.z);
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

// The texture environment follows the legacy modes: modulate multiplies, replace takes the texel,
// decal mixes by texel alpha and keeps the fragment alpha, and blend mixes toward u_env_color by
// the texel colour. The fog factor f weighs the fragment against the fog colour by v_fog, the
// absolute eye z. With linear fog from 0 to 10, a distance of 5 gives f = 0.5, so each contributes
// half.
const char* const kFragmentShader = R"(
precision highp float;
in vec4 v_color;
in vec4 v_tex;
in float v_fog;
uniform vec4 u_env_color;
uniform sampler2D u_sampler;
uniform vec3 u_fog;       // density, start, end
uniform vec4 u_fog_color;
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
    float f = (u_fog.z - v_fog) / (u_fog.z - u_fog.y);
#elif FOG_MODE == 2
    float f = exp(-u_fog.x * v_fog);
#else
    float f = exp(-(u_fog.x * v_fog) * (u_fog.x * v_fog));
#endif
    c.rgb = mix(u_fog_color.rgb, c.rgb, clamp(f, 0.0, 1.0));
#endif
    o_color = c;
}
)";

// Sticky, like OpenGL's error flag: later errors are dropped until glffGetError clears it.
void set_error(GLenum e) {
    if (g.error == GL_NO_ERROR) g.error = e;
}

// Prints the value in hex and flushes at once so the message reaches the output before anything
// else happens.
void unsupported(const char* what, GLenum value) {
    std::printf("glff: %s 0x%04X is not supported\n", what, value);
    std::fflush(stdout);
    set_error(GL_INVALID_ENUM);
}

// The header carrying #version goes first, because GLSL needs the version line before anything
// else. A shader that fails to compile is still returned; the link that follows then fails, and
// use_program reports it.
GLuint compile(GLenum kind, const char* header, const char* source) {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {header, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::printf("glff: shader does not compile: %s\n", log);
        std::fflush(stdout);
    }
    return s;
}

void point_attributes();

// The variant for a key (see variant_key), compiled at its first use.
program_info* use_program(unsigned key) {
    // Key bits: 0 lighting, 1 local viewer, 2 normalize, 3 texturing, 4-5 environment mode, 6-7
    // fog mode, 8-11 light count, 12 spot, 13 specular. For example, lighting with two lights and
    // linear fog is 1 | 1 << 6 | 2 << 8 = 577, which gives LIGHTING 1, FOG_MODE 1, LIGHT_COUNT 2
    // and 0 for the rest.
    auto found = obj.programs.find(key);
    if (found == obj.programs.end()) {
        // 320 bytes holds the fixed text plus nine numbers of at most two digits each.
        char header[320];
        std::snprintf(header, sizeof header,
                      "#version 300 es\n#define LIGHTING %u\n#define LOCAL_VIEWER %u\n#define NORMALIZE %u\n"
                      "#define TEXTURING %u\n#define ENV_MODE %u\n#define FOG_MODE %u\n#define LIGHT_COUNT %u\n"
                      "#define SPOT %u\n#define SPECULAR %u\n",
                      key & 1u, (key >> 1) & 1u, (key >> 2) & 1u, (key >> 3) & 1u, (key >> 4) & 3u, (key >> 6) & 3u,
                      (key >> 8) & 15u, (key >> 12) & 1u, (key >> 13) & 1u);
        // The entry is made before building, so a failed link leaves it with program 0 and later
        // draws of this variant skip the build.
        program_info& info = obj.programs[key];
        const GLuint vs = compile(GL_VERTEX_SHADER, header, kVertexShader);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, header, kFragmentShader);
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        // Deleting shaders that are attached only marks them for deletion; they are freed together
        // with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            std::printf("glff: shaders do not link: %s\n", log);
            std::fflush(stdout);
            glDeleteProgram(p);
            return nullptr;
        }
        info.program = p;
// Looks up each uniform by the field's own name, so the field names and the GLSL names must match.
#define GLFF_UNIFORM(name) info.name = glGetUniformLocation(p, #name)
        GLFF_UNIFORM(u_modelview);
        GLFF_UNIFORM(u_projection);
        GLFF_UNIFORM(u_normal_matrix);
        GLFF_UNIFORM(u_base);
        GLFF_UNIFORM(u_mat_ambient);
        GLFF_UNIFORM(u_mat_diffuse);
        GLFF_UNIFORM(u_mat_specular);
        GLFF_UNIFORM(u_shininess);
        GLFF_UNIFORM(u_l_ambient);
        GLFF_UNIFORM(u_l_diffuse);
        GLFF_UNIFORM(u_l_specular);
        GLFF_UNIFORM(u_l_position);
        GLFF_UNIFORM(u_l_spot);
        GLFF_UNIFORM(u_l_attenuation);
        GLFF_UNIFORM(u_env_color);
        GLFF_UNIFORM(u_sampler);
        GLFF_UNIFORM(u_fog);
        GLFF_UNIFORM(u_fog_color);
#undef GLFF_UNIFORM
        // found still holds end() from the failed lookup, so the new entry is looked up again.
        found = obj.programs.find(key);
    }
    program_info* info = &found->second;
    if (info->program == 0) return nullptr;
    // glUseProgram is called only when the variant changes.
    if (obj.current != info) glUseProgram(info->program);
    obj.current = info;
    return info;
}

// Makes the streamed objects once per context. glff_reset clears ready, so the next draw after a
// reset makes new ones.
bool make_objects() {
    if (obj.ready) return true;
    // ready is set before the objects are made, and the function returns true on every path.
    obj.ready = true;
    glGenVertexArrays(1, &obj.vao);
    glGenBuffers(1, &obj.vbo);
    glGenBuffers(1, &obj.ibo);
    glBindVertexArray(obj.vao);
    obj.bound_vao = obj.vao;
    glBindBuffer(GL_ARRAY_BUFFER, obj.vbo);
    // Bound while obj.vao is bound, so this element buffer becomes part of that vertex array's
    // state.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, obj.ibo);
    // Needs obj.vbo bound as the array buffer, because each attribute records the buffer bound
    // when it is pointed.
    point_attributes();
    // The layer's only texture unit.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

// Both assume the stacks are not empty, which glffPopMatrix guarantees.
mat4& current_matrix() { return g.matrix_mode == E::PROJECTION ? g.projection.back() : g.modelview.back(); }
std::vector<mat4>& current_stack() { return g.matrix_mode == E::PROJECTION ? g.projection : g.modelview; }

// Returns null for name 0 or for a name the layer has no record of.
texture_state* bound_texture() {
    if (g.bound_texture == 0) return nullptr;
    auto it = g.textures.find(g.bound_texture);
    return it == g.textures.end() ? nullptr : &it->second;
}

// Every filter other than GL_NEAREST and GL_LINEAR counts as mipmapping, including a value that is
// not a filter at all.
bool mipmapping(GLint filter) { return filter != GL_NEAREST && filter != GL_LINEAR; }

// Texturing takes effect only with a complete texture: an image at level 0, and
// no mipmapping filter unless the image is a single texel.
bool texturing_active() {
    // Example: a 64x64 texture still on the initial GL_NEAREST_MIPMAP_LINEAR filter turns
    // texturing off. The same filter on a 1x1 texture leaves it on, since level 0 is then the
    // whole chain.
    if (!g.texture_2d) return false;
    const texture_state* t = bound_texture();
    if (!t || t->width <= 0 || t->height <= 0) return false;
    if (mipmapping(t->min_filter) && (t->width > 1 || t->height > 1)) return false;
    return true;
}

// The index used in the variant key and in ENV_MODE. glffTexEnvi stores only the four modes, and
// any other value maps to modulate here.
int env_mode_index(GLenum mode) {
    switch (mode) {
    case E::REPLACE_MODE: return 1;
    case E::DECAL: return 2;
    case E::BLEND_MODE: return 3;
    default: return 0;
    }
}

// 0 when fog is off. Otherwise anything but linear or exp counts as exp2, the only other mode
// glffFogi stores.
int fog_mode_index() {
    if (!g.fog) return 0;
    return g.fog_mode == GL_LINEAR ? 1 : g.fog_mode == E::EXP ? 2 : 3;
}

// Compares bit patterns with memcmp, so -0.0 after 0.0 is sent again while equal bits never are. A
// location of -1, meaning compiled out, is never sent. obj.current must already be the program
// being loaded.
bool uniform_changed(GLint location, const float* v, size_t n) {
    if (location < 0) return false;
    std::vector<float>& last = obj.current->uniform_values[location];
    if (last.size() == n && std::memcmp(last.data(), v, n * sizeof(float)) == 0) return false;
    last.assign(v, v + n);
    return true;
}
// The int is kept as a float only for the change test. Texture unit 0 is the only value ever sent
// here.
void uniform1i(GLint location, int v) {
    const float f = static_cast<float>(v);
    if (uniform_changed(location, &f, 1)) glUniform1i(location, v);
}
void uniform1f(GLint location, float v) {
    if (uniform_changed(location, &v, 1)) glUniform1f(location, v);
}
void uniform3f(GLint location, float x, float y, float z) {
    const float v[3] = {x, y, z};
    if (uniform_changed(location, v, 3)) glUniform3f(location, x, y, z);
}
// Reads count vec4s, which is 4 * count floats, from v.
void uniform4fv(GLint location, int count, const float* v) {
    if (uniform_changed(location, v, 4 * static_cast<size_t>(count))) glUniform4fv(location, count, v);
}
void uniform_matrix3(GLint location, const float* v) {
    if (uniform_changed(location, v, 9)) glUniformMatrix3fv(location, 1, GL_FALSE, v);
}
void uniform_matrix4(GLint location, const float* v) {
    if (uniform_changed(location, v, 16)) glUniformMatrix4fv(location, 1, GL_FALSE, v);
}

// Alpha is ignored, so a colour with only alpha set counts as black.
bool has_colour(const float* rgb) { return rgb[0] != 0.0f || rgb[1] != 0.0f || rgb[2] != 0.0f; }

// The variant the current state needs: lighting, local viewer, normalize,
// texturing, the environment mode, the fog mode, the number of lights, spots,
// specular light.
unsigned variant_key(bool texturing) {
    // When lighting is off, lights, spot and specular all stay clear, so unlit state always maps
    // to a key without those bits. The texturing argument is texturing_active's result.
    const unsigned lit = g.lighting ? 1u : 0u;
    unsigned lights = 0;
    bool spot = false, specular = false;
    if (lit)
        for (const light_state& l : g.lights) {
            if (!l.enabled) continue;
            ++lights;
            // Set by any enabled light whose cutoff is not 180.
            spot = spot || l.spot_cutoff != 180.0f;
            specular = specular || has_colour(l.specular);
        }
    // Specular needs both an enabled light with a specular colour and a material with a specular
    // colour. Without the material's, the term is zero anyway.
    specular = specular && has_colour(g.front.specular);
    // Example: lighting with a local viewer, texturing in replace mode, no fog and one light gives
    // 1 | 2 | 8 | 1 << 4 | 1 << 8 = 283.
    return lit | (lit && g.local_viewer ? 2u : 0u) | (lit && g.normalize ? 4u : 0u) | (texturing ? 8u : 0u) |
           (texturing ? static_cast<unsigned>(env_mode_index(g.env_mode)) << 4 : 0u) |
           static_cast<unsigned>(fog_mode_index()) << 6 | lights << 8 | (spot ? 1u << 12 : 0u) |
           (specular ? 1u << 13 : 0u);
}

// Selects the variant and sends what changed; false when it cannot be built.
bool load_uniforms() {
    // texturing_active decides both the key and whether texture uniforms are sent, so the two
    // always agree.
    const bool tex = texturing_active();
    program_info* P = use_program(variant_key(tex));
    if (!P) return false;
    // The matrices come from the stack tops at the moment of drawing, not from when they were set.
    const mat4& mv = g.modelview.back();
    uniform_matrix4(P->u_modelview, mv.m);
    uniform_matrix4(P->u_projection, g.projection.back().m);
    if (g.lighting) {
        float nm[9];
        // Normals use the inverse transpose of the modelview. A uniform scale of 2 gives a normal
        // matrix that scales by 1/2, and NORMALIZE restores unit length.
        normal_matrix(mv, nm);
        uniform_matrix3(P->u_normal_matrix, nm);
        const material_state& m = g.front;
        float base[4];
        // With the initial values, emission 0 plus model ambient 0.2 times material ambient 0.2
        // gives 0.04 in each colour channel, and the alpha is 0 + 1 * 1 = 1.
        for (int i = 0; i < 4; ++i) base[i] = m.emission[i] + g.model_ambient[i] * m.ambient[i];
        uniform4fv(P->u_base, 1, base);
        uniform4fv(P->u_mat_ambient, 1, m.ambient);
        uniform4fv(P->u_mat_diffuse, 1, m.diffuse);
        uniform4fv(P->u_mat_specular, 1, m.specular);
        uniform1f(P->u_shininess, m.shininess);
        float amb[kLights * 4], dif[kLights * 4], spe[kLights * 4], pos[kLights * 4], spot[kLights * 4],
            att[kLights * 4];
        int n = 0;
        // Enabled lights are packed into the first slots in index order, so light 3 alone goes to
        // slot 0. n then equals the LIGHT_COUNT in the variant key, and the shader loops over just
        // those slots.
        for (const light_state& l : g.lights) {
            if (!l.enabled) continue;
            std::memcpy(amb + 4 * n, l.ambient, sizeof l.ambient);
            std::memcpy(dif + 4 * n, l.diffuse, sizeof l.diffuse);
            std::memcpy(spe + 4 * n, l.specular, sizeof l.specular);
            std::memcpy(pos + 4 * n, l.position, sizeof l.position);
            std::memcpy(spot + 4 * n, l.spot_direction, sizeof l.spot_direction);
            // A light with no spot gets -2, which is below any cosine, so the shader's spot.w >=
            // -1 test skips it. A cutoff of 45 gives about 0.7071, and points further than 45
            // degrees off the axis get no light from it.
            spot[4 * n + 3] = l.spot_cutoff == 180.0f ? -2.0f
                                                      : static_cast<float>(std::cos(l.spot_cutoff * 3.14159265358979 / 180.0));
            std::memcpy(att + 4 * n, l.attenuation, sizeof l.attenuation);
            // The spot exponent travels in the fourth component of the attenuation vector.
            att[4 * n + 3] = l.spot_exponent;
            ++n;
        }
        // With no enabled light nothing is sent, since LIGHT_COUNT 0 means the shader reads none
        // of these arrays.
        if (n > 0) {
            uniform4fv(P->u_l_ambient, n, amb);
            uniform4fv(P->u_l_diffuse, n, dif);
            uniform4fv(P->u_l_specular, n, spe);
            uniform4fv(P->u_l_position, n, pos);
            uniform4fv(P->u_l_spot, n, spot);
            uniform4fv(P->u_l_attenuation, n, att);
        }
    }
    // Texture and fog uniforms are sent only when the variant uses them; otherwise their locations
    // would be -1 anyway.
    if (tex) {
        uniform4fv(P->u_env_color, 1, g.env_color);
        // The layer uses a single texture unit, 0 (see make_objects).
        uniform1i(P->u_sampler, 0);
    }
    if (fog_mode_index() != 0) {
        uniform3f(P->u_fog, g.fog_density, g.fog_start, g.fog_end);
        uniform4fv(P->u_fog_color, 1, g.fog_color);
    }
    return true;
}

// Indices that turn the legacy primitives without an ES equivalent into triangles,
// keeping each polygon's winding (so culling sees the same faces).
bool legacy_indices(GLenum mode, int count, std::vector<GLuint>& out) {
    // Returns false with out left empty when the mode is native or unknown.
    out.clear();
    // Quad a b c d becomes triangles (a b c) and (a c d). Vertices left over after the last full
    // four are dropped, so 8 vertices give 12 indices and 7 give 6.
    if (mode == E::QUADS) {
        for (int q = 0; q + 3 < count; q += 4) {
            const GLuint i[6] = {GLuint(q), GLuint(q + 1), GLuint(q + 2), GLuint(q), GLuint(q + 2), GLuint(q + 3)};
            out.insert(out.end(), i, i + 6);
        }
        return true;
    }
    if (mode == E::QUAD_STRIP) {
        // Each step of two vertices closes one quad. Vertices 0 1 2 3 bound a quad whose edge
        // order is 0 1 3 2, hence triangles (0 1 3) and (0 3 2). Six vertices give two quads and
        // 12 indices.
        for (int q = 0; q + 3 < count; q += 2) {
            const GLuint i[6] = {GLuint(q), GLuint(q + 1), GLuint(q + 3), GLuint(q), GLuint(q + 3), GLuint(q + 2)};
            out.insert(out.end(), i, i + 6);
        }
        return true;
    }
    if (mode == E::POLYGON) {
        // A fan around the first vertex: 5 vertices give (0 1 2), (0 2 3) and (0 3 4), and fewer
        // than 3 give none.
        for (int k = 1; k + 1 < count; ++k) {
            const GLuint i[3] = {0, GLuint(k), GLuint(k + 1)};
            out.insert(out.end(), i, i + 3);
        }
        return true;
    }
    return false;
}

// The primitives ES draws by itself.
bool native_mode(GLenum mode) {
    switch (mode) {
    case GL_POINTS: case GL_LINES: case GL_LINE_LOOP: case GL_LINE_STRIP:
    case GL_TRIANGLES: case GL_TRIANGLE_STRIP: case GL_TRIANGLE_FAN:
        return true;
    default:
        return false;
    }
}

bool drawable_mode(GLenum mode) {
    return native_mode(mode) || mode == E::QUADS || mode == E::QUAD_STRIP || mode == E::POLYGON;
}

// Goes through the obj.bound_vao mirror, so any direct glBindVertexArray elsewhere must update the
// mirror too.
void bind_vao(GLuint vao) {
    if (obj.bound_vao != vao) glBindVertexArray(vao);
    obj.bound_vao = vao;
}

// Points the bound vertex array at the buffer bound to GL_ARRAY_BUFFER. Locations 0 to 3 take
// texture coordinate, colour, normal and position at byte offsets 0, 16, 32 and 44 of a 60-byte
// vertex. This matches the shader's layout qualifiers and emit_vertex's order.
void point_attributes() {
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const int sizes[4] = {4, 4, 3, 4};
    size_t offset = 0;
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += sizes[i] * sizeof(float);
    }
}

// Once, the first time something is drawn with flat shading.
void report_flat_shading() {
    // Flat shading is only stored, never drawn, and this is the only reader of shade_model.
    if (g.shade_model == E::FLAT && !g.flat_reported) {
        g.flat_reported = true;
        std::printf("glff: flat shading is drawn smooth\n");
        std::fflush(stdout);
    }
}

// Once the vertices are in the bound vertex array: the legacy primitives as
// triangles through its index buffer (indices are uploaded when refresh is set).
void draw_bound(GLenum mode, int count, bool refresh, GLsizei& index_count) {
    // The legacy primitives need the bound array's element buffer, which the caller binds along
    // with the vertex array.
    report_flat_shading();
    // When the variant cannot be built, nothing is drawn and no error is set.
    if (!load_uniforms()) return;
    if (native_mode(mode)) {
        glDrawArrays(mode, 0, count);
        return;
    }
    if (refresh) {
        // Static and reused across calls, so building the indices does not allocate at every draw.
        static std::vector<GLuint> indices;
        legacy_indices(mode, count, indices);
        index_count = static_cast<GLsizei>(indices.size());
        // Zero indices, as for a quad with three vertices, means nothing is uploaded or drawn.
        // index_count reports this back to the caller.
        if (index_count > 0)
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                         indices.data(), GL_STREAM_DRAW);
    }
    if (index_count > 0) glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_INT, nullptr);
}

// Draws count vertices of the interleaved layout (immediate mode: sent each time).
void draw(GLenum mode, const float* vertices, int count) {
    // An empty primitive draws nothing without an error, while a bad mode with vertices is
    // GL_INVALID_ENUM.
    if (count <= 0) return;
    if (!drawable_mode(mode)) {
        set_error(GL_INVALID_ENUM);
        return;
    }
    if (!make_objects()) return;
    bind_vao(obj.vao);
    // Bound again each time, because GL_ARRAY_BUFFER is not part of vertex array state and
    // upload_array leaves a cached array's buffer bound there.
    glBindBuffer(GL_ARRAY_BUFFER, obj.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * kFloatsPerVertex * sizeof(float), vertices,
                 GL_STREAM_DRAW);
    GLsizei index_count = 0;
    // refresh is set, so indices are rebuilt for every immediate draw and go into obj.ibo, since
    // obj.vao is bound.
    draw_bound(mode, count, true, index_count);
}

// Puts a cached array in its buffers (its vertex array bound). Triangles and
// the legacy primitives go in as each distinct vertex once plus triangles of
// indices: the show's meshes repeat a vertex in every face that has it, and a
// GPU shades an index it has just seen only once, which in a software
// renderer is most of a mesh's cost. Every triangle keeps its corners and its
// order, so the pictures are the same. Other primitives go in as they are.
void upload_array(cached_array& a, GLenum mode, int count) {
    // Static scratch storage, cleared or resized on each call. The views stored in seen point into
    // a.bytes and are used only within this call.
    static std::vector<GLuint> corners, indices, remap;
    static std::vector<unsigned char> distinct;
    static std::unordered_map<std::string_view, GLuint> seen;
    // Plain triangles use every vertex in order, and the legacy primitives use legacy_indices.
    // Anything else is uploaded unchanged and drawn without indices.
    if (mode == GL_TRIANGLES) {
        corners.resize(static_cast<size_t>(count));
        std::iota(corners.begin(), corners.end(), 0u);
    } else if (!legacy_indices(mode, count, corners)) {
        glBindBuffer(GL_ARRAY_BUFFER, a.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(a.bytes.size()), a.bytes.data(), GL_STATIC_DRAW);
        a.indexed = false;
        a.index_count = 0;
        return;
    }
    const size_t stride = kFloatsPerVertex * sizeof(float);
    seen.clear();
    distinct.clear();
    remap.resize(static_cast<size_t>(count));
    // Each vertex is keyed by its 60 raw bytes, and its first occurrence takes the next index. For
    // example, triangles a b c and a c d give the distinct vertices a b c d and the remap 0 1 2 0
    // 2 3.
    for (size_t i = 0; i < remap.size(); ++i) {
        const std::string_view vertex(reinterpret_cast<const char*>(&a.bytes[i * stride]), stride);
        const auto [it, added] = seen.emplace(vertex, static_cast<GLuint>(distinct.size() / stride));
        if (added) distinct.insert(distinct.end(), vertex.begin(), vertex.end());
        remap[i] = it->second;
    }
    indices.resize(corners.size());
    // corners refer to the original vertices. remap turns them into indices of the distinct copies
    // and keeps each triangle's corner order.
    for (size_t i = 0; i < corners.size(); ++i) indices[i] = remap[corners[i]];
    glBindBuffer(GL_ARRAY_BUFFER, a.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(distinct.size()), distinct.data(), GL_STATIC_DRAW);
    // Goes into a.ibo because the caller has a.vao bound, and the element buffer binding belongs
    // to the vertex array.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    a.indexed = true;
    a.index_count = static_cast<GLsizei>(indices.size());
}

// Draws an array of the show's through its own buffers (see cached_array).
void draw_array(GLenum mode, const unsigned char* vertices, int count) {
    if (count <= 0) return;
    if (!drawable_mode(mode)) {
        set_error(GL_INVALID_ENUM);
        return;
    }
    if (!make_objects()) return;
    // A new address gets an empty entry, recognised by its vao of 0.
    cached_array& a = array_cache[vertices];
    if (a.vao == 0) {
        glGenVertexArrays(1, &a.vao);
        glGenBuffers(1, &a.vbo);
        glGenBuffers(1, &a.ibo);
        bind_vao(a.vao);
        glBindBuffer(GL_ARRAY_BUFFER, a.vbo);
        // The element buffer is recorded in this vertex array. The array buffer bound while the
        // attributes are pointed ties them to a.vbo.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, a.ibo);
        point_attributes();
    }
    bind_vao(a.vao);
    // Marks the array as drawn this frame, before any early return below, so every array drawn is
    // kept.
    a.last_frame = frame_number;
    const size_t size = static_cast<size_t>(count) * kFloatsPerVertex * sizeof(float);
    // The size test comes first, so memcmp runs only on buffers of equal length.
    const bool changed = a.bytes.size() != size || std::memcmp(a.bytes.data(), vertices, size) != 0;
    if (changed) a.bytes.assign(vertices, vertices + size);
    // A change of mode or count alone also needs new indices, even when the bytes are the same.
    if (changed || a.mode != mode || a.count != count) upload_array(a, mode, count);
    a.mode = mode;
    a.count = count;
    // Non-indexed arrays are the native primitives other than triangles, which draw_bound draws
    // with glDrawArrays.
    if (!a.indexed) {
        GLsizei unused = 0;
        draw_bound(mode, count, false, unused);
        return;
    }
    // A legacy primitive too short to make any triangle.
    if (a.index_count == 0) return;
    report_flat_shading();
    if (!load_uniforms()) return;
    glDrawElements(GL_TRIANGLES, a.index_count, GL_UNSIGNED_INT, nullptr);
}

// At each frame's clear: arrays not drawn in the last two frames are dropped.
void age_array_cache() {
    // Example: an array last drawn in frame 5 survives the clears that bring the count to 6 and 7.
    // It is deleted at 8, since 8 - 5 = 3 > 2.
    ++frame_number;
    for (auto it = array_cache.begin(); it != array_cache.end();) {
        if (frame_number - it->second.last_frame > 2) {
            glDeleteVertexArrays(1, &it->second.vao);
            // Deleting the bound vertex array makes GL bind 0. The mirror follows so the next
            // bind_vao is not skipped.
            if (obj.bound_vao == it->second.vao) obj.bound_vao = 0;
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = array_cache.erase(it);
        } else {
            ++it;
        }
    }
}

// Relies on LIGHT0 through LIGHT0 + 7 being consecutive values.
bool is_light(GLenum id) { return id >= E::LIGHT0 && id < E::LIGHT0 + kLights; }

// Capabilities the layer implements in its shaders; none of these is passed to the context.
bool* capability(GLenum cap) {
    switch (cap) {
    case E::LIGHTING: return &g.lighting;
    case E::FOG: return &g.fog;
    case GL_TEXTURE_2D: return &g.texture_2d;
    case E::NORMALIZE: return &g.normalize;
    default: return is_light(cap) ? &g.lights[cap - E::LIGHT0].enabled : nullptr;
    }
}

// Capabilities ES has itself, mirrored in g.
bool* context_capability(GLenum cap) {
    switch (cap) {
    case GL_DEPTH_TEST: return &g.depth_test;
    case GL_BLEND: return &g.blend;
    case GL_CULL_FACE: return &g.cull_face;
    default: return nullptr;
    }
}

// Layer capabilities are set even when unchanged, while context ones go to GL only on a change.
// Anything else is reported and sets GL_INVALID_ENUM.
void set_capability(GLenum cap, bool on) {
    if (bool* c = capability(cap)) {
        *c = on;
    } else if (bool* cc = context_capability(cap)) {
        if (*cc == on) return;
        *cc = on;
        if (on) glEnable(cap); else glDisable(cap);
    } else {
        unsupported(on ? "glEnable of" : "glDisable of", cap);
    }
}

// Appends one vertex with the current texture coordinate, colour and normal, in the order
// point_attributes reads. These are taken now, so setting them after glVertex affects only later
// vertices.
void emit_vertex(float x, float y, float z, float w) {
    if (!g.in_begin) return;  // outside glBegin/glEnd a vertex does nothing
    const float v[kFloatsPerVertex] = {g.tex_coord[0], g.tex_coord[1], g.tex_coord[2], g.tex_coord[3],
                                       g.color[0],     g.color[1],     g.color[2],     g.color[3],
                                       g.normal[0],    g.normal[1],    g.normal[2],    x, y, z, w};
    g.immediate.insert(g.immediate.end(), v, v + kFloatsPerVertex);
}

// 8-bit to 5-bit unsigned normalized and back, rounding as OpenGL stores
// GL_RGB5_A1 and expanding by bit replication as it reads it back.
unsigned char through_5_bits(unsigned char v) {
    // Rounds to the nearest 5-bit step. 200 gives q = (6200 + 127) / 255 = 24, then 24 << 3 | 24
    // >> 2 = 198. 255 gives 31 and expands back to 255.
    const unsigned q = (v * 31u + 127u) / 255u;
    return static_cast<unsigned char>((q << 3) | (q >> 2));
}

}  // namespace

extern "C" {

void glffEnable(GLenum cap) { set_capability(cap, true); }
void glffDisable(GLenum cap) { set_capability(cap, false); }
// The layer's own and the mirrored capabilities are answered from g, and anything else is asked of
// the context.
GLboolean glffIsEnabled(GLenum cap) {
    if (bool* c = capability(cap)) return *c ? GL_TRUE : GL_FALSE;
    if (bool* cc = context_capability(cap)) return *cc ? GL_TRUE : GL_FALSE;
    return glIsEnabled(cap);
}
// The layer's own error is reported first. Any context error is then left for the next call.
GLenum glffGetError(void) {
    const GLenum e = g.error;
    g.error = GL_NO_ERROR;
    return e != GL_NO_ERROR ? e : glGetError();
}

// Only one glBegin may be open at a time. The mode is checked only at glEnd, by draw.
void glffBegin(GLenum mode) {
    if (g.in_begin) {
        set_error(GL_INVALID_OPERATION);
        return;
    }
    g.in_begin = true;
    g.begin_mode = mode;
    g.immediate.clear();
}

// glEnd without an open glBegin is GL_INVALID_OPERATION, as is a nested glBegin.
void glffEnd(void) {
    if (!g.in_begin) {
        set_error(GL_INVALID_OPERATION);
        return;
    }
    g.in_begin = false;
    // The vertex count is the float count divided by 15. A bad mode is reported here, by draw.
    draw(g.begin_mode, g.immediate.data(), static_cast<int>(g.immediate.size() / kFloatsPerVertex));
}

void glffVertex2f(GLfloat x, GLfloat y) { emit_vertex(x, y, 0.0f, 1.0f); }
void glffVertex2i(GLint x, GLint y) { emit_vertex(static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f); }
void glffVertex3f(GLfloat x, GLfloat y, GLfloat z) { emit_vertex(x, y, z, 1.0f); }
// Alpha is set to 1, as glColor3f does in OpenGL.
void glffColor3f(GLfloat r, GLfloat gr, GLfloat b) { glffColor4f(r, gr, b, 1.0f); }
void glffColor4f(GLfloat r, GLfloat gr, GLfloat b, GLfloat a) {
    g.color[0] = r;
    g.color[1] = gr;
    g.color[2] = b;
    g.color[3] = a;
}
void glffNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    g.normal[0] = x;
    g.normal[1] = y;
    g.normal[2] = z;
}
// r = 0 and q = 1, so the fragment shader's divide by q leaves s and t unchanged.
void glffTexCoord2f(GLfloat s, GLfloat t) {
    g.tex_coord[0] = s;
    g.tex_coord[1] = t;
    g.tex_coord[2] = 0.0f;
    g.tex_coord[3] = 1.0f;
}

// Texture and colour matrix modes are refused, and the mode stays unchanged.
void glffMatrixMode(GLenum mode) {
    if (mode == E::MODELVIEW || mode == E::PROJECTION) g.matrix_mode = mode;
    else unsupported("matrix mode", mode);
}
void glffLoadIdentity(void) { current_matrix() = identity(); }
// Replaces the current matrix with 16 floats in column-major order.
void glffLoadMatrixf(const GLfloat* m) { std::memcpy(current_matrix().m, m, sizeof(mat4::m)); }
// Near and far must be positive and distinct, and width and height nonzero.
void glffFrustum(double l, double r, double b, double t, double n, double f) {
    if (n <= 0.0 || f <= 0.0 || l == r || b == t || n == f) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    mat4 m{};
    // Example: n = 1 and f = 3 give m[10] = -4 / 2 = -2 and m[14] = -6 / 2 = -3. Eye z of -1 then
    // maps to depth -1 and eye z of -3 to 1, after the divide by w = -z.
    m.m[0] = static_cast<float>(2.0 * n / (r - l));
    m.m[5] = static_cast<float>(2.0 * n / (t - b));
    m.m[8] = static_cast<float>((r + l) / (r - l));
    m.m[9] = static_cast<float>((t + b) / (t - b));
    m.m[10] = static_cast<float>(-(f + n) / (f - n));
    m.m[11] = -1.0f;
    m.m[14] = static_cast<float>(-2.0 * f * n / (f - n));
    // Post-multiplied, so the new matrix applies to vertices before the current one does.
    current_matrix() = multiply(current_matrix(), m);
}
void glffPushMatrix(void) {
    std::vector<mat4>& s = current_stack();
    const size_t depth = g.matrix_mode == E::PROJECTION ? 2 : 32;  // OpenGL's minimum stack depths
    // A full stack is left as it is and reports overflow, so the projection stack holds at most
    // two matrices.
    if (s.size() >= depth) {
        set_error(E::STACK_OVERFLOW);
        return;
    }
    // The pushed matrix starts as a copy of the top.
    s.push_back(s.back());
}
void glffPopMatrix(void) {
    std::vector<mat4>& s = current_stack();
    // Never pops below one entry, so back() always has a matrix.
    if (s.size() <= 1) {
        set_error(E::STACK_UNDERFLOW);
        return;
    }
    s.pop_back();
}
void glffOrtho(double l, double r, double b, double t, double n, double f) {
    if (l == r || b == t || n == f) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    mat4 m = identity();
    // Example: glOrtho(0, 640, 0, 480, -1, 1) gives m[0] = 2 / 640, m[12] = -1, m[5] = 2 / 480,
    // m[13] = -1, m[10] = -1 and m[14] = 0. So x = 0 maps to -1 and x = 640 to 1.
    m.m[0] = static_cast<float>(2.0 / (r - l));
    m.m[5] = static_cast<float>(2.0 / (t - b));
    m.m[10] = static_cast<float>(-2.0 / (f - n));
    m.m[12] = static_cast<float>(-(r + l) / (r - l));
    m.m[13] = static_cast<float>(-(t + b) / (t - b));
    m.m[14] = static_cast<float>(-(f + n) / (f - n));
    current_matrix() = multiply(current_matrix(), m);
}
// The mask is ignored: every field of attributes is saved, whatever bits are set.
void glffPushAttrib(GLbitfield) {
    if (attribute_stack.size() >= 16) {  // OpenGL's minimum attribute stack depth
        set_error(E::STACK_OVERFLOW);
        return;
    }
    attributes a;
    a.lighting = g.lighting, a.fog = g.fog, a.texture_2d = g.texture_2d, a.normalize = g.normalize;
    a.depth_test = g.depth_test, a.blend = g.blend, a.cull_face = g.cull_face;
    a.blend_src = g.blend_src, a.blend_dst = g.blend_dst, a.depth_func = g.depth_func, a.cull_mode = g.cull_mode;
    std::memcpy(a.color, g.color, sizeof a.color);
    std::memcpy(a.normal, g.normal, sizeof a.normal);
    std::memcpy(a.tex_coord, g.tex_coord, sizeof a.tex_coord);
    std::copy(g.lights, g.lights + kLights, a.lights);
    a.front = g.front;
    std::memcpy(a.model_ambient, g.model_ambient, sizeof a.model_ambient);
    a.local_viewer = g.local_viewer;
    a.fog_mode = g.fog_mode, a.fog_density = g.fog_density, a.fog_start = g.fog_start, a.fog_end = g.fog_end;
    std::memcpy(a.fog_color, g.fog_color, sizeof a.fog_color);
    a.env_mode = g.env_mode;
    std::memcpy(a.env_color, g.env_color, sizeof a.env_color);
    a.shade_model = g.shade_model;
    a.bound_texture = g.bound_texture;
    attribute_stack.push_back(a);
}
void glffPopAttrib(void) {
    if (attribute_stack.empty()) {
        set_error(E::STACK_UNDERFLOW);
        return;
    }
    // Copied out before pop_back removes it.
    const attributes a = attribute_stack.back();
    attribute_stack.pop_back();
    g.lighting = a.lighting, g.fog = a.fog, g.texture_2d = a.texture_2d, g.normalize = a.normalize;
    // The context's own state goes through the entries, which pass on changes.
    set_capability(GL_DEPTH_TEST, a.depth_test);
    set_capability(GL_BLEND, a.blend);
    set_capability(GL_CULL_FACE, a.cull_face);
    glffBlendFunc(a.blend_src, a.blend_dst);
    glffDepthFunc(a.depth_func);
    glffCullFace(a.cull_mode);
    std::memcpy(g.color, a.color, sizeof a.color);
    std::memcpy(g.normal, a.normal, sizeof a.normal);
    std::memcpy(g.tex_coord, a.tex_coord, sizeof a.tex_coord);
    std::copy(a.lights, a.lights + kLights, g.lights);
    g.front = a.front;
    std::memcpy(g.model_ambient, a.model_ambient, sizeof a.model_ambient);
    g.local_viewer = a.local_viewer;
    g.fog_mode = a.fog_mode, g.fog_density = a.fog_density, g.fog_start = a.fog_start, g.fog_end = a.fog_end;
    std::memcpy(g.fog_color, a.fog_color, sizeof a.fog_color);
    g.env_mode = a.env_mode;
    std::memcpy(g.env_color, a.env_color, sizeof a.env_color);
    g.shade_model = a.shade_model;
    // Rebound through glffBindTexture, so the context's binding follows, and only when the name
    // differs.
    if (g.bound_texture != a.bound_texture) glffBindTexture(GL_TEXTURE_2D, a.bound_texture);
}

// pname decides how p is read: colours and position take 4 floats, the spot direction 3. Any other
// pname reads only p[0], through glffLightf.
void glffLightfv(GLenum id, GLenum pname, const GLfloat* p) {
    if (!is_light(id)) {
        unsupported("light", id);
        return;
    }
    light_state& l = g.lights[id - E::LIGHT0];
    const mat4& mv = g.modelview.back();
    switch (pname) {
    case E::AMBIENT: std::memcpy(l.ambient, p, sizeof l.ambient); break;
    case E::DIFFUSE: std::memcpy(l.diffuse, p, sizeof l.diffuse); break;
    case E::SPECULAR: std::memcpy(l.specular, p, sizeof l.specular); break;
    // Moved to eye space by the modelview current at this call, so later modelview changes do not
    // move the light. With a last matrix row of 0 0 0 1, w stays as given, so a directional light
    // (w 0) stays directional.
    case E::POSITION: transform(mv, p, l.position); break;
    case E::SPOT_DIRECTION: {
        // w is 0 so the modelview's translation does not affect the direction.
        const float d[4] = {p[0], p[1], p[2], 0.0f};
        float e[4];
        transform(mv, d, e);
        std::memcpy(l.spot_direction, e, sizeof l.spot_direction);
        break;
    }
    default: glffLightf(id, pname, p[0]);
    }
}

void glffLightf(GLenum id, GLenum pname, GLfloat v) {
    if (!is_light(id)) {
        unsupported("light", id);
        return;
    }
    light_state& l = g.lights[id - E::LIGHT0];
    switch (pname) {
    case E::SPOT_EXPONENT:
        // OpenGL's range for the spot exponent is 0 to 128.
        if (v < 0.0f || v > 128.0f) set_error(GL_INVALID_VALUE); else l.spot_exponent = v;
        break;
    case E::SPOT_CUTOFF:
        // The cutoff must lie between 0 and 90, or be exactly 180 for no spot.
        if ((v < 0.0f || v > 90.0f) && v != 180.0f) set_error(GL_INVALID_VALUE); else l.spot_cutoff = v;
        break;
    case E::CONSTANT_ATTENUATION:
    case E::LINEAR_ATTENUATION:
    case E::QUADRATIC_ATTENUATION:
        // The index relies on the three attenuation names being consecutive values: constant 0,
        // linear 1, quadratic 2.
        if (v < 0.0f) set_error(GL_INVALID_VALUE); else l.attenuation[pname - E::CONSTANT_ATTENUATION] = v;
        break;
    default: unsupported("light parameter", pname);
    }
}

void glffLightModeli(GLenum pname, GLint v) {
    // Any nonzero value turns the local viewer on.
    if (pname == E::LIGHT_MODEL_LOCAL_VIEWER) g.local_viewer = v != 0;
    else if (pname == E::LIGHT_MODEL_TWO_SIDE && v == 0) return;  // one-sided is the only kind drawn
    else unsupported("light model parameter", pname);
}

void glffMaterialfv(GLenum face, GLenum pname, const GLfloat* p) {
    if (face == GL_BACK) return;  // back faces are lit one-sided: their material is never seen
    if (face != GL_FRONT && face != GL_FRONT_AND_BACK) {
        unsupported("material face", face);
        return;
    }
    material_state& m = g.front;
    switch (pname) {
    case E::AMBIENT: std::memcpy(m.ambient, p, sizeof m.ambient); break;
    case E::DIFFUSE: std::memcpy(m.diffuse, p, sizeof m.diffuse); break;
    case E::SPECULAR: std::memcpy(m.specular, p, sizeof m.specular); break;
    case E::EMISSION: std::memcpy(m.emission, p, sizeof m.emission); break;
    // Both colours are taken from the same four floats.
    case E::AMBIENT_AND_DIFFUSE:
        std::memcpy(m.ambient, p, sizeof m.ambient);
        std::memcpy(m.diffuse, p, sizeof m.diffuse);
        break;
    // Goes through glffMaterialf for its range check.
    case E::SHININESS: glffMaterialf(face, pname, p[0]); break;
    default: unsupported("material parameter", pname);
    }
}

void glffMaterialf(GLenum face, GLenum pname, GLfloat v) {
    if (pname != E::SHININESS) {
        unsupported("material parameter", pname);
        return;
    }
    // Out of range is GL_INVALID_VALUE even for a back-face call, which otherwise changes nothing.
    if (v < 0.0f || v > 128.0f) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) g.front.shininess = v;
}

void glffFogf(GLenum pname, GLfloat v) {
    switch (pname) {
    // A mode given as a float is truncated to the enum value and then validated by glffFogi.
    case E::FOG_MODE: glffFogi(pname, static_cast<GLint>(v)); break;
    case E::FOG_DENSITY:
        if (v < 0.0f) set_error(GL_INVALID_VALUE); else g.fog_density = v;
        break;
    case E::FOG_START: g.fog_start = v; break;
    case E::FOG_END: g.fog_end = v; break;
    default: unsupported("fog parameter", pname);
    }
}

void glffFogi(GLenum pname, GLint v) {
    if (pname != E::FOG_MODE) {
        // Other parameters go through the float path, such as a density given as an integer.
        glffFogf(pname, static_cast<GLfloat>(v));
        return;
    }
    const GLenum mode = static_cast<GLenum>(v);
    if (mode == GL_LINEAR || mode == E::EXP || mode == E::EXP2) g.fog_mode = mode;
    else unsupported("fog mode", mode);
}

void glffFogfv(GLenum pname, const GLfloat* p) {
    if (pname == E::FOG_COLOR) {
        // Components are clamped to [0, 1], so 1.5 is kept as 1 and -0.2 as 0.
        for (int i = 0; i < 4; ++i) g.fog_color[i] = p[i] < 0.0f ? 0.0f : p[i] > 1.0f ? 1.0f : p[i];
    } else {
        glffFogf(pname, p[0]);
    }
}

void glffShadeModel(GLenum mode) {
    if (mode == E::FLAT || mode == E::SMOOTH) g.shade_model = mode;
    else set_error(GL_INVALID_ENUM);
}

void glffGenTextures(GLsizei n, GLuint* names) {
    // Names come from the context, and each gets a layer record so glffBindTexture and
    // glffTexImage2D find it.
    glGenTextures(n, names);
    for (GLsizei i = 0; i < n; ++i) g.textures[names[i]];
}

void glffDeleteTextures(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) {
        // Deleting the bound name unbinds it in the layer, as the context does, so texturing
        // stops.
        g.textures.erase(names[i]);
        if (g.bound_texture == names[i]) g.bound_texture = 0;
    }
    glDeleteTextures(n, names);
}

void glffBindTexture(GLenum target, GLuint name) {
    if (target != GL_TEXTURE_2D) {
        unsupported("texture target", target);
        return;
    }
    g.bound_texture = name;
    if (name != 0) g.textures[name];  // a name bound first is created by the bind
    // Name 0 binds the context's default texture. The layer then has no bound record, so texturing
    // is off.
    glBindTexture(GL_TEXTURE_2D, name);
}

void glffTexParameteri(GLenum target, GLenum pname, GLint v) {
    if (target != GL_TEXTURE_2D) {
        unsupported("texture target", target);
        return;
    }
    switch (pname) {
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
        // No border texels are ever defined, so clamping to the edge looks the same.
        if (v == static_cast<GLint>(E::CLAMP) || v == static_cast<GLint>(E::CLAMP_TO_BORDER)) v = GL_CLAMP_TO_EDGE;
        glTexParameteri(target, pname, v);
        break;
    case GL_TEXTURE_MIN_FILTER:
        // Recorded only when a known texture is bound; the context gets the call either way.
        if (texture_state* t = bound_texture()) t->min_filter = v;
        glTexParameteri(target, pname, v);
        break;
    case GL_TEXTURE_MAG_FILTER: glTexParameteri(target, pname, v); break;
    case E::TEXTURE_PRIORITY: break;  // residency hints mean nothing here
    default: unsupported("texture parameter", pname);
    }
}

void glffTexParameterf(GLenum target, GLenum pname, GLfloat v) {
    // Truncated to an int; enum values and whole numbers pass through unchanged.
    glffTexParameteri(target, pname, static_cast<GLint>(v));
}

void glffTexParameterfv(GLenum target, GLenum pname, const GLfloat* p) {
    if (pname == E::TEXTURE_BORDER_COLOR) return;  // only read by border clamping, never drawn
    glffTexParameterf(target, pname, p[0]);
}

void glffTexEnvi(GLenum target, GLenum pname, GLint v) {
    if (target != E::TEXTURE_ENV || pname != E::TEXTURE_ENV_MODE) {
        unsupported("texture environment parameter", pname);
        return;
    }
    const GLenum mode = static_cast<GLenum>(v);
    // The mode is only stored here; it takes effect as ENV_MODE at the next textured draw.
    if (mode == E::MODULATE || mode == E::REPLACE_MODE || mode == E::DECAL || mode == E::BLEND_MODE) g.env_mode = mode;
    else unsupported("texture environment mode", mode);
}

void glffTexEnvfv(GLenum target, GLenum pname, const GLfloat* p) {
    if (target == E::TEXTURE_ENV && pname == E::TEXTURE_ENV_COLOR) {
        // Four floats, not clamped.
        std::memcpy(g.env_color, p, sizeof g.env_color);
    } else {
        // Anything else is read as a single enum value through glffTexEnvi.
        glffTexEnvi(target, pname, static_cast<GLint>(p[0]));
    }
}

void glffTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const GLvoid* pixels) {
    // A texture record must be bound, so name 0 or an unknown name gives GL_INVALID_OPERATION.
    texture_state* t = bound_texture();
    if (target != GL_TEXTURE_2D || !t) {
        set_error(GL_INVALID_OPERATION);
        return;
    }
    // Only level 0 without a border, and sides of at most 8192.
    if (level != 0 || border != 0 || width < 0 || height < 0 || width > 8192 || height > 8192) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE) {
        unsupported("texture image format", format != GL_RGBA ? format : type);
        return;
    }
    const bool five_bits = internal_format == static_cast<GLint>(E::RGB5_A1);
    // 4 is the old component-count form of an RGBA internal format.
    if (!five_bits && internal_format != GL_RGBA && internal_format != GL_RGBA8 && internal_format != 4) {
        unsupported("internal format", static_cast<GLenum>(internal_format));
        return;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    // Source rows are padded to the unpack alignment. A width of 3 gives 12-byte rows, and with
    // alignment 8 they are read 16 bytes apart.
    const size_t pitch = (row + g.unpack_alignment - 1) / g.unpack_alignment * g.unpack_alignment;
    t->width = width;
    t->height = height;
    // Stored tightly packed at 4 bytes per texel. A null pixels pointer leaves every texel at 0.
    t->texels.assign(row * height, 0);
    if (pixels) {
        const unsigned char* src = static_cast<const unsigned char*>(pixels);
        for (GLsizei y = 0; y < height; ++y) std::memcpy(&t->texels[y * row], src + y * pitch, row);
    }
    // GL_RGB5_A1 is imitated in the stored copy: colours are rounded through 5 bits, and alpha
    // becomes 0 or 255 with 128 as the threshold. Both drawing and glGetTexImage see the reduced
    // values.
    if (five_bits) {
        for (size_t i = 0; i < t->texels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) t->texels[i + c] = through_5_bits(t->texels[i + c]);
            t->texels[i + 3] = t->texels[i + 3] >= 128 ? 255 : 0;
        }
    }
    // The packed copy needs alignment 1. The show's alignment is restored afterwards so the
    // context matches g.unpack_alignment again.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Always stored as RGBA8 in the context.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, g.unpack_alignment);
}

void glffGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* out) {
    const texture_state* t = bound_texture();
    // Any other target or level reads 0 without an error.
    if (target != GL_TEXTURE_2D || level != 0) {
        *out = 0;
        return;
    }
    // A missing record reads as 0 by 0.
    if (pname == E::TEXTURE_WIDTH) *out = t ? t->width : 0;
    else if (pname == E::TEXTURE_HEIGHT) *out = t ? t->height : 0;
    else unsupported("texture level parameter", pname);
}

void glffGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels) {
    const texture_state* t = bound_texture();
    // Only the one format the layer stores can be read back.
    if (target != GL_TEXTURE_2D || level != 0 || format != GL_RGBA || type != GL_UNSIGNED_BYTE) {
        set_error(GL_INVALID_ENUM);
        return;
    }
    // Nothing is written when no image was ever given or its size is 0.
    if (!t || t->texels.empty()) return;
    const size_t row = static_cast<size_t>(t->width) * 4;
    // Rows are written at the pack alignment: 12-byte rows at alignment 8 land 16 bytes apart, and
    // the padding bytes are left as they were.
    const size_t pitch = (row + g.pack_alignment - 1) / g.pack_alignment * g.pack_alignment;
    unsigned char* dst = static_cast<unsigned char*>(pixels);
    // Reads the layer's copy, not the context's texture.
    for (int y = 0; y < t->height; ++y) std::memcpy(dst + y * pitch, &t->texels[y * row], row);
}

void glffPixelStorei(GLenum pname, GLint v) {
    // The value is checked first, so a bad value with a bad name gives GL_INVALID_VALUE.
    if (v != 1 && v != 2 && v != 4 && v != 8) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    if (pname == GL_UNPACK_ALIGNMENT) g.unpack_alignment = v;
    else if (pname == GL_PACK_ALIGNMENT) g.pack_alignment = v;
    else {
        unsupported("pixel store parameter", pname);
        return;
    }
    // Also passed on, so glReadPixels, which goes straight to the context, uses the same pack
    // alignment.
    glPixelStorei(pname, v);
}

void glffInterleavedArrays(GLenum format, GLsizei stride, const GLvoid* pointer) {
    // Only the 15-float T4F_C4F_N3F_V4F layout is accepted, the one the layer's attributes read.
    if (format != E::T4F_C4F_N3F_V4F) {
        unsupported("interleaved array format", format);
        return;
    }
    g.array = static_cast<const unsigned char*>(pointer);
    // A stride of 0 means packed vertices of 60 bytes.
    g.array_stride = stride != 0 ? stride : static_cast<GLsizei>(kFloatsPerVertex * sizeof(float));
}

void glffDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // A negative first or count is GL_INVALID_VALUE. With no array set, or a count of 0, nothing
    // happens.
    if (first < 0 || count < 0) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    if (!g.array || count == 0) return;
    const size_t packed = kFloatsPerVertex * sizeof(float);
    const unsigned char* start = g.array + static_cast<size_t>(first) * g.array_stride;
    // Packed arrays go to the cache, keyed by their start address.
    if (static_cast<size_t>(g.array_stride) == packed) {
        draw_array(mode, start, count);
        return;
    }
    // Any other stride is gathered into packed vertices and streamed at each call, without
    // caching. The static buffer is reused across calls.
    static std::vector<float> gathered;
    gathered.resize(static_cast<size_t>(count) * kFloatsPerVertex);
    for (GLsizei i = 0; i < count; ++i)
        std::memcpy(&gathered[static_cast<size_t>(i) * kFloatsPerVertex], start + static_cast<size_t>(i) * g.array_stride,
                    packed);
    draw(mode, gathered.data(), count);
}

// Mirrored state: a call matching the mirror is dropped. glffPopAttrib restores through these
// entries.
void glffBlendFunc(GLenum s, GLenum d) {
    if (s == g.blend_src && d == g.blend_dst) return;
    g.blend_src = s;
    g.blend_dst = d;
    glBlendFunc(s, d);
}
void glffDepthFunc(GLenum f) {
    if (f == g.depth_func) return;
    g.depth_func = f;
    glDepthFunc(f);
}
void glffCullFace(GLenum m) {
    if (m == g.cull_mode) return;
    g.cull_mode = m;
    glCullFace(m);
}
void glffClear(GLbitfield mask) {
    // A colour clear marks a new frame for the array cache; a depth-only clear does not.
    if (mask & GL_COLOR_BUFFER_BIT) age_array_cache();
    glClear(mask);
}
void glffClearColor(GLfloat r, GLfloat gr, GLfloat b, GLfloat a) { glClearColor(r, gr, b, a); }
void glffViewport(GLint x, GLint y, GLsizei w, GLsizei h) { glViewport(x, y, w, h); }
void glffReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels) {
    glReadPixels(x, y, w, h, format, type, pixels);
}
void glffFinish(void) { glFinish(); }

// Makes or resizes an off-screen colour and depth target and leaves it bound, so drawing goes
// there until glff_present copies it. The objects are made at the first call, and their storage is
// replaced at every call.
void glff_offscreen_frame(int width, int height) {
    if (g.frame_buffer == 0) {
        glGenFramebuffers(1, &g.frame_buffer);
        glGenRenderbuffers(1, &g.frame_colour);
        glGenRenderbuffers(1, &g.frame_depth);
    }
    g.frame_width = width;
    g.frame_height = height;
    glBindRenderbuffer(GL_RENDERBUFFER, g.frame_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, g.frame_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, g.frame_buffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.frame_colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.frame_depth);
    // An incomplete frame is reported but still left bound.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::printf("glff: the off-screen frame is incomplete\n");
        std::fflush(stdout);
    }
    // The viewport covers the whole target.
    glViewport(0, 0, width, height);
}

void glff_present(void) {
    // There is nothing to show before the first glff_offscreen_frame.
    if (g.frame_buffer == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.frame_buffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Same size on both sides, so the copy is one to one.
    glBlitFramebuffer(0, 0, g.frame_width, g.frame_height, 0, 0, g.frame_width, g.frame_height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // Binds the off-screen frame again for both reading and drawing, so the next frame draws
    // there.
    glBindFramebuffer(GL_FRAMEBUFFER, g.frame_buffer);
}

// Returns all layer state to its initial values, compiled programs and cached arrays included. The
// GL names held are dropped without any delete call, and the next draw makes new objects.
void glff_reset(void) {
    g = state{};
    obj = gl_objects{};
    array_cache.clear();
    frame_number = 0;
    // After state{}, light 0 is black like the others. OpenGL's light 0 starts with white diffuse
    // and specular, and the alpha is already 1.
    g.lights[0].diffuse[0] = g.lights[0].diffuse[1] = g.lights[0].diffuse[2] = 1.0f;
    g.lights[0].specular[0] = g.lights[0].specular[1] = g.lights[0].specular[2] = 1.0f;
}

}  // extern "C"

namespace {
// Light 0 starts white, as in OpenGL.
struct initial_light0 {
    // Runs glff_reset during static initialisation. g, obj and array_cache are defined above it in
    // this file, so they are already constructed when it runs.
    initial_light0() { glff_reset(); }
} initial_light0_instance;
}  // namespace
