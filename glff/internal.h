// The layer's inside: the state every unit shares and how the units meet.
//
// The legacy calls only record state on the CPU (the global `g`); nothing
// reaches the context until something is drawn, except what the context keeps
// itself (depth, blending, culling, texture objects), which is passed on when
// it changes. A draw goes the same way from every vertex path:
//
//   immediate.cpp  glBegin/glEnd --------------+
//   arrays.cpp     glDrawArrays (cached) -------+--> primitives.cpp (legacy
//                                                   primitives as triangles,
//                                                   the bound vertex array drawn)
//                                                   |
//   variant_key.cpp   state -> key   (which switches the current state needs)
//   shader_source.cpp key -> source  (the shader text with the switches defined)
//   programs.cpp      key -> program (compiled once per key, uniform locations)
//   uniforms.cpp      state -> the program's uniforms (only what changed is sent)
//
// arrays.cpp does not send an array that lies wholly outside the view. One lit
// by lighting that cannot depend on the eye takes another way: prelit.cpp
// lights its vertices on the CPU (kept until its inputs change), and batch.cpp
// holds it with the draws that follow under the same state and sends them as
// one draw with the unlit variant; every call that touches the context sends
// the held draws first.
//
// OpenGL's state is `g`, in the groups glPushAttrib saves; the layer's own
// machinery is `layer`, apart from it. The state groups, one unit each, keep
// `g` current: matrices.cpp (the two stacks), enable.cpp (capabilities,
// errors and the context's own functions), lighting.cpp (lights and
// material), fog_texenv.cpp (fog and the texture environment), textures.cpp
// (texture objects and the picture store); attrib_stack.cpp saves and puts
// back whole groups; frame.cpp holds clearing, presenting and the reset.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "glff/glff.h"
#include "glff/legacy_enums.h"

namespace glff {

namespace E = glff_enum;

// One vertex as the show's interleaved arrays hold it: texture coordinate,
// colour, normal, position.
constexpr int kFloatsPerVertex = 15;
constexpr int kLights = 8;

// Matrices (matrices.cpp), column-major as OpenGL keeps them.
struct mat4 {
    float m[16];
};
mat4 identity();
mat4 multiply(const mat4& a, const mat4& b);
void transform(const mat4& a, const float in[4], float out[4]);
// Inverse transpose of the upper 3x3, column-major: what turns normals into eye space.
void normal_matrix(const mat4& a, float out[9]);

struct light_state {
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    float position[4] = {0, 0, 1, 0};  // eye space, as transformed when set
    float spot_direction[3] = {0, 0, -1};
    float spot_exponent = 0.0f;
    float spot_cutoff = 180.0f;
    float attenuation[3] = {1, 0, 0};
    bool enabled = false;
    // As given, with the modelview matrix they were given under: a mesh drawn
    // under that same matrix has them in its own space exactly (prelit.cpp).
    float position_given[4] = {0, 0, 1, 0};
    mat4 position_matrix = identity();
    float spot_given[3] = {0, 0, -1};
    mat4 spot_matrix = identity();
};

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
    GLint min_filter = GL_NEAREST_MIPMAP_LINEAR;
    std::vector<unsigned char> texels;  // RGBA, first row first, as stored
};

