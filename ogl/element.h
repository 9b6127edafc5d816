// Vertex elements: primitive batches filled through an immediate-mode style
// interface, compiled once into one interleaved array, drawn with their own
// render state and front material.
#pragma once
#include <GL/gl.h>

#include <limits>
#include <type_traits>

#include "ogl/material.h"
#include "scene/ogl_list.h"

// One vertex in OpenGL's GL_T4F_C4F_N3F_V4F interleaved layout: 15 floats.
struct OGL_ARRAY_ELEMENT_T4F_C4F_N3F_V4F {
    float tex[4];   // s, t, r, q
    float col[4];   // r, g, b, a
    float norm[3];  // x, y, z
    float pos[4];   // x, y, z, w
};
static_assert(sizeof(OGL_ARRAY_ELEMENT_T4F_C4F_N3F_V4F) == 15 * sizeof(float), "interleaved layout has no padding");

// OpenGL 1.1's rules for turning attribute components into floats.
namespace ogl_attribute {

// Texture coordinates and positions: the value itself.
template <typename T>
inline float unscaled(T v) {
    return static_cast<float>(v);
}

// Normals and colours (glNormal, glColor): signed k -> (2k + 1) / (2^bits - 1),
// unsigned k -> k / (2^bits - 1); floating point unchanged.
template <typename T>
inline float scaled(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<float>(v);
    } else {
        const double range = static_cast<double>(std::numeric_limits<std::make_unsigned_t<T>>::max());
        if constexpr (std::is_signed_v<T>)
            return static_cast<float>((2.0 * static_cast<double>(v) + 1.0) / range);
        else
            return static_cast<float>(static_cast<double>(v) / range);
    }
}

// Writes n given components into dst[0..size) and fills the rest from
// (0, 0, 0, 1): t = r = 0 and q = 1, alpha = 1, z = 0 and w = 1.
template <bool Scaled, typename T>
inline void fill(float* dst, int size, const T* c, int n) {
    static constexpr float missing[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < size; ++i) dst[i] = i < n ? (Scaled ? scaled(c[i]) : unscaled(c[i])) : missing[i];
}

}  // namespace ogl_attribute

// By-value argument lists and their use, by component count.
#define OGL_ARGS_1(T) T c0
#define OGL_ARGS_2(T) T c0, T c1
#define OGL_ARGS_3(T) T c0, T c1, T c2
#define OGL_ARGS_4(T) T c0, T c1, T c2, T c3
#define OGL_VALS_1 c0
#define OGL_VALS_2 c0, c1
#define OGL_VALS_3 c0, c1, c2
#define OGL_VALS_4 c0, c1, c2, c3
// The by-value and the pointer form of family F with N components of type T
// (OpenGL type letter L), e.g. color4ub and color4ubv; both go to F##_n.
#define OGL_ATTRIBUTE_FORMS(F, N, L, T)                 \
    void F##N##L(OGL_ARGS_##N(T)) {                     \
        const T c[N] = {OGL_VALS_##N};                  \
        F##_n(c, N);                                    \
    }                                                   \
    void F##N##L##v(const T* c) { F##_n(c, N); }
// The type letters each family takes.
#define OGL_TYPES_SIFD(X, F, N) X(F, N, s, GLshort) X(F, N, i, GLint) X(F, N, f, GLfloat) X(F, N, d, GLdouble)
#define OGL_TYPES_BSIFD(X, F, N) X(F, N, b, GLbyte) OGL_TYPES_SIFD(X, F, N)
#define OGL_TYPES_ALL(X, F, N) OGL_TYPES_BSIFD(X, F, N) X(F, N, ub, GLubyte) X(F, N, us, GLushort) X(F, N, ui, GLuint)
// Material component setters of one face: (r, g, b), (r, g, b, a), 3- and 4-float arrays.
#define OGL_FACE_COLOR_SETTERS(FACE, COMP)                     \
    void FACE##_##COMP(float r, float g, float b);             \
    void FACE##_##COMP(float r, float g, float b, float a);    \
    void FACE##_##COMP##3fv(const float* rgb);                 \
    void FACE##_##COMP##4fv(const float* rgba);
#define OGL_FACE_SETTERS(FACE)                  \
    OGL_FACE_COLOR_SETTERS(FACE, ambient)       \
    OGL_FACE_COLOR_SETTERS(FACE, diffuse)       \
    OGL_FACE_COLOR_SETTERS(FACE, specular)      \
    OGL_FACE_COLOR_SETTERS(FACE, emission)      \
    void FACE##_shininess(float shininess);

// A primitive batch. Fill: begin, attribute and vertex calls, compile; then
// draw any number of times. The list part holds the vertices until compile.
// Not copyable: owns its array.
class ogl_element : public ogl_list<OGL_ARRAY_ELEMENT_T4F_C4F_N3F_V4F> {
public:
    ogl_material front_material;  // applied to GL_FRONT on every draw
    ogl_material back_material;   // kept, never applied
    float* array = nullptr;       // compiled vertices, 15 floats each
    int array_count = 0;
    OGL_ARRAY_ELEMENT_T4F_C4F_N3F_V4F current;  // attributes of the next vertex
    int min_vertices;   // fewest vertices the primitive can draw
    int step;           // vertices per further primitive
    int open_vertices = 0;  // vertices since the last complete step, modulo step
    GLenum shade_model = GL_SMOOTH;
    bool depth_test = false;
    GLenum depth_func = GL_LESS;
    bool blend = false;
    GLenum blend_src = GL_ONE;
    GLenum blend_dst = GL_ZERO;

