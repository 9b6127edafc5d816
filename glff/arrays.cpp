// Interleaved arrays and their cache: the show builds its meshes once and
// draws them unchanged every frame, so each array drawn stays in GL buffers
// of its own, sent again only when its bytes change.
#include <cstring>
#include <numeric>
#include <string_view>

#include "glff/internal.h"

namespace glff {

namespace {

// Vertex arrays drawn with glDrawArrays stay in buffers of their own while the
// show keeps drawing them unchanged (its arrays are built once and drawn every
// frame); the bytes are compared at each draw, so a changed or reused array
// is sent again. An array not drawn for two frames is dropped.
struct cached_array {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<unsigned char> bytes;
    GLenum mode = 0;
    int count = -1;
    bool indexed = false;  // its distinct vertices in vbo, its triangles as indices in ibo
    GLsizei index_count = 0;
    unsigned last_frame = 0;
};
std::unordered_map<const void*, cached_array> array_cache;
unsigned frame_number = 0;

// Puts a cached array in its buffers (its vertex array bound). Triangles and
// the legacy primitives go in as each distinct vertex once plus triangles of
// indices: the show's meshes repeat a vertex in every face that has it, and a
// GPU shades an index it has just seen only once, which in a software
// renderer is most of a mesh's cost. Every triangle keeps its corners and its
// order, so the pictures are the same. Other primitives go in as they are.
void upload_array(cached_array& a, GLenum mode, int count) {
    static std::vector<GLuint> corners, indices, remap;
    static std::vector<unsigned char> distinct;
    static std::unordered_map<std::string_view, GLuint> seen;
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
    for (size_t i = 0; i < remap.size(); ++i) {
        const std::string_view vertex(reinterpret_cast<const char*>(&a.bytes[i * stride]), stride);
        const auto [it, added] = seen.emplace(vertex, static_cast<GLuint>(distinct.size() / stride));
        if (added) distinct.insert(distinct.end(), vertex.begin(), vertex.end());
        remap[i] = it->second;
    }
    indices.resize(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) indices[i] = remap[corners[i]];
    glBindBuffer(GL_ARRAY_BUFFER, a.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(distinct.size()), distinct.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    a.indexed = true;
    a.index_count = static_cast<GLsizei>(indices.size());
}

}  // namespace

// Draws an array of the show's through its own buffers (see cached_array).
void draw_array(GLenum mode, const unsigned char* vertices, int count) {
    if (count <= 0) return;
    if (!drawable_mode(mode)) {
        set_error(GL_INVALID_ENUM);
        return;
    }
    if (!make_objects()) return;
    cached_array& a = array_cache[vertices];
    if (a.vao == 0) {
        glGenVertexArrays(1, &a.vao);
        glGenBuffers(1, &a.vbo);
        glGenBuffers(1, &a.ibo);
        bind_vao(a.vao);
        glBindBuffer(GL_ARRAY_BUFFER, a.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, a.ibo);
        point_attributes();
    }
    bind_vao(a.vao);
    a.last_frame = frame_number;
    const size_t size = static_cast<size_t>(count) * kFloatsPerVertex * sizeof(float);
    const bool changed = a.bytes.size() != size || std::memcmp(a.bytes.data(), vertices, size) != 0;
    if (changed) a.bytes.assign(vertices, vertices + size);
    if (changed || a.mode != mode || a.count != count) upload_array(a, mode, count);
    a.mode = mode;
    a.count = count;
    if (!a.indexed) {
        GLsizei unused = 0;
        draw_bound(mode, count, false, unused);
        return;
    }
    if (a.index_count == 0) return;
    report_flat_shading();
    if (!load_uniforms()) return;
    glDrawElements(GL_TRIANGLES, a.index_count, GL_UNSIGNED_INT, nullptr);
}

// At each frame's clear: arrays not drawn in the last two frames are dropped.
void age_array_cache() {
    ++frame_number;
    for (auto it = array_cache.begin(); it != array_cache.end();) {
        if (frame_number - it->second.last_frame > 2) {
            glDeleteVertexArrays(1, &it->second.vao);
            forget_vao(it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = array_cache.erase(it);
        } else {
            ++it;
        }
    }
}

void forget_array_cache() {
    array_cache.clear();
    frame_number = 0;
}

}  // namespace glff

using namespace glff;

extern "C" {

void glffInterleavedArrays(GLenum format, GLsizei stride, const GLvoid* pointer) {
    if (format != E::T4F_C4F_N3F_V4F) {
        unsupported("interleaved array format", format);
        return;
    }
    g.array = static_cast<const unsigned char*>(pointer);
    g.array_stride = stride != 0 ? stride : static_cast<GLsizei>(kFloatsPerVertex * sizeof(float));
}

void glffDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (first < 0 || count < 0) {
        set_error(GL_INVALID_VALUE);
        return;
    }
    if (!g.array || count == 0) return;
    const size_t packed = kFloatsPerVertex * sizeof(float);
    const unsigned char* start = g.array + static_cast<size_t>(first) * g.array_stride;
    if (static_cast<size_t>(g.array_stride) == packed) {
        draw_array(mode, start, count);
        return;
    }
    static std::vector<float> gathered;
    gathered.resize(static_cast<size_t>(count) * kFloatsPerVertex);
    for (GLsizei i = 0; i < count; ++i)
        std::memcpy(&gathered[static_cast<size_t>(i) * kFloatsPerVertex], start + static_cast<size_t>(i) * g.array_stride,
                    packed);
    draw(mode, gathered.data(), count);
}

}  // extern "C"