// OpenGL's state as glPushAttrib groups it, one struct per attribute group
// (attrib_stack.cpp saves and puts back whole groups). A capability is kept in
// the group OpenGL files it under; GL_ENABLE_BIT gathers them all through the
// table of capabilities (enable.cpp). Where the context keeps a value itself
// (depth, blending, culling, the clear colour, the bound texture), the copy
// here answers glIsEnabled and lets a call that changes nothing go unsent (the
// show sets its state before every element it draws).
struct current_attributes {  // GL_CURRENT_BIT
    float color[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    float tex_coord[4] = {0, 0, 0, 1};
};

struct lighting_attributes {  // GL_LIGHTING_BIT
    bool enabled = false;
    light_state lights[kLights];
    material_state front;
    float model_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    bool local_viewer = false;
    GLenum shade_model = E::SMOOTH;
};

struct fog_attributes {  // GL_FOG_BIT
    bool enabled = false;
    GLenum mode = E::EXP;
    float density = 1.0f, start = 0.0f, end = 1.0f;
    float color[4] = {0, 0, 0, 0};
};

struct texture_attributes {  // GL_TEXTURE_BIT
    bool enabled_2d = false;
    GLuint bound = 0;
    GLenum env_mode = E::MODULATE;
    float env_color[4] = {0, 0, 0, 0};
};

struct colour_buffer_attributes {  // GL_COLOR_BUFFER_BIT
    bool blend = false;
    GLenum blend_src = GL_ONE, blend_dst = GL_ZERO;
    float clear_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct depth_attributes {  // GL_DEPTH_BUFFER_BIT
    bool test = false;
    GLenum func = GL_LESS;
};

struct polygon_attributes {  // GL_POLYGON_BIT
    bool cull_face = false;
    GLenum cull_mode = GL_BACK;
};

struct transform_attributes {  // GL_TRANSFORM_BIT
    GLenum matrix_mode = E::MODELVIEW;
    bool normalize = false;
};

struct attribute_groups {
    current_attributes current;
    lighting_attributes lighting;
    fog_attributes fog;
    texture_attributes texture;
    colour_buffer_attributes colour_buffer;
    depth_attributes depth;
    polygon_attributes polygon;
    transform_attributes transform;
};

// One glPushAttrib: the groups as they were, and which of them to put back.
struct pushed_attributes {
    GLbitfield mask;
    attribute_groups groups;
};

// The rest of OpenGL's state the layer keeps, which glPushAttrib does not save.
struct gl_state : attribute_groups {
    std::vector<mat4> modelview{identity()};
    std::vector<mat4> projection{identity()};
    std::vector<pushed_attributes> attribute_stack;

    std::unordered_map<GLuint, texture_state> textures;  // by name

    // The client's pixel store and array (glInterleavedArrays).
    int unpack_alignment = 4;
    int pack_alignment = 4;
    const unsigned char* array = nullptr;
    GLsizei array_stride = 0;

    GLenum error = GL_NO_ERROR;
};

extern gl_state g;

// The layer's own machinery, apart from OpenGL's state (the caches, the
// batch and the programs are kept in their own units).
struct layer_state {
    // The vertices between glBegin and glEnd.
    bool in_begin = false;
    GLenum begin_mode = 0;
    std::vector<float> immediate;

    bool flat_reported = false;

    // A clear held back after a present (frame.cpp), and fragment depths
    // rounded to 16-bit steps (glff_canvas_frame).
    bool hold_clears = false;
    bool depth_16_steps = false;
    GLbitfield held_clear = 0;
    float held_clear_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // The draws the show has asked for (glDrawArrays, glBegin/glEnd pairs):
    // what a legacy pipeline is given, against which the page's bench sets
    // what reaches the context.
    unsigned long legacy_draws = 0;

