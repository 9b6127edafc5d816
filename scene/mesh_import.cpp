// Triangle-mesh import: flat face normals, per-vertex texture coordinates and
// one element per face material group plus one for the remaining faces.
#include "scene/mesh_import.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ogl/element.h"
#include "scene/bytes_le.h"
#include "scene/format3ds.h"
#include "scene/loader3ds.h"
#include "scene/object.h"
#include "scene/ogl_log.h"
#include "scene/scene.h"

using namespace format3ds;

namespace {

// One triangle corner in the form handed to an element. The table is value-initialized, so uv
// stays (0, 0) when the mesh has no mapping list or the vertex has no coordinate.
struct corner {
    float pos[3];
    float norm[3];
    float uv[2];
};

// One face of the file; `valid` is false for a face that could not be read.
struct face_entry {
    corner c[3];
    // Set once a material group has emitted the face, so the element for ungrouped faces leaves it
    // out.
    bool used;
    bool valid;
};

// A list chunk (vertex, face or mapping list) whose uint16 count and records
// of record_size bytes follow the header; count is what the file says, fit
// how many records lie inside the chunk.
struct record_list {
    const unsigned char* chunk = nullptr;
    const unsigned char* records = nullptr;
    size_t count = 0;
    size_t fit = 0;
};

// Searches the mesh's sub-chunks, which start after its 6-byte header. A list chunk too short to
// hold its uint16 count yields an empty list (null chunk), and the caller treats that list as
// absent. Example: a 58-byte vertex chunk has 50 record bytes, so fit is 50 / 12 = 4.
record_list find_list(loader3ds& loader, const unsigned char* mesh, uint16_t id, size_t record_size) {
    record_list list;
    const unsigned char* c = loader.find_chunk(mesh, id, loader.at(mesh, 6));
    if (!c || !loader.holds(c, 6, 2)) return list;
    list.chunk = c;
    list.records = c + 8;
    list.count = bytes_le::u16(c + 6);
    list.fit = static_cast<size_t>(loader.chunk_end(c) - list.records) / record_size;
    return list;
}

// Depth testing with GL_LESS and the given front material; material is null for the ungrouped
// faces. begin() opens the element so that emit_face calls can follow until keep_element compiles
// it.
ogl_triangles* new_element(const ogl_material* material) {
    ogl_triangles* e = new ogl_triangles;
    e->depth_test = true;
    e->depth_func = GL_LESS;
    e->set_front_material(material);
    e->begin();
    return e;
}

// Texture coordinate and normal are set before each vertex call, the order in which immediate-mode
// GL attaches attributes to the vertex that follows.
void emit_face(ogl_triangles* e, const face_entry& f) {
    for (const corner& k : f.c) {
        e->tex_coord2f(k.uv[0], k.uv[1]);
        e->normal3f(k.norm[0], k.norm[1], k.norm[2]);
        e->vertex3f(k.pos[0], k.pos[1], k.pos[2]);
    }
}

// Compiles e and hands it to the object, or drops it when it has no vertices.
void keep_element(ogl_object* object, ogl_triangles* e) {
    // add_element refuses an element that compiled to no vertices. Ownership then stays here, so
    // the element is deleted.
    e->compile();
    if (!add_element(object, e)) delete e;
}

// Computes the normal as the cross product of edges p0→p1 and p0→p2, normalized. Example:
// p0=(0,0,0), p1=(1,0,0), p2=(0,1,0) gives (0,0,1). A degenerate face of zero area gets (1,0,0)
// instead of a division by zero.
void flat_normal(face_entry& f) {
    const float* p0 = f.c[0].pos;
    const float* p1 = f.c[1].pos;
    const float* p2 = f.c[2].pos;
    const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0.0f) {
        for (float& v : n) v /= length;
    } else {
        n[0] = 1.0f;
        n[1] = 0.0f;
        n[2] = 0.0f;
    }
    for (corner& k : f.c) std::copy(n, n + 3, k.norm);
}

}  // namespace

