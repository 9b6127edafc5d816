// Immediate mode: glBegin collects vertices with the current colour, normal
// and texture coordinate; glEnd draws them through the streamed buffer.
#include "glff/internal.h"

namespace glff {

namespace {

// Appends one vertex to the glBegin buffer in the interleaved layout: texture coordinate (4
// floats), current colour (4), normal (3), then position (4), which is the 15 of kFloatsPerVertex;
// glVertex2f(1, 2) ends it with 1, 2, 0, 1.
void emit_vertex(float x, float y, float z, float w) {
    if (!layer.in_begin) return;  // outside glBegin/glEnd a vertex does nothing
    const current_attributes& c = g.current;
    const float v[kFloatsPerVertex] = {c.tex_coord[0], c.tex_coord[1], c.tex_coord[2], c.tex_coord[3],
                                       c.color[0],     c.color[1],     c.color[2],     c.color[3],
                                       c.normal[0],    c.normal[1],    c.normal[2],    x, y, z, w};
    layer.immediate.insert(layer.immediate.end(), v, v + kFloatsPerVertex);
}

}  // namespace

}  // namespace glff

using namespace glff;

extern "C" {

// A glBegin inside another is an error and keeps the open primitive's vertices; otherwise the
// buffer starts empty.
void glffBegin(GLenum mode) {
    if (layer.in_begin) {
        set_error(GL_INVALID_OPERATION);
        return;
    }
    layer.in_begin = true;
    layer.begin_mode = mode;
    layer.immediate.clear();
}

void glffEnd(void) {
    if (!layer.in_begin) {
        set_error(GL_INVALID_OPERATION);
        return;
    }
    layer.in_begin = false;
    // Counted for the bench before the draw, even with no vertices.
    ++layer.legacy_draws;
    // The vertex count is floats over 15: 45 floats give 3 vertices.
    draw(layer.begin_mode, layer.immediate.data(), static_cast<int>(layer.immediate.size() / kFloatsPerVertex));
}

void glffVertex2f(GLfloat x, GLfloat y) { emit_vertex(x, y, 0.0f, 1.0f); }
void glffVertex2i(GLint x, GLint y) { emit_vertex(static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f); }
void glffVertex3f(GLfloat x, GLfloat y, GLfloat z) { emit_vertex(x, y, z, 1.0f); }
void glffColor3f(GLfloat r, GLfloat gr, GLfloat b) { glffColor4f(r, gr, b, 1.0f); }
void glffColor4f(GLfloat r, GLfloat gr, GLfloat b, GLfloat a) {
    // Kept in g.current, so the colour outlives glEnd and is saved with GL_CURRENT_BIT.
    g.current.color[0] = r;
    g.current.color[1] = gr;
    g.current.color[2] = b;
    g.current.color[3] = a;
}
void glffNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    g.current.normal[0] = x;
    g.current.normal[1] = y;
    g.current.normal[2] = z;
}
void glffTexCoord2f(GLfloat s, GLfloat t) {
    g.current.tex_coord[0] = s;
    g.current.tex_coord[1] = t;
    // The third and fourth coordinates are reset to 0 and 1.
    g.current.tex_coord[2] = 0.0f;
    g.current.tex_coord[3] = 1.0f;
}

}  // extern "C"
