// Draws of arrays lit on the CPU, held back so that a run of them under the
// same state reaches the context as one draw: a scene of a few hundred meshes
// under one camera, each with its own material, is then a handful of draws,
// which for a GPU in software is much of a frame's cost. The run's vertices
// (texture coordinate, lit colour, position) and triangles are kept in
// buffers of their own; when the same run comes again only the parts that
// changed are sent. Triangles keep their order, so the picture is the same.
#include <cstring>

#include "glff/internal.h"

namespace glff {

namespace {

constexpr int kMergedFloats = 12;  // texture coordinate, colour, position

// What the held draws share: the unlit variant and its uniforms' values. The
// context's own state (blending, depth, culling, textures) is not here: every
// change to it draws the held ones first.
struct batch_state {
    unsigned key = 0;
    mat4 modelview{}, projection{};
    float fog[3] = {}, fog_color[4] = {}, env_color[4] = {};
};

bool same_state(const batch_state& a, const batch_state& b) {
    return a.key == b.key && std::memcmp(&a.modelview, &b.modelview, sizeof(mat4)) == 0 &&
           std::memcmp(&a.projection, &b.projection, sizeof(mat4)) == 0 &&
           std::memcmp(a.fog, b.fog, sizeof a.fog) == 0 && std::memcmp(a.fog_color, b.fog_color, sizeof a.fog_color) == 0 &&
           std::memcmp(a.env_color, b.env_color, sizeof a.env_color) == 0;
}

struct part_layout {
    unsigned long id, generation;
    size_t vertices, indices;
};

// A run's buffers, kept by its first array.
struct merged_run {
    vertex_objects objects;
    std::vector<part_layout> parts;
    size_t index_count = 0;
    unsigned last_frame = 0;
};

std::vector<batch_part> held;
batch_state held_state;
std::unordered_map<unsigned long, merged_run> runs;
unsigned frame_number = 0;

batch_state current_state() {
    batch_state s;
    variant v = unpack(variant_key(texturing_active()));
    v.lighting = v.local_viewer = v.normalize = v.spot = v.specular = false;
    v.light_count = 0;
    s.key = pack(v);
    s.modelview = g.modelview.back();
    s.projection = g.projection.back();
    if (v.fog_mode != 0) {
        s.fog[0] = g.fog.density, s.fog[1] = g.fog.start, s.fog[2] = g.fog.end;
        std::memcpy(s.fog_color, g.fog.color, sizeof s.fog_color);
    }
    if (v.texturing) std::memcpy(s.env_color, g.texture.env_color, sizeof s.env_color);
    return s;
}

size_t vertex_count(const batch_part& p) { return p.vertices->size() / (kFloatsPerVertex * sizeof(float)); }

// One part's vertices in the run's layout, and its indices moved past the parts before it.
void fill_part(const batch_part& p, GLuint base, std::vector<float>& out, std::vector<GLuint>& indices) {
    const size_t n = vertex_count(p);
    const float* rgba = p.rgba->data();
    const size_t start = out.size();
    out.resize(start + n * kMergedFloats);
    float* o = &out[start];
    for (size_t k = 0; k < n; ++k, o += kMergedFloats) {
        float f[kFloatsPerVertex];
        std::memcpy(f, p.vertices->data() + k * sizeof f, sizeof f);
        std::memcpy(o, f, 4 * sizeof(float));
        std::memcpy(o + 4, rgba + 4 * k, 4 * sizeof(float));
        std::memcpy(o + 8, f + 11, 4 * sizeof(float));
    }
    for (GLuint i : *p.indices) indices.push_back(i + base);
}

void point_merged_attributes() {
    const GLsizei stride = kMergedFloats * sizeof(float);
    const int location[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(location[i]);
        glVertexAttribPointer(location[i], 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<size_t>(i) * 4 * sizeof(float)));
    }
}

// The run's buffers made to hold the held parts: all of them again when the
// parts or their sizes differ from last time, else only the parts that changed.
void update_run(merged_run& r) {
    static std::vector<float> vertices;
    static std::vector<GLuint> indices;
    bool same_layout = r.parts.size() == held.size();
    for (size_t i = 0; same_layout && i < held.size(); ++i)
        same_layout = r.parts[i].id == held[i].id && r.parts[i].vertices == vertex_count(held[i]) &&
                      r.parts[i].indices == held[i].indices->size();
    glBindBuffer(GL_ARRAY_BUFFER, r.objects.vbo);
    if (!same_layout) {
        vertices.clear();
        indices.clear();
        r.parts.clear();
        for (const batch_part& p : held) {
            fill_part(p, static_cast<GLuint>(vertices.size() / kMergedFloats), vertices, indices);
            r.parts.push_back({p.id, p.generation, vertex_count(p), p.indices->size()});
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
        r.index_count = indices.size();
        return;
    }
    size_t first_vertex = 0, first_index = 0;
    for (size_t i = 0; i < held.size(); ++i) {
        part_layout& l = r.parts[i];
        if (l.generation != held[i].generation) {
            vertices.clear();
            indices.clear();
            fill_part(held[i], static_cast<GLuint>(first_vertex), vertices, indices);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first_vertex * kMergedFloats * sizeof(float)),
                            static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data());
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(first_index * sizeof(GLuint)),
                            static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data());
            l.generation = held[i].generation;
        }
        first_vertex += l.vertices;
        first_index += l.indices;
    }
}

}  // namespace

void batch_add(const batch_part& part) {
    const batch_state s = current_state();
    if (!held.empty() && !same_state(s, held_state)) flush_batch();
    if (held.empty()) held_state = s;
    held.push_back(part);
}

bool batch_holds(unsigned long id) {
    for (const batch_part& p : held)
        if (p.id == id) return true;
    return false;
}

bool batch_textured() { return !held.empty() && unpack(held_state.key).texturing; }

void flush_batch() {
    if (held.empty()) return;
    merged_run& r = runs[held.front().id];
    if (r.objects.vao == 0) {
        make_vertex_objects(r.objects);
        point_merged_attributes();
    }
    bind_vao(r.objects.vao);
    update_run(r);
    r.last_frame = frame_number;
    const batch_state& s = held_state;
    held.clear();
    if (!load_unlit_uniforms(s.key, s.modelview, s.projection, s.fog, s.fog_color, s.env_color)) return;
    if (unpack(s.key).texturing) bind_texture_in_context();
    clear_held();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.index_count), GL_UNSIGNED_INT, nullptr);
}

// At each frame's clear: runs not drawn in the last two frames are dropped.
void age_batches() {
    drop_unused(runs, ++frame_number);
}

void forget_batches() {
    held.clear();
    runs.clear();
    frame_number = 0;
}

}  // namespace glff
