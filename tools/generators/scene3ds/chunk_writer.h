// Writer of 3D Studio release 4 chunk files, for the scene generator and for test fixtures.
//
// A file is a tree of chunks. Each chunk is written as a 6-byte header
// (uint16 id, uint32 length counting the header, the chunk's own data and all
// sub-chunks; little-endian, packed), then its own data, then its sub-chunks.
//
// Two levels:
//  - `chunk`: the raw building block. Any id, any data bytes, any children, and
//    an optional forced length, so tests can write deliberately broken files.
//  - helpers (`color_f`, `material`, `triangle_mesh`, `camera_node`, ...): build
//    the chunks the show's reader understands with the usual layouts.
// Nothing here touches the disk except `write_file`.
//
// Example (a file with one material and one mesh):
//   scene3ds::chunk editor(scene3ds::ID_EDITOR);
//   editor.add(scene3ds::material({"Wood", {40, 30, 20}, {200, 150, 90}, {0, 0, 0}, 0, "WOOD.PNG"}));
//   editor.add(scene3ds::object("Box01").add(scene3ds::triangle_mesh(mesh)));
//   scene3ds::chunk file(scene3ds::ID_MAIN);
//   file.add(std::move(editor));
//   std::string bytes = file.bytes();
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace scene3ds {

// Chunk identifiers used by the helpers.
enum : uint16_t {
    ID_MAIN = 0x4D4D,
    ID_EDITOR = 0x3D3D,
    ID_AMBIENT_LIGHT = 0x2100,
    ID_COLOR_F = 0x0010,        // 3 floats
    ID_COLOR_24 = 0x0011,       // 3 bytes
    ID_PERCENT = 0x0030,        // uint16
    ID_MATERIAL = 0xAFFF,
    ID_MAT_NAME = 0xA000,
    ID_MAT_AMBIENT = 0xA010,
    ID_MAT_DIFFUSE = 0xA020,
    ID_MAT_SPECULAR = 0xA030,
    ID_MAT_TRANSPARENCY = 0xA050,
    ID_MAT_TEXMAP = 0xA200,
    ID_MAT_MAPNAME = 0xA300,
    ID_OBJECT = 0x4000,
    ID_TRIANGLE_MESH = 0x4100,
    ID_VERTEX_LIST = 0x4110,
    ID_FACE_LIST = 0x4120,
    ID_FACE_MATERIAL = 0x4130,
    ID_TEX_COORDS = 0x4140,
    ID_LIGHT = 0x4600,
    ID_CAMERA = 0x4700,
    ID_KEYFRAMER = 0xB000,
    ID_KF_CAMERA_NODE = 0xB003,
    ID_KF_TARGET_NODE = 0xB004,
    ID_KF_SEGMENT = 0xB008,
    ID_KF_NODE_HEADER = 0xB010,
    ID_KF_POSITION_TRACK = 0xB020,
};

struct vec3 {
    float x, y, z;
};
struct rgb8 {
    uint8_t r, g, b;
};

// One chunk: id, own data bytes, sub-chunks. Appending functions return *this
// so a chunk can be filled in one expression.
class chunk {
public:
    explicit chunk(uint16_t id) : id_(id) {}

    // Own data (written right after the header, before any sub-chunk).
    chunk& u8(uint8_t v);
    chunk& u16(uint16_t v);
    chunk& u32(uint32_t v);
    chunk& i32(int32_t v);
    chunk& f32(float v);
    chunk& vec(const vec3& v);               // three floats
    chunk& str(const std::string& text);     // the text and a terminating zero
    chunk& raw(const std::string& bytes);    // bytes as they stand

    chunk& add(chunk child);                 // appends a sub-chunk

    // Forces the header's length field to this value instead of the real size
    // (for files whose lengths lie). The bytes written are unchanged.
    chunk& force_length(uint32_t length);

    uint16_t id() const { return id_; }
    const std::string& data() const { return data_; }
    const std::vector<chunk>& children() const { return children_; }
    uint32_t size() const;                   // real size: header + data + children
    std::string bytes() const;               // the serialised chunk
    void append_to(std::string& out) const;  // serialises onto out

private:
    uint16_t id_;
    std::string data_;
    std::vector<chunk> children_;
    bool forced_ = false;
    uint32_t forced_length_ = 0;
};

// A chunk with the given id and data bytes and nothing else.
chunk raw_chunk(uint16_t id, const std::string& data);

// --- Editor section --------------------------------------------------------

chunk color_f(float r, float g, float b);           // 0x0010
chunk color_24(rgb8 c);                             // 0x0011
chunk percent(uint16_t value);                      // 0x0030
chunk ambient_light(float r, float g, float b);     // 0x2100 holding 0x0010

struct material_desc {
    std::string name;
    rgb8 ambient, diffuse, specular;
    int transparency = -1;   // percent; below 0: no 0xA050 chunk
    std::string map;         // texture file name; empty: no 0xA200 chunk
};
// 0xAFFF with name, 0xA010/0xA020/0xA030 (each holding 0x0011), the optional
// transparency 0xA050 (holding 0x0030) and texture map 0xA200 (holding 0xA300).
chunk material(const material_desc& m);

struct face {
    uint16_t a, b, c;     // vertex indices; counter-clockwise seen from the front
    uint16_t flags = 7;   // 3DS edge-visibility flags; the show does not read them
};
struct face_group {
    std::string material;
    std::vector<uint16_t> faces;   // indices into the face list
};
struct mesh_desc {
    std::vector<vec3> vertices;
    std::vector<face> faces;
    std::vector<face_group> groups;     // 0x4130 chunks after the faces
    std::vector<float> uv;              // u, v per vertex; empty: no 0x4140 chunk
};
chunk vertex_list(const std::vector<vec3>& vertices);                                   // 0x4110
chunk face_list(const std::vector<face>& faces, const std::vector<face_group>& groups);  // 0x4120
chunk face_material(const face_group& group);                                           // 0x4130
chunk tex_coords(const std::vector<float>& uv);                                         // 0x4140
chunk triangle_mesh(const mesh_desc& mesh);                                             // 0x4100

// Object block 0x4000 with the name as its data; add 0x4100, 0x4600 or 0x4700 to it.
chunk object(const std::string& name);
chunk light(const vec3& position, float r, float g, float b);   // 0x4600 holding 0x0010
chunk camera(const vec3& eye, const vec3& target, float bank, float lens);  // 0x4700

// --- Keyframer section -----------------------------------------------------

enum : uint16_t {
    SPLINE_TENSION = 0x01,
    SPLINE_CONTINUITY = 0x02,
    SPLINE_BIAS = 0x04,
    SPLINE_EASE_TO = 0x08,
    SPLINE_EASE_FROM = 0x10,
};
struct key {
    int32_t frame;
    vec3 position;
    uint16_t spline_flags = 0;
    // tension, continuity, bias, ease to, ease from; only those whose flag
    // bit is set are written, in this order.
    float spline[5] = {0, 0, 0, 0, 0};
};

chunk segment(int32_t start, int32_t end);   // 0xB008
// 0xB010: name, uint16 flags1, uint16 flags2, int16 parent (-1: none).
chunk node_header(const std::string& name, uint16_t flags1 = 0, uint16_t flags2 = 0, int16_t parent = -1);
// 0xB020: uint16 track flags, 8 zero bytes, int32 key count, the keys.
chunk position_track(const std::vector<key>& keys, uint16_t track_flags = 0);
// 0xB003 / 0xB004: a node header and a position track.
chunk camera_node(const std::string& name, const std::vector<key>& keys);
chunk target_node(const std::string& name, const std::vector<key>& keys);

// Writes bytes to path; false (with a line on stderr) when it cannot.
bool write_file(const std::string& path, const std::string& bytes);

}  // namespace scene3ds
