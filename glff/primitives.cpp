// The legacy primitives and the draw every vertex path ends in: quads, quad
// strips and polygons become triangles through an index buffer, the others
// are drawn as they are. Immediate mode streams its vertices through one
// buffer of the layer's own.
#include <cstdio>

#include "glff/internal.h"

namespace glff {

namespace {

// The streamed vertex array, made at the first draw in the current context.
struct stream_objects {
    bool ready = false;
    GLuint vao = 0, vbo = 0, ibo = 0;
};
stream_objects stream;
GLuint bound_vao = 0;

}  // namespace

// Indices that turn the legacy primitives without an ES equivalent into triangles,
// keeping each polygon's winding (so culling sees the same faces).
bool legacy_indices(GLenum mode, int count, std::vector<GLuint>& out) {
    out.clear();
    if (mode == E::QUADS) {
        for (int q = 0; q + 3 < count; q += 4) {
            const GLuint i[6] = {GLuint(q), GLuint(q + 1), GLuint(q + 2), GLuint(q), GLuint(q + 2), GLuint(q + 3)};
            out.insert(out.end(), i, i + 6);
        }
        return true;
    }
    if (mode == E::QUAD_STRIP) {
        for (int q = 0; q + 3 < count; q += 2) {
            const GLuint i[6] = {GLuint(q), GLuint(q + 1), GLuint(q + 3), GLuint(q), GLuint(q + 3), GLuint(q + 2)};
            out.insert(out.end(), i, i + 6);
        }
        return true;
    }
    if (mode == E::POLYGON) {
        for (int k = 1; k + 1 < count; ++k) {
            const GLuint i[3] = {0, GLuint(k), GLuint(k + 1)};
            out.insert(out.end(), i, i + 3);
        }
        return true;
    }
    return false;
}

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

void bind_vao(GLuint vao) {
    if (bound_vao != vao) glBindVertexArray(vao);
    bound_vao = vao;
}

void forget_vao(GLuint vao) {
    if (bound_vao == vao) bound_vao = 0;
}

bool make_objects() {
    if (stream.ready) return true;
    stream.ready = true;
    glGenVertexArrays(1, &stream.vao);
    glGenBuffers(1, &stream.vbo);
    glGenBuffers(1, &stream.ibo);
    glBindVertexArray(stream.vao);
    bound_vao = stream.vao;
    glBindBuffer(GL_ARRAY_BUFFER, stream.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream.ibo);
    point_attributes();
    // The layer's only texture unit.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void make_vertex_objects(vertex_objects& o) {
    glGenVertexArrays(1, &o.vao);
    glGenBuffers(1, &o.vbo);
    glGenBuffers(1, &o.ibo);
    bind_vao(o.vao);
    glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.ibo);
}

void delete_vertex_objects(vertex_objects& o) {
    if (o.vao == 0) return;
    glDeleteVertexArrays(1, &o.vao);
    forget_vao(o.vao);
    glDeleteBuffers(1, &o.vbo);
    glDeleteBuffers(1, &o.ibo);
    o = vertex_objects{};
}

void forget_vertex_objects() {
    stream = stream_objects{};
    bound_vao = 0;
}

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
    if (g.lighting.shade_model == E::FLAT && !layer.flat_reported) {
        layer.flat_reported = true;
        std::printf("glff: flat shading is drawn smooth\n");
        std::fflush(stdout);
    }
}

// Once the vertices are in the bound vertex array: the legacy primitives as
// triangles through its index buffer (indices are uploaded when refresh is set).
void draw_bound(GLenum mode, int count, bool refresh, GLsizei& index_count) {
    report_flat_shading();
    if (!load_uniforms()) return;
    clear_held();
    if (native_mode(mode)) {
        glDrawArrays(mode, 0, count);
        return;
    }
    if (refresh) {
        static std::vector<GLuint> indices;
        legacy_indices(mode, count, indices);
        index_count = static_cast<GLsizei>(indices.size());
        if (index_count > 0)
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                         indices.data(), GL_STREAM_DRAW);
    }
    if (index_count > 0) glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_INT, nullptr);
}

// Draws count vertices of the interleaved layout (immediate mode: sent each time).
void draw(GLenum mode, const float* vertices, int count) {
    if (count <= 0) return;
    flush_batch();
    if (!drawable_mode(mode)) {
        set_error(GL_INVALID_ENUM);
        return;
    }
    if (!make_objects()) return;
    bind_vao(stream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * kFloatsPerVertex * sizeof(float), vertices,
                 GL_STREAM_DRAW);
    GLsizei index_count = 0;
    draw_bound(mode, count, true, index_count);
}

}  // namespace glff
