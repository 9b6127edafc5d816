// Interleaved arrays and their cache: the show builds its meshes once and
// draws them unchanged every frame, so each array drawn is kept, as its
// distinct vertices and triangles, while it stays unchanged.
//
// Lit by per-vertex lighting whose result does not depend on the eye (no
// specular term) under a rigid modelview, an array's colours are computed on
// the CPU (prelit.cpp), kept until the lighting inputs or the array change,
// and drawn through a batch (batch.cpp) with a shader that does no lighting.
// Otherwise the array is drawn from GL buffers of its own with the shaders
// lighting it.
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>

#include "glff/internal.h"

namespace glff {

namespace {

// The bytes are compared at each draw, so a changed or reused array is taken
// again. An array not drawn for two frames is dropped.
struct cached_array {
    unsigned long id = 0;
    vertex_objects objects;
    std::vector<unsigned char> bytes;
    GLenum mode = 0;
    int count = -1;
    bool indexed = false;         // as distinct vertices plus triangles of indices
    bool buffers_stale = true;    // vbo and ibo not yet given the current vertices
    std::vector<unsigned char> distinct;
    std::vector<GLuint> indices;
    float box[6] = {};            // its positions' bounds (min, max), when `boxed`
    bool boxed = false;           // false when some position has w <= 0
    std::vector<float> lit_key;   // the lighting inputs `lit` was computed from
    std::vector<float> lit;       // RGBA per distinct vertex
    bool lit_valid = false;
    unsigned long generation = 0;  // new whenever distinct, indices or lit change
    unsigned last_frame = 0;
};
std::unordered_map<const void*, cached_array> array_cache;
unsigned frame_number = 0;
unsigned long serial = 0;  // ids and generations, never reused

void bound_positions(cached_array& a) {
    const float* f = reinterpret_cast<const float*>(a.bytes.data());
    const size_t n = a.bytes.size() / (kFloatsPerVertex * sizeof(float));
    a.boxed = n > 0;
    for (size_t i = 0; i < n && a.boxed; ++i, f += kFloatsPerVertex) {
        if (!(f[14] > 0.0f)) a.boxed = false;
        for (int c = 0; c < 3; ++c) {
            const float v = f[11 + c] / f[14];
            if (i == 0 || v < a.box[c]) a.box[c] = v;
            if (i == 0 || v > a.box[3 + c]) a.box[3 + c] = v;
        }
    }
}

// Whether the whole array lies beyond one side of the view volume, so that
// clipping would leave nothing of it: then it is not sent at all (a town seen
// from inside it has most of its meshes behind or beside the camera). Each
// corner of the bounds is taken to clip space; a small margin keeps the
// answer the GPU's whatever its rounding.
bool out_of_view(const cached_array& a) {
    if (!a.boxed) return false;
    static mat4 last_modelview{}, last_projection{}, clip{};
    const mat4& mv = g.modelview.back();
    const mat4& p = g.projection.back();
    if (std::memcmp(&mv, &last_modelview, sizeof mv) != 0 || std::memcmp(&p, &last_projection, sizeof p) != 0) {
        last_modelview = mv;
        last_projection = p;
        clip = multiply(p, mv);
    }
    unsigned outside = 0x3f;  // a bit per side: -x, +x, -y, +y, -z, +z
    for (int k = 0; k < 8 && outside != 0; ++k) {
        const float corner[4] = {a.box[k & 1 ? 3 : 0], a.box[k & 2 ? 4 : 1], a.box[k & 4 ? 5 : 2], 1.0f};
        float c[4];
        transform(clip, corner, c);
        unsigned sides = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float margin = 1e-4f * (std::fabs(c[axis]) + std::fabs(c[3]));
            if (c[axis] < -c[3] - margin) sides |= 1u << (2 * axis);
            if (c[axis] > c[3] + margin) sides |= 2u << (2 * axis);
        }
        outside &= sides;
    }
    return outside != 0;
}

// Triangles and the legacy primitives are kept as each distinct vertex once
// plus triangles of indices: the show's meshes repeat a vertex in every face
// that has it, and a GPU shades an index it has just seen only once, which in
// a software renderer is most of a mesh's cost. Every triangle keeps its
// corners and its order, so the pictures are the same. Other primitives are
// kept as they are.
void index_array(cached_array& a, GLenum mode, int count) {
    static std::vector<GLuint> corners, remap;
    static std::unordered_map<std::string_view, GLuint> seen;
    a.buffers_stale = true;
    a.lit_valid = false;
    a.generation = ++serial;
    bound_positions(a);
    if (mode == GL_TRIANGLES) {
        corners.resize(static_cast<size_t>(count));
        std::iota(corners.begin(), corners.end(), 0u);
    } else if (!legacy_indices(mode, count, corners)) {
        a.indexed = false;
        a.distinct.clear();
        a.indices.clear();
        return;
    }
    const size_t stride = kFloatsPerVertex * sizeof(float);
    seen.clear();
    a.distinct.clear();
    remap.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < remap.size(); ++i) {
        const std::string_view vertex(reinterpret_cast<const char*>(&a.bytes[i * stride]), stride);
        const auto [it, added] = seen.emplace(vertex, static_cast<GLuint>(a.distinct.size() / stride));
        if (added) a.distinct.insert(a.distinct.end(), vertex.begin(), vertex.end());
        remap[i] = it->second;
    }
    a.indices.resize(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) a.indices[i] = remap[corners[i]];
    a.indexed = true;
}

