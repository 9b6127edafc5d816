// Vertex elements: vertex input, compile into one interleaved array, draw.
#include "ogl/element.h"

#include <cstring>

namespace {
// Stride of one vertex in the compiled array: 4 texture, 4 colour, 3 normal and 4 position floats,
// the size the header's static_assert pins for OGL_ARRAY_ELEMENT_T4F_C4F_N3F_V4F.
constexpr int floats_per_vertex = 15;
}

// The first vertex gets texture (0, 0, 0, 1), opaque white, normal (0, 0, 1) and position (0, 0,
// 0, 1) unless attributes are set before it; min_vertices and step come from the primitive
// subclass.
ogl_element::ogl_element(int min_vertices_, int step_)
    : current{{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
      min_vertices(min_vertices_),
      step(step_) {}

ogl_element::~ogl_element() { delete[] array; }

void ogl_element::emit_vertex() {
    // Counts modulo step, so for ogl_triangles (step 3) seven vertices leave open_vertices at 1,
    // the one vertex compile drops.
    open_vertices = (open_vertices + 1) % step;
    append(current);
}

void ogl_element::compile() {
    // Below the minimum the whole batch is dropped, e.g. three vertices in an ogl_quad_strip (min
    // 4).
    if (count < min_vertices) {
        clear();
    } else {
        // Drops the vertices of an unfinished last primitive: five ogl_quad_strip vertices give
        // open_vertices 1, leaving 4; with step 1 nothing is ever removed.
        for (int i = 0; i < open_vertices; ++i) remove_last();
    }
    // Reset whatever the outcome, so the next batch counts its steps from zero.
    open_vertices = 0;
    // An empty or dropped batch leaves the earlier array and array_count in place.
    if (count == 0) return;

    // Nodes are copied head first, so the array keeps the order in which vertices were emitted.
    float* out = new float[static_cast<size_t>(count) * floats_per_vertex];
    float* p = out;
    for (node* n = head; n; n = n->next, p += floats_per_vertex)
        std::memcpy(p, &n->value, sizeof(OGL_ARRAY_ELEMENT_T4F_C4F_N3F_V4F));
    // The old array is freed only once the new one is complete; clear then empties the list so the
    // next fill starts from no vertices.
    delete[] array;
    array = out;
    array_count = count;
    clear();
}

void ogl_element::apply_state() const {
    // Every draw sets all five pieces of state explicitly, so settings left by a previously drawn
    // element do not carry over.
    glShadeModel(shade_model);
    glDepthFunc(depth_func);
    if (depth_test) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    glBlendFunc(blend_src, blend_dst);
    if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
}

void ogl_element::draw_mode(GLenum mode) {
    apply_state();
    ::apply(&front_material, GL_FRONT);
    // Stride 0 tells OpenGL the records are packed, which matches the 15-float struct.
    glInterleavedArrays(GL_T4F_C4F_N3F_V4F, 0, array);
    glDrawArrays(mode, 0, array_count);
}

// A copy, or the defaults under the same name.
static void set_material(ogl_material& own, const ogl_material* m) {
    // Whole-record copy, name included; reset restores the defaults but keeps the record's name.
    if (m) own = *m; else reset(&own);
}
void ogl_element::set_front_material(const ogl_material* m) { set_material(front_material, m); }
void ogl_element::set_back_material(const ogl_material* m) { set_material(back_material, m); }

// Face setters forward to the material setter of the same component on the
// element's own record(s): MASK 1 front, 2 back, 3 both.
#define OGL_FOR_FACES(MASK, CALL)                  \
    do {                                           \
        if ((MASK) & 1) CALL(&front_material);     \
        if ((MASK) & 2) CALL(&back_material);      \
    } while (0)
// Each expansion defines the four overloads of one component; the lambdas call the free ::set_
// functions with the scope operator because the member setters of the same name would hide them.
#define OGL_FACE_COLOR_SETTERS(FACE, MASK, COMP)                                             \
    void ogl_element::FACE##_##COMP(float r, float g, float b) {                             \
        auto set = [&](ogl_material* m) { ::set_##COMP(m, r, g, b); };                       \
        OGL_FOR_FACES(MASK, set);                                                            \
    }                                                                                        \
    void ogl_element::FACE##_##COMP(float r, float g, float b, float a) {                    \
        auto set = [&](ogl_material* m) { ::set_##COMP(m, r, g, b, a); };                    \
        OGL_FOR_FACES(MASK, set);                                                            \
    }                                                                                        \
    void ogl_element::FACE##_##COMP##3fv(const float* rgb) {                                 \
        auto set = [&](ogl_material* m) { ::set_##COMP##3fv(m, rgb); };                      \
        OGL_FOR_FACES(MASK, set);                                                            \
    }                                                                                        \
    void ogl_element::FACE##_##COMP##4fv(const float* rgba) {                                \
        auto set = [&](ogl_material* m) { ::set_##COMP##4fv(m, rgba); };                     \
        OGL_FOR_FACES(MASK, set);                                                            \
    }
#define OGL_FACE_SETTERS(FACE, MASK)                                                         \
    OGL_FACE_COLOR_SETTERS(FACE, MASK, ambient)                                              \
    OGL_FACE_COLOR_SETTERS(FACE, MASK, diffuse)                                              \
    OGL_FACE_COLOR_SETTERS(FACE, MASK, specular)                                             \
    OGL_FACE_COLOR_SETTERS(FACE, MASK, emission)                                             \
    void ogl_element::FACE##_shininess(float shininess) {                                    \
        auto set = [&](ogl_material* m) { ::set_shininess(m, shininess); };                  \
        OGL_FOR_FACES(MASK, set);                                                            \
    }
// Masks 1, 2 and 3 select front, back or both records; only front_material is applied when
// drawing.
OGL_FACE_SETTERS(front, 1)
OGL_FACE_SETTERS(back, 2)
OGL_FACE_SETTERS(front_and_back, 3)
#undef OGL_FACE_SETTERS
#undef OGL_FACE_COLOR_SETTERS
#undef OGL_FOR_FACES