    virtual ~ogl_element();
    ogl_element(const ogl_element&) = delete;
    ogl_element& operator=(const ogl_element&) = delete;

    void begin() {}
    // Trims an incomplete last primitive (or everything, below min_vertices)
    // and moves the vertices into array. With nothing left the previous array
    // stays.
    void compile();
    // State (apply_state), front material, then the compiled array.
    virtual void draw() = 0;
    // Shade model, depth function and test, blend function and switch.
    void apply_state() const;

    // Copies the whole material, name included; null restores the material
    // defaults (no texture) and keeps the name.
    void set_front_material(const ogl_material* m);
    void set_back_material(const ogl_material* m);
    OGL_FACE_SETTERS(front)
    OGL_FACE_SETTERS(back)
    OGL_FACE_SETTERS(front_and_back)

    // Current attributes (no vertex added): tex_coord1s .. tex_coord4dv,
    // normal3b .. normal3dv, color3b .. color4uiv.
    OGL_TYPES_SIFD(OGL_ATTRIBUTE_FORMS, tex_coord, 1)
    OGL_TYPES_SIFD(OGL_ATTRIBUTE_FORMS, tex_coord, 2)
    OGL_TYPES_SIFD(OGL_ATTRIBUTE_FORMS, tex_coord, 3)
    OGL_TYPES_SIFD(OGL_ATTRIBUTE_FORMS, tex_coord, 4)
    OGL_TYPES_BSIFD(OGL_ATTRIBUTE_FORMS, normal, 3)
    OGL_TYPES_ALL(OGL_ATTRIBUTE_FORMS, color, 3)
    OGL_TYPES_ALL(OGL_ATTRIBUTE_FORMS, color, 4)
    // Vertices: vertex2s .. vertex4dv append one vertex with the current attributes.
    OGL_TYPES_SIFD(OGL_ATTRIBUTE_FORMS, vertex, 2)
    OGL_TYPES_SIFD(OGL_ATTRIBUTE_FORMS, vertex, 3)
    OGL_TYPES_SIFD(OGL_ATTRIBUTE_FORMS, vertex, 4)

protected:
    ogl_element(int min_vertices, int step);
    // The whole draw with the subclass's primitive mode.
    void draw_mode(GLenum mode);

private:
    template <typename T>
    void tex_coord_n(const T* c, int n) { ogl_attribute::fill<false>(current.tex, 4, c, n); }
    template <typename T>
    void normal_n(const T* c, int n) { ogl_attribute::fill<true>(current.norm, 3, c, n); }
    template <typename T>
    void color_n(const T* c, int n) { ogl_attribute::fill<true>(current.col, 4, c, n); }
    template <typename T>
    void vertex_n(const T* c, int n) {
        ogl_attribute::fill<false>(current.pos, 4, c, n);
        emit_vertex();
    }
    void emit_vertex();
};

#undef OGL_ARGS_1
#undef OGL_ARGS_2
#undef OGL_ARGS_3
#undef OGL_ARGS_4
#undef OGL_VALS_1
#undef OGL_VALS_2
#undef OGL_VALS_3
#undef OGL_VALS_4
#undef OGL_ATTRIBUTE_FORMS
#undef OGL_TYPES_SIFD
#undef OGL_TYPES_BSIFD
#undef OGL_TYPES_ALL
#undef OGL_FACE_COLOR_SETTERS
#undef OGL_FACE_SETTERS

// The ten primitives: name, fewest vertices, vertices per further primitive, mode.
#define OGL_PRIMITIVES(X)                                \
    X(ogl_points, 1, 1, GL_POINTS)                       \
    X(ogl_line_strip, 2, 1, GL_LINE_STRIP)               \
    X(ogl_line_loop, 2, 1, GL_LINE_LOOP)                 \
    X(ogl_lines, 2, 2, GL_LINES)                         \
    X(ogl_polygon, 3, 1, GL_POLYGON)                     \
    X(ogl_triangle_strip, 3, 1, GL_TRIANGLE_STRIP)       \
    X(ogl_triangle_fan, 3, 1, GL_TRIANGLE_FAN)           \
    X(ogl_triangles, 3, 3, GL_TRIANGLES)                 \
    X(ogl_quad_strip, 4, 2, GL_QUAD_STRIP)               \
    X(ogl_quads, 4, 4, GL_QUADS)
#define OGL_PRIMITIVE_CLASS(NAME, MIN, STEP, MODE)       \
    class NAME : public ogl_element {                    \
    public:                                              \
        NAME() : ogl_element(MIN, STEP) {}               \
        void draw() override { draw_mode(MODE); }        \
    };
OGL_PRIMITIVES(OGL_PRIMITIVE_CLASS)
#undef OGL_PRIMITIVE_CLASS