// The array's own buffers for the shaders that light it (its vertex array bound).
void upload_buffers(cached_array& a) {
    if (!a.buffers_stale) return;
    a.buffers_stale = false;
    glBindBuffer(GL_ARRAY_BUFFER, a.objects.vbo);
    if (!a.indexed) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(a.bytes.size()), a.bytes.data(), GL_STATIC_DRAW);
        return;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(a.distinct.size()), a.distinct.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(a.indices.size() * sizeof(GLuint)),
                 a.indices.data(), GL_STATIC_DRAW);
}

// Lit on the CPU and handed to the batch; false when this draw needs the
// shaders' lighting.
bool draw_prelit(cached_array& a) {
    static std::vector<float> key;
    if (!a.indexed || a.indices.empty() || !g.lighting.enabled || !prelit_inputs(key)) return false;
    if (!a.lit_valid || key != a.lit_key) {
        if (batch_holds(a.id)) flush_batch();
        a.lit_key = key;
        light_vertices(key, a.distinct.data(), a.distinct.size() / (kFloatsPerVertex * sizeof(float)), a.lit);
        a.lit_valid = true;
        a.generation = ++serial;
    }
    report_flat_shading();
    batch_add({a.id, a.generation, &a.distinct, &a.lit, &a.indices});
    return true;
}

}  // namespace

// Draws an array of the show's (see cached_array).
void draw_array(GLenum mode, const unsigned char* vertices, int count) {
    if (count <= 0) return;
    if (!drawable_mode(mode)) {
        set_error(GL_INVALID_ENUM);
        return;
    }
    if (!make_objects()) return;
    cached_array& a = array_cache[vertices];
    if (a.id == 0) a.id = ++serial;
    a.last_frame = frame_number;
    const size_t size = static_cast<size_t>(count) * kFloatsPerVertex * sizeof(float);
    const bool changed = a.bytes.size() != size || std::memcmp(a.bytes.data(), vertices, size) != 0;
    if (changed || a.mode != mode || a.count != count) {
        if (batch_holds(a.id)) flush_batch();
        if (changed) a.bytes.assign(vertices, vertices + size);
        index_array(a, mode, count);
    }
    a.mode = mode;
    a.count = count;
    if (out_of_view(a)) return;
    if (draw_prelit(a)) return;

    flush_batch();
    if (a.objects.vao == 0) {
        make_vertex_objects(a.objects);
        point_attributes();
    }
    bind_vao(a.objects.vao);
    upload_buffers(a);
    if (!a.indexed) {
        GLsizei index_count = 0;
        draw_bound(mode, count, true, index_count);
        return;
    }
    if (a.indices.empty()) return;
    report_flat_shading();
    if (!load_uniforms()) return;
    clear_held();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(a.indices.size()), GL_UNSIGNED_INT, nullptr);
}

// At each frame's clear (the batch already drawn): arrays not drawn in the
// last two frames are dropped.
void age_array_cache() {
    drop_unused(array_cache, ++frame_number);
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
    ++layer.legacy_draws;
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

unsigned long glff_legacy_draws(void) { return layer.legacy_draws; }

}  // extern "C"