    // The texture bound in the context, which follows the show's binding
    // (g.texture.bound) only when a draw or a texture call needs it.
    GLuint texture_in_context = 0;
};

extern layer_state layer;

// Errors and capabilities (enable.cpp).
void set_error(GLenum e);
void unsupported(const char* what, GLenum value);  // printed, and GL_INVALID_ENUM
void set_capability(GLenum cap, bool on);
void set_capabilities(attribute_groups from);  // every capability as it is in from

// Lights (lighting.cpp).
bool is_light(GLenum id);

// Fog and texture environment (fog_texenv.cpp): the shader switches they select.
int env_mode_index(GLenum mode);  // 0 modulate, 1 replace, 2 decal, 3 blend
int fog_mode_index();             // 0 none, 1 linear, 2 exp, 3 exp2

// Textures (textures.cpp).
texture_state* bound_texture();
// Texturing takes effect only with a complete texture bound.
bool texturing_active();
// The show's binding made the context's, before a textured draw or a call on
// the bound texture.
void bind_texture_in_context();

// The shader switches a draw needs (variant_key.cpp), packed into a key.
struct variant {
    bool lighting = false, local_viewer = false, normalize = false, texturing = false;
    unsigned env_mode = 0;     // env_mode_index
    unsigned fog_mode = 0;     // fog_mode_index
    unsigned light_count = 0;  // enabled lights, packed first
    bool spot = false;         // some enabled light is a spot
    bool specular = false;     // some light and the material both have a specular colour
    bool depth_steps = false;  // depths rounded to 16-bit steps (a canvas's frame, depth test on)
};
unsigned pack(const variant& v);
variant unpack(unsigned key);
unsigned variant_key(bool texturing);  // the current state's

// The shader text of a variant (shader_source.cpp).
struct shader_source {
    const char* header;  // "#version" and the switches, for both stages
    const char* vertex;
    const char* fragment;
};
// The header is valid until the next call.
shader_source variant_source(unsigned key);

// One compiled variant (programs.cpp).
struct program_info {
    GLuint program = 0;
    GLint u_modelview = -1, u_projection = -1, u_normal_matrix = -1, u_base = -1, u_mat_ambient = -1,
          u_mat_diffuse = -1, u_mat_specular = -1, u_shininess = -1, u_l_ambient = -1,
          u_l_diffuse = -1, u_l_specular = -1, u_l_position = -1, u_l_spot = -1, u_l_attenuation = -1,
          u_env_color = -1, u_fog = -1, u_fog_color = -1, u_sampler = -1;
    // What each uniform was last given: a value that has not changed is not sent again.
    std::unordered_map<GLint, std::vector<float>> uniform_values;
};
// The variant for a key in use, compiled at its first use; null when it does not build.
program_info* use_program(unsigned key);
program_info* current_program();
void forget_programs();

// Selects the current state's variant and sends what changed (uniforms.cpp);
// false when it cannot be built.
bool load_uniforms();
// The same for a variant without lighting, from values kept since (batch.cpp).
bool load_unlit_uniforms(unsigned key, const mat4& modelview, const mat4& projection, const float fog[3],
                         const float fog_color[4], const float env_color[4]);

// The legacy primitives and the draw (primitives.cpp).
bool legacy_indices(GLenum mode, int count, std::vector<GLuint>& out);
bool native_mode(GLenum mode);
bool drawable_mode(GLenum mode);
bool make_objects();  // the streamed vertex array, at the first draw in a context
void bind_vao(GLuint vao);
void forget_vao(GLuint vao);  // a deleted vertex array is no longer the bound one
void point_attributes();      // the interleaved layout on the bound buffer
void report_flat_shading();
void draw_bound(GLenum mode, int count, bool refresh, GLsizei& index_count);
// A vertex array with its own vertex and index buffers, for what is kept
// between frames: made and bound (attributes for the caller to point), or deleted.
struct vertex_objects {
    GLuint vao = 0, vbo = 0, ibo = 0;
};
void make_vertex_objects(vertex_objects& o);
void delete_vertex_objects(vertex_objects& o);
// At a frame's clear: the entries of a cache not drawn in the last two frames
// (their last_frame) dropped with their GL objects.
template <class Cache>
void drop_unused(Cache& cache, unsigned frame) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (frame - it->second.last_frame > 2) {
            delete_vertex_objects(it->second.objects);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}
void draw(GLenum mode, const float* vertices, int count);
void forget_vertex_objects();

// Lighting on the CPU (prelit.cpp). The inputs of per-vertex lighting in the
// space of the vertices drawn now, flattened into key; false when the lit
// colour would not be the same there as in eye space (a modelview that is not
// rigid) or depends on the eye (a specular term): those draws are lit by the
// shaders.
bool prelit_inputs(std::vector<float>& key);
// RGBA per vertex of the interleaved layout, lit as the vertex shader would.
void light_vertices(const std::vector<float>& key, const unsigned char* vertices, size_t count,
                    std::vector<float>& rgba);

// Draws lit on the CPU, held back and drawn together (batch.cpp): a run of
// them under the same state goes to the context as one draw from buffers
// kept while the run stays the same. Everything that changes the context or
// reads from it draws the held ones first (flush_batch).
struct batch_part {
    unsigned long id;          // the array's, never reused
    unsigned long generation;  // changes with any of the three below
    const std::vector<unsigned char>* vertices;  // distinct vertices, interleaved layout
    const std::vector<float>* rgba;              // their lit colours
    const std::vector<GLuint>* indices;          // triangles
};
void batch_add(const batch_part& part);
bool batch_holds(unsigned long id);
bool batch_textured();  // the draws held are textured
void flush_batch();
void age_batches();
void forget_batches();

// The frame (frame.cpp): carries out a clear held back since the last present;
// called before anything draws into or reads the frame.
void clear_held();

// Arrays and their cache (arrays.cpp).
void draw_array(GLenum mode, const unsigned char* vertices, int count);
void age_array_cache();
void forget_array_cache();

}  // namespace glff
