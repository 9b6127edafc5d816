// Writer of 3D Studio release 4 chunk files: the chunk tree and the chunk helpers.
#include "tools/generators/scene3ds/chunk_writer.h"

#include <cstdio>
#include <cstring>

namespace scene3ds {

namespace {

// Writes the low byte first. For example, 0x0102 with 2 bytes becomes 0x02 then 0x01, and higher
// bytes of v beyond the count are dropped.
void put_le(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

chunk& chunk::u8(uint8_t v) {
    put_le(data_, v, 1);
    return *this;
}
chunk& chunk::u16(uint16_t v) {
    put_le(data_, v, 2);
    return *this;
}
chunk& chunk::u32(uint32_t v) {
    put_le(data_, v, 4);
    return *this;
}
chunk& chunk::i32(int32_t v) {
    put_le(data_, static_cast<uint32_t>(v), 4);
    return *this;
}
// The float's bit pattern is copied whole and then written little-endian like any uint32.
chunk& chunk::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_le(data_, bits, 4);
    return *this;
}
chunk& chunk::vec(const vec3& v) { return f32(v.x).f32(v.y).f32(v.z); }
chunk& chunk::str(const std::string& text) {
    data_.append(text);
    data_.push_back('\0');
    return *this;
}
chunk& chunk::raw(const std::string& bytes) {
    data_.append(bytes);
    return *this;
}
// The child is taken by value and moved in, so building a tree in one expression does not copy
// subtrees twice.
chunk& chunk::add(chunk child) {
    children_.push_back(std::move(child));
    return *this;
}
// Only this chunk's header is affected. A parent's size() still counts this chunk's real size.
chunk& chunk::force_length(uint32_t length) {
    forced_ = true;
    forced_length_ = length;
    return *this;
}

// Counts recursively: 6 header bytes plus data plus every child. For example, 2 data bytes and one
// color_f child give 6 + 2 + (6 + 12) = 26.
uint32_t chunk::size() const {
    uint32_t n = 6 + static_cast<uint32_t>(data_.size());
    for (const chunk& c : children_) n += c.size();
    return n;
}

// Children are written after the whole of the own data, so all data calls must describe the bytes
// that precede the sub-chunks. size() is recomputed at every level.
void chunk::append_to(std::string& out) const {
    put_le(out, id_, 2);
    put_le(out, forced_ ? forced_length_ : size(), 4);
    out.append(data_);
    for (const chunk& c : children_) c.append_to(out);
}

std::string chunk::bytes() const {
    std::string out;
    out.reserve(size());
    append_to(out);
    return out;
}

chunk raw_chunk(uint16_t id, const std::string& data) { return chunk(id).raw(data); }

chunk color_f(float r, float g, float b) { return chunk(ID_COLOR_F).f32(r).f32(g).f32(b); }
chunk color_24(rgb8 c) { return chunk(ID_COLOR_24).u8(c.r).u8(c.g).u8(c.b); }
chunk percent(uint16_t value) { return chunk(ID_PERCENT).u16(value); }
// The ambient chunk has no data of its own, only the colour sub-chunk.
chunk ambient_light(float r, float g, float b) { return chunk(ID_AMBIENT_LIGHT).add(color_f(r, g, b)); }

chunk material(const material_desc& m) {
    chunk c(ID_MATERIAL);
    c.add(chunk(ID_MAT_NAME).str(m.name));
    c.add(chunk(ID_MAT_AMBIENT).add(color_24(m.ambient)));
    c.add(chunk(ID_MAT_DIFFUSE).add(color_24(m.diffuse)));
    c.add(chunk(ID_MAT_SPECULAR).add(color_24(m.specular)));
    // A negative transparency means no transparency chunk is written.
    if (m.transparency >= 0)
        c.add(chunk(ID_MAT_TRANSPARENCY).add(percent(static_cast<uint16_t>(m.transparency))));
    if (!m.map.empty()) c.add(chunk(ID_MAT_TEXMAP).add(chunk(ID_MAT_MAPNAME).str(m.map)));
    return c;
}

chunk vertex_list(const std::vector<vec3>& vertices) {
    chunk c(ID_VERTEX_LIST);
    c.u16(static_cast<uint16_t>(vertices.size()));
    for (const vec3& v : vertices) c.vec(v);
    return c;
}

chunk face_material(const face_group& group) {
    chunk c(ID_FACE_MATERIAL);
    // Layout: the zero-terminated material name, a uint16 count, then one uint16 face index each.
    c.str(group.material).u16(static_cast<uint16_t>(group.faces.size()));
    for (uint16_t f : group.faces) c.u16(f);
    return c;
}

chunk face_list(const std::vector<face>& faces, const std::vector<face_group>& groups) {
    chunk c(ID_FACE_LIST);
    c.u16(static_cast<uint16_t>(faces.size()));
    for (const face& f : faces) c.u16(f.a).u16(f.b).u16(f.c).u16(f.flags);
    // Material groups are nested inside the face list, after all the face records.
    for (const face_group& g : groups) c.add(face_material(g));
    return c;
}

chunk tex_coords(const std::vector<float>& uv) {
    chunk c(ID_TEX_COORDS);
    // The count is in pairs (u, v), while every float is written.
    c.u16(static_cast<uint16_t>(uv.size() / 2));
    for (float f : uv) c.f32(f);
    return c;
}

chunk triangle_mesh(const mesh_desc& mesh) {
    chunk c(ID_TRIANGLE_MESH);
    c.add(vertex_list(mesh.vertices));
    c.add(face_list(mesh.faces, mesh.groups));
    if (!mesh.uv.empty()) c.add(tex_coords(mesh.uv));
    return c;
}

chunk object(const std::string& name) { return chunk(ID_OBJECT).str(name); }

chunk light(const vec3& position, float r, float g, float b) {
    return chunk(ID_LIGHT).vec(position).add(color_f(r, g, b));
}

chunk camera(const vec3& eye, const vec3& target, float bank, float lens) {
    return chunk(ID_CAMERA).vec(eye).vec(target).f32(bank).f32(lens);
}

chunk segment(int32_t start, int32_t end) { return chunk(ID_KF_SEGMENT).i32(start).i32(end); }

chunk node_header(const std::string& name, uint16_t flags1, uint16_t flags2, int16_t parent) {
    // The parent is written as its uint16 bit pattern, so -1 becomes 0xFFFF.
    return chunk(ID_KF_NODE_HEADER).str(name).u16(flags1).u16(flags2).u16(static_cast<uint16_t>(parent));
}

chunk position_track(const std::vector<key>& keys, uint16_t track_flags) {
    chunk c(ID_KF_POSITION_TRACK);
    // Layout: the track flags, 8 zero bytes, then the key count as int32.
    c.u16(track_flags).raw(std::string(8, '\0')).i32(static_cast<int32_t>(keys.size()));
    for (const key& k : keys) {
        c.i32(k.frame).u16(k.spline_flags);
        // Bits 0 to 4 match the SPLINE_ flags in order. For example, flags 0x05 write only the
        // tension and bias values.
        for (int bit = 0; bit < 5; ++bit)
            if (k.spline_flags & (1u << bit)) c.f32(k.spline[bit]);
        c.vec(k.position);
    }
    return c;
}

chunk camera_node(const std::string& name, const std::vector<key>& keys) {
    return chunk(ID_KF_CAMERA_NODE).add(node_header(name)).add(position_track(keys));
}

chunk target_node(const std::string& name, const std::vector<key>& keys) {
    return chunk(ID_KF_TARGET_NODE).add(node_header(name)).add(position_track(keys));
}

bool write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "scene3ds: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and its failure (such as a failed flush) also makes
    // the result false.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "scene3ds: error writing %s\n", path.c_str());
    return ok;
}

}  // namespace scene3ds