void import_mesh(loader3ds& loader, ogl_scene* scene, std::ostream& log, const unsigned char* block, const char* name,
                 const unsigned char* first_sub) {
    using ogl_log::endl;
    log << "A mesh. ";
    const unsigned char* mesh = loader.find_chunk(block, ID_TRIANGLE_MESH, first_sub);
    if (!mesh) return;
    const record_list vertices = find_list(loader, mesh, ID_VERTEX_LIST, 12);
    const record_list faces = find_list(loader, mesh, ID_FACE_LIST, 8);
    const record_list mapping = find_list(loader, mesh, ID_TEX_COORDS, 8);
    // Both the vertex and the face lists are needed; the mapping list is optional.
    if (!vertices.chunk || !faces.chunk) return;

    log << "(" << vertices.count << " vertices, " << faces.count << " faces" << ")";
    if (mapping.chunk) log << " mapped.";
    log << endl;
    // The object is added before any face is read, so it remains even when every element turns out
    // empty and is dropped.
    ogl_object* object = scene->add_object(name);

    // Counts are clamped to the records inside the chunk. Texture coordinates are looked up by
    // vertex index among those that fit, whatever the mapping count says.
    const size_t vertex_count = std::min(vertices.count, vertices.fit);
    const size_t face_count = std::min(faces.count, faces.fit);
    const size_t uv_count = mapping.chunk ? mapping.fit : 0;
    std::vector<face_entry> table(face_count, face_entry{});
    // Faces the file claims but does not hold. Example: count 100 with data for 90 records starts
    // the skipped count at 10.
    size_t faces_skipped = faces.count - face_count;
    size_t corners_unmapped = 0;
    for (size_t f = 0; f < face_count; ++f) {
        face_entry& entry = table[f];
        // An 8-byte record holds three uint16 vertex indices. The fourth uint16 is not read.
        const unsigned char* record = faces.records + 8 * f;
        entry.valid = true;
        for (int k = 0; k < 3; ++k) {
            const size_t v = bytes_le::u16(record + 2 * k);
            // One out-of-range index invalidates the whole face. Corners already filled are kept,
            // but the face is never emitted.
            if (v >= vertex_count) {
                entry.valid = false;
                break;
            }
            for (int c = 0; c < 3; ++c) entry.c[k].pos[c] = bytes_le::f32(vertices.records + 12 * v + 4 * c);
            if (!mapping.chunk) continue;
            if (v < uv_count) {
                entry.c[k].uv[0] = bytes_le::f32(mapping.records + 8 * v);
                entry.c[k].uv[1] = bytes_le::f32(mapping.records + 8 * v + 4);
            } else {
                ++corners_unmapped;
            }
        }
        if (entry.valid)
            flat_normal(entry);
        else
            ++faces_skipped;
    }

    // The groups follow the faces the file says it has.
    const unsigned char* groups_start = loader.at(faces.chunk, 8 + 8 * faces.count);
    // at() clamps to the chunk's end when the face count overstates the data, so the walk then
    // finds no groups.
    ogl_list<chunk3ds> groups = loader.list_chunks(faces.chunk, ID_FACE_MATERIAL, groups_start);
    size_t group_indices_skipped = 0;
    if (groups.count > 0) log << "    Materials: ";
    for (auto* n = groups.head; n; n = n->next) {
        const unsigned char* g = n->value.chunk;
        const unsigned char* after = nullptr;
        const std::string material = loader.text_at(g, 6, &after);
        log << material;
        ogl_material* mat = scene->find_material(material.c_str());
        const unsigned char* g_end = loader.chunk_end(g);
        // The group's face count is read only when two bytes remain after the name; otherwise the
        // group lists nothing.
        const size_t listed = g_end - after >= 2 ? bytes_le::u16(after) : 0;
        log << " (" << listed << "), ";

        ogl_triangles* e = new_element(mat);
        const unsigned char* indices = after + 2;
        // Example: 7 bytes after the name leave 5 index bytes, so 2 indices are readable. A listed
        // count of 4 then adds 2 to the skipped indices at j = 2.
        const size_t readable = g_end - after >= 2 ? static_cast<size_t>(g_end - indices) / 2 : 0;
        for (size_t j = 0; j < listed; ++j) {
            if (j >= readable) {
                group_indices_skipped += listed - j;
                break;
            }
            const size_t f = bytes_le::u16(indices + 2 * j);
            if (f >= face_count) {
                ++group_indices_skipped;
                continue;
            }
            if (!table[f].valid) continue;  // counted with the skipped faces
            emit_face(e, table[f]);
            // A face named by two groups is emitted into both elements.
            table[f].used = true;
        }
        keep_element(object, e);
    }
    if (groups.count > 0) log << endl;

    ogl_triangles* rest = new_element(nullptr);
    for (const face_entry& entry : table)
        if (entry.valid && !entry.used) emit_face(rest, entry);
    // The remaining valid faces, in face order, without a material.
    keep_element(object, rest);

    if (faces_skipped > 0) log << "    Faces skipped: " << faces_skipped << endl;
    if (group_indices_skipped > 0) log << "    Group face indices skipped: " << group_indices_skipped << endl;
    if (corners_unmapped > 0) log << "    Corners without texture coordinates: " << corners_unmapped << endl;
}
