// Immediate mode: glBegin collects vertices with the current colour, normal
// and texture coordinate; glEnd draws them through the streamed buffer.
#include "glff/internal.h"

namespace glff {

namespace {

void emit_vertex(float x, float y, float z, float w) {
    if (!g.in_begin) return;  // outside glBegin/glEnd a vertex does nothing
    const float v[kFloatsPerVertex] = {g.tex_coord[0], g.tex_coord[1], g.tex_coord[2], g.tex_coord[3],
                                       g.color[0],     g.color[1],     g.color[2],     g.color[3],
                                       g.normal[0],    g.normal[1],    g.normal[2],    x, y, z, w};
    g.immediate.insert(g.immediate.end(), v, v + kFloatsPerVertex);
}

}  // namespace

}  // namespace glff

using namespace glff;

extern "C" {

void glffBegin(GLenum mode) {
    if (g.in_begin) {
        set_error(GL_INVALID_OPERATION);
        return;
    }
    g.in_begin = true;
    g.begin_mode = mode;
    g.immediate.clear();
}

void glffEnd(void) {
    if (!g.in_begin) {
        set_error(GL_INVALID_OPERATION);
        return;
    }
    g.in_begin = false;
    draw(g.begin_mode, g.immediate.data(), static_cast<int>(g.immediate.size() / kFloatsPerVertex));
}

void glffVertex2f(GLfloat x, GLfloat y) { emit_vertex(x, y, 0.0f, 1.0f); }
void glffVertex2i(GLint x, GLint y) { emit_vertex(static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f); }
void glffVertex3f(GLfloat x, GLfloat y, GLfloat z) { emit_vertex(x, y, z, 1.0f); }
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
void glffTexCoord2f(GLfloat s, GLfloat t) {
    g.tex_coord[0] = s;
    g.tex_coord[1] = t;
    g.tex_coord[2] = 0.0f;
    g.tex_coord[3] = 1.0f;
}

}  // extern "C"
