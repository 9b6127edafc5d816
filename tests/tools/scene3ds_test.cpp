// The 3D Studio chunk writer's exact bytes, and the generated town read back
// from its bytes: budget, indices, texture names, cameras and their flights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ogl/track.h"
#include "tools/generators/scene3ds/chunk_writer.h"
#include "tools/generators/scene3ds/town.h"

using namespace scene3ds;

namespace {

// "4D 4D 06 00" -> the bytes.
std::string hex(const char* text) {
    // Walks the text two characters at a time, so every byte must be written as exactly two hex
    // digits. For example, "4D 4D | 06" gives the bytes 0x4D, 0x4D and 0x06.
    std::string out;
    for (const char* p = text; *p;) {
        // Spaces and '|' only make the expected strings readable: the '|' marks where one chunk
        // ends and the next begins, and neither produces a byte.
        if (std::isspace(static_cast<unsigned char>(*p)) || *p == '|') {
            ++p;
            continue;
        }
        // Parses the two characters at p as one base-16 value.
        out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// Prints each byte as two upper-case hex digits and a space. Tests compare these strings rather
// than raw bytes, so a failure shows readable bytes in gtest's diff.
std::string as_hex(const std::string& bytes) {
    std::string out;
    // Three characters plus snprintf's terminator fill the buffer exactly.
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// Builds a position key for the track tests. Only the first five spline values are copied; when
// spline is empty, the key's spline array keeps its defaults.
key make_key(int32_t frame, vec3 p, uint16_t flags = 0, std::vector<float> spline = {}) {
    key k;
    k.frame = frame;
    k.position = p;
    k.spline_flags = flags;
    // Which of these floats the writer actually emits depends on the flag bits, not on how many
    // values are given here.
    for (size_t i = 0; i < spline.size() && i < 5; ++i) k.spline[i] = spline[i];
    return k;
}

// One expected encoding: a label for SCOPED_TRACE, the chunk as built, and its bytes as hex text
// for hex() to turn back into bytes.
struct byte_case {
    const char* what;
    chunk built;
    const char* expected;
};

// Floats: 1.0 = 00 00 80 3F, 0.5 = 00 00 00 3F, 2.0 = 00 00 00 40, 3.0 = 00 00 40 40, 0.25 = 00 00 80 3E.
TEST(ChunkWriter, WritesExactBytes) {
    // Each header is a little-endian 16-bit id and a 32-bit length that counts the six header
    // bytes. For example, the raw chunk has 6 + 2 = 8 bytes. In the nested case, 12 float bytes
    // give a colour of 18, the editor chunk 24 and the main chunk 30, which is 0x1E. The material
    // with a map is 8 + 3 × 15 + 14 + 18 + 6 = 91, which is 0x5B. The track with flags 05 writes
    // spline[0] and spline[2] and skips the 9. That makes its second key 26 bytes and the whole
    // track 64.
    const byte_case cases[] = {
        {"raw chunk", raw_chunk(0x1234, "ab"), "34 12 08 00 00 00 61 62"},
        {"forced length keeps the bytes", raw_chunk(0xAFFF, "x").force_length(3), "FF AF 03 00 00 00 78"},
        {"lengths count every nested level",
         chunk(ID_MAIN).add(chunk(ID_EDITOR).add(color_f(1, 0.5f, 0))),
         "4D 4D 1E 00 00 00 | 3D 3D 18 00 00 00 | 10 00 12 00 00 00 00 00 80 3F 00 00 00 3F 00 00 00 00"},
        {"own data comes before sub-chunks", object("Box").add(raw_chunk(ID_TRIANGLE_MESH, "")),
         "00 40 10 00 00 00 42 6F 78 00 | 00 41 06 00 00 00"},
        {"material with transparency and map",
         material({"M", {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 50, "A.PNG"}),
         "FF AF 5B 00 00 00 | 00 A0 08 00 00 00 4D 00"
         "| 10 A0 0F 00 00 00 11 00 09 00 00 00 01 02 03"
         "| 20 A0 0F 00 00 00 11 00 09 00 00 00 04 05 06"
         "| 30 A0 0F 00 00 00 11 00 09 00 00 00 07 08 09"
         "| 50 A0 0E 00 00 00 30 00 08 00 00 00 32 00"
         "| 00 A2 12 00 00 00 00 A3 0C 00 00 00 41 2E 50 4E 47 00"},
        {"material without transparency or map", material({"M", {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, -1, ""}),
         "FF AF 3B 00 00 00 | 00 A0 08 00 00 00 4D 00"
         "| 10 A0 0F 00 00 00 11 00 09 00 00 00 01 02 03"
         "| 20 A0 0F 00 00 00 11 00 09 00 00 00 04 05 06"
         "| 30 A0 0F 00 00 00 11 00 09 00 00 00 07 08 09"},
        {"face list: faces, then groups", face_list({{0, 1, 2, 7}}, {{"G", {0}}}),
         "20 41 1C 00 00 00 01 00 | 00 00 01 00 02 00 07 00 | 30 41 0C 00 00 00 47 00 01 00 00 00"},
        {"texture coordinates", tex_coords({0.5f, 1.0f}), "40 41 10 00 00 00 01 00 00 00 00 3F 00 00 80 3F"},
        {"light with its colour", light({1, 2, 3}, 1, 0, 0.5f),
         "00 46 24 00 00 00 00 00 80 3F 00 00 00 40 00 00 40 40"
         "| 10 00 12 00 00 00 00 00 80 3F 00 00 00 00 00 00 00 3F"},
        {"segment", segment(0, 300), "08 B0 0E 00 00 00 00 00 00 00 2C 01 00 00"},
        {"node header", node_header("C1"), "10 B0 0F 00 00 00 43 31 00 00 00 00 00 FF FF"},
        {"track keys with and without spline floats",
         position_track({make_key(0, {1, 2, 3}), make_key(10, {1, 1, 1}, SPLINE_TENSION | SPLINE_BIAS, {0.5f, 9, 0.25f})},
                        0x0003),
         "20 B0 40 00 00 00 03 00 00 00 00 00 00 00 00 00 02 00 00 00"
         "| 00 00 00 00 00 00 00 00 80 3F 00 00 00 40 00 00 40 40"
         "| 0A 00 00 00 05 00 00 00 00 3F 00 00 80 3E 00 00 80 3F 00 00 80 3F 00 00 80 3F"},
        {"every spline float, in flag order",
         position_track({make_key(1, {0, 0, 0}, 0x1F, {1, 2, 3, 0.5f, 0.25f})}),
         "20 B0 3A 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00"
         "| 01 00 00 00 1F 00 00 00 80 3F 00 00 00 40 00 00 40 40 00 00 00 3F 00 00 80 3E"
         "| 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    // The trace label names the failing case, since every case shares one EXPECT line.
    for (const byte_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(as_hex(c.built.bytes()), as_hex(hex(c.expected)));
    }
}

// A camera node and a target node must each be exactly a chunk of their id holding the node header
// and then the position track. That order is the one read_back and the show's reader rely on.
TEST(ChunkWriter, CameraNodesHoldHeaderThenTrack) {
    const std::vector<key> keys = {make_key(0, {1, 2, 3}), make_key(5, {4, 5, 6})};
    for (uint16_t id : {ID_KF_CAMERA_NODE, ID_KF_TARGET_NODE}) {
        const chunk node = id == ID_KF_CAMERA_NODE ? camera_node("Cam", keys) : target_node("Cam", keys);
        const std::string expected = chunk(id).add(node_header("Cam")).add(position_track(keys)).bytes();
        EXPECT_EQ(as_hex(node.bytes()), as_hex(expected));
    }
}

// --- The town, read back from its bytes --------------------------------------

uint16_t u16_at(const std::string& b, size_t p) {
    // Little-endian. Each byte is cast to unsigned char first, so bytes of 0x80 and above do not
    // sign-extend. For example, the bytes 34 12 give 0x1234.
    return static_cast<uint16_t>(static_cast<unsigned char>(b[p]) | static_cast<unsigned char>(b[p + 1]) << 8);
}
uint32_t u32_at(const std::string& b, size_t p) {
    // Two little-endian halves, low half first. For example, the bytes 5B 00 00 00 give 91.
    return static_cast<uint32_t>(u16_at(b, p)) | static_cast<uint32_t>(u16_at(b, p + 2)) << 16;
}
float f32_at(const std::string& b, size_t p) {
    // Reinterprets the four file bytes as the host's float. memcpy avoids the aliasing rules that
    // a pointer cast would break.
    const uint32_t bits = u32_at(b, p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

struct v3 {
    float x, y, z;
};
v3 sub(v3 a, v3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Right-handed cross product. The tests use its direction for face normals and its length to
// detect zero-area faces.
v3 cross(v3 a, v3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(v3 a, v3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(v3 a) { return std::sqrt(dot(a, a)); }

// One triangle mesh as decoded from the file.
struct read_mesh {
    std::string name;
    std::vector<v3> vertices;
    std::vector<uint16_t> faces;   // 3 per face
    std::vector<std::pair<std::string, std::vector<uint16_t>>> groups;
    // Stays -1 when the mesh has no texture-coordinate chunk, so a missing chunk fails the
    // one-per-vertex check.
    int uv_pairs = -1;
};
// A keyframer camera or target node. The id tells the two apart, because both kinds carry the
// camera's name.
struct read_node {
    uint16_t id;
    std::string name;
    // Key frames in the order they were stored; the tests check that they increase strictly.
    std::vector<int32_t> frames;
    std::unique_ptr<ogl_dvector3f_linear_framed> path;   // sampled by the show's sampler
};
struct read_town {
    // Each material's name, and its texture map name, which stays empty when the material has no
    // map.
    std::vector<std::pair<std::string, std::string>> materials;   // name, map
    std::vector<read_mesh> meshes;
    std::vector<std::string> cameras, lights;
    // last_frame starts below first_frame, so a file without a segment chunk fails the test that
    // needs the segment to be longer than 100 frames.
    int32_t first_frame = 0, last_frame = -1;
    std::vector<read_node> nodes;
};

// Sub-chunks of the chunk at p whose sub-chunks start at start; each must fit its parent.
std::vector<size_t> subchunks(const std::string& b, size_t p, size_t start) {
    std::vector<size_t> out;
    const size_t end = p + u32_at(b, p + 2);
    EXPECT_LE(end, b.size());
    // A child needs at least six header bytes. A length under 6 or one past the parent's end is
    // reported and ends the walk, so a zero length cannot loop forever.
    for (size_t q = start; q + 6 <= end;) {
        const uint32_t len = u32_at(b, q + 2);
        EXPECT_GE(len, 6u);
        EXPECT_LE(q + len, end) << "chunk " << std::hex << u16_at(b, q) << " runs past its parent";
        if (len < 6 || q + len > end) break;
        out.push_back(q);
        q += len;
    }
    return out;
}

// Reads up to the first NUL. c_str() ends the buffer with a NUL, so a name that lacks one still
// stops at the end of the file.
std::string text_at(const std::string& b, size_t p) { return std::string(b.c_str() + p); }

// Descends from the main chunk into the editor part (materials, objects and their lights, cameras
// and meshes) and the keyframer part (segment, camera and target nodes). Any chunk id it does not
// know is skipped.
read_town read_back(const std::string& b) {
    read_town t;
    EXPECT_EQ(u16_at(b, 0), ID_MAIN);
    // The main chunk's length must cover the whole file.
    EXPECT_EQ(u32_at(b, 2), b.size());
    // The segment's length in frames, which sample_track needs. It is set only when the segment
    // chunk comes before the nodes in the keyframer.
    int32_t frames = 0;
    for (size_t top : subchunks(b, 0, 6)) {
        if (u16_at(b, top) == ID_EDITOR) {
            for (size_t c : subchunks(b, top, top + 6)) {
                if (u16_at(b, c) == ID_MATERIAL) {
                    std::string name, map;
                    for (size_t m : subchunks(b, c, c + 6)) {
                        if (u16_at(b, m) == ID_MAT_NAME) name = text_at(b, m + 6);
                        if (u16_at(b, m) == ID_MAT_TEXMAP)
                            for (size_t n : subchunks(b, m, m + 6))
                                if (u16_at(b, n) == ID_MAT_MAPNAME) map = text_at(b, n + 6);
                    }
                    t.materials.push_back({name, map});
                }
                if (u16_at(b, c) != ID_OBJECT) continue;
                const std::string name = text_at(b, c + 6);
                // An object's children start after its NUL-terminated name. For example, "Box"
                // puts them 6 + 4 bytes in.
                for (size_t o : subchunks(b, c, c + 6 + name.size() + 1)) {
                    if (u16_at(b, o) == ID_LIGHT) t.lights.push_back(name);
                    if (u16_at(b, o) == ID_CAMERA) t.cameras.push_back(name);
                    if (u16_at(b, o) != ID_TRIANGLE_MESH) continue;
                    read_mesh m;
                    m.name = name;
                    for (size_t s : subchunks(b, o, o + 6)) {
                        // Vertex, texture and face lists all begin with a 16-bit count. It is read
                        // for every child but used only by the vertex and face lists.
                        const uint16_t count = u16_at(b, s + 6);
                        if (u16_at(b, s) == ID_VERTEX_LIST)
                            for (size_t i = 0; i < count; ++i)
                                m.vertices.push_back({f32_at(b, s + 8 + 12 * i), f32_at(b, s + 12 + 12 * i), f32_at(b, s + 16 + 12 * i)});
                        // Texture coordinates are two floats each, after the 6-byte header and the
                        // 2-byte count. For example, a length of 16 gives (16 - 8) / 8 = 1 pair.
                        if (u16_at(b, s) == ID_TEX_COORDS) m.uv_pairs = static_cast<int>((u32_at(b, s + 2) - 8) / 8);
                        if (u16_at(b, s) != ID_FACE_LIST) continue;
                        // Faces are 8 bytes each: three vertex indices and a flag word, which is
                        // dropped here.
                        for (size_t i = 0; i < count; ++i)
                            for (int k = 0; k < 3; ++k) m.faces.push_back(u16_at(b, s + 8 + 8 * i + 2 * k));
                        // Material groups follow the face records. Each holds a name, its NUL, a
                        // 16-bit count and that many face indices.
                        for (size_t g : subchunks(b, s, s + 8 + 8 * count)) {
                            const std::string material = text_at(b, g + 6);
                            const size_t at = g + 6 + material.size() + 1;
                            std::vector<uint16_t> list;
                            for (size_t i = 0; i < u16_at(b, at); ++i) list.push_back(u16_at(b, at + 2 + 2 * i));
                            m.groups.push_back({material, list});
                        }
                    }
                    t.meshes.push_back(std::move(m));
                }
            }
        }
        if (u16_at(b, top) != ID_KEYFRAMER) continue;
        for (size_t c : subchunks(b, top, top + 6)) {
            if (u16_at(b, c) == ID_KF_SEGMENT) {
                // The segment holds the start and end frames as two 32-bit values after its
                // header.
                t.first_frame = static_cast<int32_t>(u32_at(b, c + 6));
                t.last_frame = static_cast<int32_t>(u32_at(b, c + 10));
                frames = t.last_frame - t.first_frame;
            }
            if (u16_at(b, c) != ID_KF_CAMERA_NODE && u16_at(b, c) != ID_KF_TARGET_NODE) continue;
            read_node node;
            node.id = u16_at(b, c);
            for (size_t s : subchunks(b, c, c + 6)) {
                if (u16_at(b, s) == ID_KF_NODE_HEADER) node.name = text_at(b, s + 6);
                if (u16_at(b, s) != ID_KF_POSITION_TRACK) continue;
                // Track layout: header (6), flags (2), eight more bytes, then a 32-bit key count
                // at offset 16. The keys start at offset 20.
                const int32_t count = static_cast<int32_t>(u32_at(b, s + 16));
                size_t k = s + 20;
                for (int32_t i = 0; i < count; ++i) {
                    node.frames.push_back(static_cast<int32_t>(u32_at(b, k)));
                    // A key's size depends on its own flag word, 4 bytes in, because each set
                    // spline bit adds one float.
                    k += key_size(u16_at(b, k + 4));
                }
                // If the key sizes disagree with the chunk length, the walk ends elsewhere and the
                // track is reported here.
                EXPECT_EQ(k, s + u32_at(b, s + 2)) << "keys fill the track exactly";
                const unsigned char* bytes = reinterpret_cast<const unsigned char*>(b.data());
                // Hands the raw key bytes to the show's sampler, so the tests see the same path
                // the show flies. The node owns the result.
                node.path.reset(sample_track(frames, count, bytes + s + 20, bytes + s + u32_at(b, s + 2), t.first_frame));
            }
            t.nodes.push_back(std::move(node));
        }
    }
    return t;
}

// The five cameras that every flight test expects, each to appear once.
const char* const CAMERAS[] = {"Camera01", "Camera02", "Camera03", "Camera04", "Camera05"};
// The eight texture files that the map names must cover, in lower case.
const char* const TEXTURES[] = {"elektrik.png", "forsale.png", "mesto.png", "okvetie2.png",
                                "svetlo.png",   "tycinky.png", "trava.png", "wood.png"};

// Builds and parses the town once per suite. The parse reads bytes_, so the two must be created in
// this order.
class Town : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bytes_ = new std::string(town_file(build_town()));
        town_ = new read_town(read_back(*bytes_));
    }
    static void TearDownTestSuite() {
        delete town_;
        delete bytes_;
    }
    // First node that matches both id and name, or nullptr when none does.
    static const read_node* node(uint16_t id, const std::string& name) {
        for (const read_node& n : town_->nodes)
            if (n.id == id && n.name == name) return &n;
        return nullptr;
    }
    // Eye and target at a path position, as the show's cameras read them.
    static v3 at(const read_node* n, double t) { return {n->path->x(t), n->path->y(t), n->path->z(t)}; }

    static std::string* bytes_;
    static read_town* town_;
};
std::string* Town::bytes_ = nullptr;
read_town* Town::town_ = nullptr;

// Building the town must be deterministic: a second build yields the same file, byte for byte.
TEST_F(Town, SameBytesOnEveryBuild) {
    EXPECT_EQ(town_file(build_town()), *bytes_);
}

// Checks each mesh's indices, groups and faces, then checks the town's total triangle count
// against its budget.
TEST_F(Town, MeshesAreWithinBudgetAndConsistent) {
    size_t triangles = 0;
    std::set<std::string> material_names;
    for (const auto& m : town_->materials) material_names.insert(m.first);
    for (const read_mesh& m : town_->meshes) {
        SCOPED_TRACE(m.name);
        const size_t faces = m.faces.size() / 3;
        triangles += faces;
        EXPECT_GT(faces, 0u);
        EXPECT_EQ(m.uv_pairs, static_cast<int>(m.vertices.size())) << "one texture coordinate per vertex";
        for (uint16_t i : m.faces) ASSERT_LT(i, m.vertices.size());
        std::vector<int> used(faces, 0);
        for (const auto& g : m.groups) {
            EXPECT_TRUE(material_names.count(g.first)) << "group names unknown material " << g.first;
            for (uint16_t f : g.second) {
                ASSERT_LT(f, faces);
                ++used[f];
            }
        }
        // Counting exactly the entries equal to 1 catches both kinds of fault: faces left out of
        // every group (0) and faces in two groups (2).
        EXPECT_EQ(std::count(used.begin(), used.end(), 1), static_cast<long>(faces)) << "every face in exactly one group";
        for (size_t f = 0; f < faces; ++f) {
            const v3 n = cross(sub(m.vertices[m.faces[3 * f + 1]], m.vertices[m.faces[3 * f]]),
                               sub(m.vertices[m.faces[3 * f + 2]], m.vertices[m.faces[3 * f]]));
            EXPECT_GT(length(n), 0.0f) << "degenerate face " << f;
        }
    }
    // Total triangles must lie between 1001 and 10000.
    EXPECT_LE(triangles, 10000u);
    EXPECT_GT(triangles, 1000u);
}

// Map names may use any letter case but must name only the eight textures, must use all of them,
// and at least one must not already be lower case.
TEST_F(Town, MapNamesFindTheEightTexturesInAnyCase) {
    std::set<std::string> found;
    bool mixed_case = false;
    for (const auto& m : town_->materials) {
        if (m.second.empty()) continue;
        std::string lower = m.second;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        mixed_case = mixed_case || lower != m.second;
        const bool known = std::find_if(std::begin(TEXTURES), std::end(TEXTURES),
                                        [&](const char* t) { return lower == t; }) != std::end(TEXTURES);
        EXPECT_TRUE(known) << m.second;
        // Twelve characters is the longest 8.3 name, such as "okvetie2.png".
        EXPECT_LE(m.second.size(), 12u) << "8.3 name " << m.second;
        found.insert(lower);
    }
    EXPECT_EQ(found.size(), 8u);
    EXPECT_TRUE(mixed_case);
}

// The segment must be longer than 100 frames, and the town must have between one and eight lights.
TEST_F(Town, FiveCamerasFlyTheWholeSegment) {
    ASSERT_GT(town_->last_frame - town_->first_frame, 100);
    EXPECT_FALSE(town_->lights.empty());
    EXPECT_LE(town_->lights.size(), 8u);
    for (const char* name : CAMERAS) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::count(town_->cameras.begin(), town_->cameras.end(), name), 1);
        for (uint16_t id : {ID_KF_CAMERA_NODE, ID_KF_TARGET_NODE}) {
            const read_node* n = node(id, name);
            ASSERT_NE(n, nullptr);
            ASSERT_GE(n->frames.size(), 3u);
            // Together with the adjacent_find check below, this makes the frames strictly
            // increasing.
            EXPECT_TRUE(std::is_sorted(n->frames.begin(), n->frames.end()));
            EXPECT_EQ(std::adjacent_find(n->frames.begin(), n->frames.end()), n->frames.end()) << "two keys on one frame";
            EXPECT_EQ(n->frames.front(), town_->first_frame);
            // The last key may lie beyond the segment's end, but not before it, so every frame of
            // the segment is covered.
            EXPECT_GE(n->frames.back(), town_->last_frame);
            ASSERT_NE(n->path, nullptr);
        }
    }
}

// The eye never comes closer to a face than the near plane, never crosses one
// between two samples, and never looks straight up or down.
TEST_F(Town, FlightsStayClearOfGeometry) {
    // Each face's corners, its unit normal and its bounding box. The box lets the clearance check
    // skip faces that are far away.
    struct tri {
        v3 a, b, c, n, lo, hi;
    };
    std::vector<tri> tris;
    for (const read_mesh& m : town_->meshes)
        for (size_t f = 0; f + 2 < m.faces.size(); f += 3) {
            tri t{m.vertices[m.faces[f]], m.vertices[m.faces[f + 1]], m.vertices[m.faces[f + 2]], {}, {}, {}};
            t.n = cross(sub(t.b, t.a), sub(t.c, t.a));
            // The mesh test above rejects zero-length normals, so this division is by a non-zero
            // length.
            t.n = {t.n.x / length(t.n), t.n.y / length(t.n), t.n.z / length(t.n)};
            t.lo = {std::min({t.a.x, t.b.x, t.c.x}), std::min({t.a.y, t.b.y, t.c.y}), std::min({t.a.z, t.b.z, t.c.z})};
            t.hi = {std::max({t.a.x, t.b.x, t.c.x}), std::max({t.a.y, t.b.y, t.c.y}), std::max({t.a.z, t.b.z, t.c.z})};
            tris.push_back(t);
        }
    // In scene units, this is the distance the eye must keep from the plane of any face whose
    // expanded box it enters.
    const float clearance = 2.0f;
    for (const char* name : CAMERAS) {
        SCOPED_TRACE(name);
        const read_node* eye = node(ID_KF_CAMERA_NODE, name);
        const read_node* target = node(ID_KF_TARGET_NODE, name);
        ASSERT_TRUE(eye && eye->path && target && target->path);
        // The path is sampled at t = i / samples, so t runs over [0, 1) at the sampler's own
        // resolution.
        const int samples = eye->path->sample_count;
        v3 previous = at(eye, 0);
        for (int i = 0; i < samples; ++i) {
            const double t = static_cast<double>(i) / samples;
            const v3 e = at(eye, t), d = sub(at(target, t), e);
            // The horizontal part of the view direction must exceed 0.3 of its length. This keeps
            // the view less than about 72.5 degrees from level.
            EXPECT_GT(std::hypot(d.x, d.y), 0.3f * length(d)) << "steep view at sample " << i;
            for (const tri& tr : tris) {
                const bool near_box = e.x > tr.lo.x - clearance && e.x < tr.hi.x + clearance && e.y > tr.lo.y - clearance &&
                                      e.y < tr.hi.y + clearance && e.z > tr.lo.z - clearance && e.z < tr.hi.z + clearance;
                // These are signed distances to the face's plane, at this sample and at the one
                // before.
                const float side_now = dot(sub(e, tr.a), tr.n), side_before = dot(sub(previous, tr.a), tr.n);
                if (near_box) {
                    ASSERT_GT(std::fabs(side_now), clearance) << "eye touches a face at sample " << i;
                }
                // When the sign has not changed, the step did not cross the plane. A distance of
                // exactly zero counts as the negative side.
                if ((side_now > 0) == (side_before > 0)) continue;
                // The step crossed the face's plane: where?
                const float s = side_before / (side_before - side_now);
                const v3 p = {previous.x + s * (e.x - previous.x), previous.y + s * (e.y - previous.y),
                              previous.z + s * (e.z - previous.z)};
                // The crossing point lies inside the triangle when it is on the inner side of all
                // three edges, each taken around the normal.
                const bool inside = dot(cross(sub(tr.b, tr.a), sub(p, tr.a)), tr.n) >= 0 &&
                                    dot(cross(sub(tr.c, tr.b), sub(p, tr.b)), tr.n) >= 0 &&
                                    dot(cross(sub(tr.a, tr.c), sub(p, tr.c)), tr.n) >= 0;
                ASSERT_FALSE(inside) << "eye passes through a face before sample " << i;
            }
            // The first sample compares with itself, so it never counts as a crossing.
            previous = e;
        }
    }
}

// Camera02 keeps the whole tree (base z -85, top about +50 at (-250, -300))
// inside its 60 x 45 degree view, from a few hundred units away; while the
// tree is tallest (2.6 to 3.2 s of the 7 s flight) its thin top reaches
// about +152 and stays in view too.
TEST_F(Town, Camera02FramesTheTree) {
    // Builds a camera basis at each checked sample: f points forward, s is horizontal and to the
    // side, and u = s × f is the screen's up. The tree's base and top are then projected onto it.
    const read_node* eye = node(ID_KF_CAMERA_NODE, "Camera02");
    const read_node* target = node(ID_KF_TARGET_NODE, "Camera02");
    ASSERT_TRUE(eye && eye->path && target && target->path);
    const int samples = eye->path->sample_count;
    for (int i = 0; i < samples; i += 5) {
        // Samples every fifth step, and keeps t below 1 for the last one.
        const double t = std::min(0.99, static_cast<double>(i) / samples);
        const v3 e = at(eye, t), d = sub(at(target, t), e);
        const v3 f = {d.x / length(d), d.y / length(d), d.z / length(d)};
        const float h = std::hypot(d.x, d.y);
        const v3 s = {d.y / h, -d.x / h, 0};
        const v3 u = cross(s, f);
        // 2.6 / 7 ≈ 0.371 and 3.2 / 7 ≈ 0.457, so within this window the top is checked at +152
        // instead of +50.
        const float top = t > 0.37 && t < 0.46 ? 152.0f : 50.0f;
        for (float z : {-85.0f, top}) {
            const v3 p = sub({-250, -300, z}, e);
            const float depth = dot(p, f);
            // The point must lie in front of the eye and between 150 and 450 units away along the
            // view.
            ASSERT_GT(depth, 150.0f) << "sample " << i;
            EXPECT_LT(depth, 450.0f) << "sample " << i;
            // 0.5236 rad is 30 degrees and 0.3927 rad is 22.5 degrees: the half-angles of the 60 ×
            // 45 view.
            EXPECT_LT(std::fabs(dot(p, s)) / depth, std::tan(0.5236f)) << "sample " << i;
            EXPECT_LT(std::fabs(dot(p, u)) / depth, std::tan(0.3927f)) << "sample " << i << " z " << z;
        }
    }
}

// The tree grows from the ground at (-250, -300): the ground is there at
// z -85, and nothing else stands within reach of its branches while it
// grows (below z -20 they reach about 82 units from the trunk, higher up
// up to about 140).
TEST_F(Town, TreeSpotIsClearGround) {
    // Looks for an upward-facing ground face at the tree's spot. It also checks that every face
    // rising above ground level keeps its distance from the trunk.
    bool ground_under_tree = false;
    for (const read_mesh& m : town_->meshes)
        for (size_t f = 0; f + 2 < m.faces.size(); f += 3) {
            const v3 a = m.vertices[m.faces[f]], b = m.vertices[m.faces[f + 1]], c = m.vertices[m.faces[f + 2]];
            const v3 lo = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})};
            const v3 hi = {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})};
            // The face must be flat at z -85, its xy box must contain (-250, -300), and its normal
            // must point up. The box test is looser than testing the triangle itself.
            if (hi.z == -85.0f && lo.z == -85.0f && lo.x <= -250 && hi.x >= -250 && lo.y <= -300 && hi.y >= -300 &&
                cross(sub(b, a), sub(c, a)).z > 0)
                ground_under_tree = true;
            // Faces that lie entirely at ground level cannot meet the branches.
            if (hi.z <= -84.5f) continue;
            // The distance in x and y from the trunk to the face's bounding box, which is zero
            // along an axis whose span covers the trunk. For example, a box from x -240 to -100
            // gives dx = 10.
            const float dx = std::max({lo.x + 250, 0.0f, -250 - hi.x}), dy = std::max({lo.y + 300, 0.0f, -300 - hi.y});
            // A face rising above z -20 must stay 150 away, because the branches spread wider up
            // there. Lower faces must stay 85 away.
            EXPECT_GT(std::hypot(dx, dy), hi.z > -20 ? 150.0f : 85.0f) << m.name << " reaches into the tree's space";
        }
    EXPECT_TRUE(ground_under_tree);
}

// The glow held in the asphalt under a lamp: its steps (AsphaltLit1..N) lie
// round one light's foot only, within about 30 units, each step no farther out than
// the one below it, and their colours rise with the step. Marking the pools
// changes only materials, so the marked render has the same ground.
TEST(TownGlow, RisesTowardsOneLightAndLeavesTheMarkedGroundAlike) {
    // build_town(true) is the marked render of the same town.
    const town plain = build_town(), marked = build_town(true);
    // When no Ground mesh exists, it records the failure and returns the first mesh, so the rest
    // of the test can still run.
    const auto ground_of = [](const town& t) -> const mesh_desc& {
        for (const named_mesh& m : t.meshes)
            if (m.name == "Ground") return m.mesh;
        ADD_FAILURE() << "no ground";
        return t.meshes.front().mesh;
    };
    const mesh_desc& ground = ground_of(plain);
    const mesh_desc& marked_ground = ground_of(marked);
    // Only the x and y of each vertex are compared.
    ASSERT_EQ(ground.vertices.size(), marked_ground.vertices.size());
    for (size_t i = 0; i < ground.vertices.size(); ++i) {
        ASSERT_EQ(ground.vertices[i].x, marked_ground.vertices[i].x) << i;
        ASSERT_EQ(ground.vertices[i].y, marked_ground.vertices[i].y) << i;
    }

    const std::string prefix = "AsphaltLit";
    std::vector<const material_desc*> steps;   // step k at k - 1
    // Collects AsphaltLit1, AsphaltLit2 and so on, stopping at the first number that is missing,
    // so a gap hides every later step.
    for (int k = 1;; ++k) {
        const auto m = std::find_if(plain.materials.begin(), plain.materials.end(),
                                    [&](const material_desc& d) { return d.name == prefix + std::to_string(k); });
        if (m == plain.materials.end()) break;
        steps.push_back(&*m);
    }
    ASSERT_GE(steps.size(), 2u);
    // From each step to the next, ambient blue and diffuse red never fall, and at least one
    // ambient channel rises strictly.
    for (size_t k = 1; k < steps.size(); ++k) {
        SCOPED_TRACE(steps[k]->name);
        EXPECT_GE(steps[k]->ambient.b, steps[k - 1]->ambient.b);
        EXPECT_GE(steps[k]->diffuse.r, steps[k - 1]->diffuse.r);
        EXPECT_TRUE(steps[k]->ambient.r > steps[k - 1]->ambient.r || steps[k]->ambient.g > steps[k - 1]->ambient.g ||
                    steps[k]->ambient.b > steps[k - 1]->ambient.b);
    }

    std::set<std::string> feet;                    // the light nearest to each glowing face
    std::vector<float> farthest(steps.size(), 0);  // per step
    for (const face_group& g : ground.groups) {
        if (g.material.compare(0, prefix.size(), prefix) != 0) continue;
        // The step number is parsed from the group's material name. For example, AsphaltLit3 gives
        // 3, which is kept at index 2.
        const size_t k = std::stoul(g.material.substr(prefix.size()));
        ASSERT_TRUE(k >= 1 && k <= steps.size()) << g.material;
        for (uint16_t f : g.faces) {
            const face& fc = ground.faces[f];
            const vec3 a = ground.vertices[fc.a], b = ground.vertices[fc.b], c = ground.vertices[fc.c];
            // Face centroid in the ground plane. Height is ignored both here and in the distance
            // to each light.
            const float x = (a.x + b.x + c.x) / 3, y = (a.y + b.y + c.y) / 3;
            const town_light* nearest = nullptr;
            // Nearest light in xy. On a tie, the earlier light in the list is kept.
            for (const town_light& l : plain.lights)
                if (!nearest || std::hypot(x - l.position.x, y - l.position.y) <
                                    std::hypot(x - nearest->position.x, y - nearest->position.y))
                    nearest = &l;
            ASSERT_TRUE(nearest);
            feet.insert(nearest->name);
            const float d = std::hypot(x - nearest->position.x, y - nearest->position.y);
            EXPECT_LT(d, 32.0f) << g.material;   // triangles' centres: a quad's own is within 30
            farthest[k - 1] = std::max(farthest[k - 1], d);
        }
    }
    // Every glowing face must have the same light as its nearest.
    EXPECT_EQ(feet.size(), 1u) << "the glow lies round one light";
    for (size_t k = 1; k < steps.size(); ++k) {
        // Steps that no face used are skipped, so they do not count as reaching zero.
        if (farthest[k] == 0) continue;   // a step no face took
        // Each step may reach no farther than the step before it, within a tolerance of 1e-3.
        EXPECT_LE(farthest[k], farthest[k - 1] + 1e-3f) << steps[k]->name << " reaches out past the step below";
    }
}

}  // namespace
