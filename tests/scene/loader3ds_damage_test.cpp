// Damaged 3D Studio files: truncated, with lying lengths and counts, with
// chunks missing their children. Nothing crashes, nothing is read outside
// the file (run under the sanitizer build to see reads outside), the log
// says what was skipped and the rest of the scene is read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "reader_support.h"
#include "scene_fixtures.h"
#include "tools/generators/scene3ds/chunk_writer.h"

namespace {

using namespace reader_support;
using namespace scene3ds;

// The log's last line when no scene is built.
const char* const not_valid = "3DS Loader: error: This is not a valid 3D Studio r4 mesh.\n";
// The log's last line when a scene is built but some chunk was cut short or lied about its size.
const char* const warning = "3DS Loader: warning: damaged chunks were skipped; the scene holds what could be read.\n";

// Compares only the last tail.size() bytes; a tail longer than s is simply no match, never an
// out-of-range compare.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(DamagedFiles, TruncatedAtEveryLength) {
    // Every fixture is cut at each length from 0 up to one byte short of the whole file.
    for (const auto& [name, bytes] : fixtures3ds::all()) {
        const read_result full = read_bytes(bytes);
        ASSERT_TRUE(full.scene);
        for (size_t length = 0; length < bytes.size(); ++length) {
            const read_result r = read_bytes(bytes.substr(0, length));
            // Under 6 bytes there is no whole chunk header (a 2-byte id and a 4-byte length, as in
            // the cases below), so no scene; from 6 bytes on a scene is always built.
            ASSERT_EQ(r.scene == nullptr, length < 6) << name << " cut at " << length;
            if (!r.scene) {
                EXPECT_TRUE(ends_with(r.log, not_valid)) << name << " cut at " << length;
                continue;
            }
            // The main chunk's length now runs past the file: the reader says so,
            // and never builds more than the whole file holds.
            EXPECT_TRUE(ends_with(r.log, warning)) << name << " cut at " << length;
            // A cut file may lose objects, cameras or materials, but never yields more than the
            // whole file.
            EXPECT_LE(r.scene->objects.members.count, full.scene->objects.members.count);
            EXPECT_LE(r.scene->cameras.count, full.scene->cameras.count);
            EXPECT_LE(r.scene->materials.count, full.scene->materials.count);
        }
    }
}

TEST(DamagedFiles, EveryByteOverwritten) {
    // Every length, count, index and id of a small file in turn takes values
    // that lie; 1- and 4-byte overwrites cover the uint16 and uint32 fields.
    const std::string bytes = fixtures3ds::small_scene();
    // Zero, the values around the 6-byte header size, and the byte, 16-bit and 32-bit extremes,
    // including ones that go negative when read as signed.
    const uint32_t values[] = {0, 5, 6, 7, 0x7F, 0xFF, 0xFFFF, 0x8000, 0x7FFFFFFF, 0xFFFFFFFF};
    int scenes = 0;
    // Every offset times 10 values times 3 widths, each a separate read of the damaged copy.
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (uint32_t v : values) {
            for (size_t width : {size_t{1}, size_t{2}, size_t{4}}) {
                std::string damaged = bytes;
                // Bytes past the end stay as they are, so an overwrite near the end is shorter
                // than width.
                for (size_t i = 0; i < width && at + i < damaged.size(); ++i)
                    damaged[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
                const read_result r = read_bytes(damaged);
                // rfind from position 0 only tests a prefix: every read, whether it builds a scene
                // or not, starts by logging the file it is processing.
                ASSERT_EQ(r.log.rfind("\n3DS Loader: Processing \"test.3DS\":\n", 0), 0u) << at;
                if (r.scene) ++scenes;
            }
        }
    }
    // At least one overwrite must still leave a readable scene, so the loop cannot pass just
    // because every read was refused.
    EXPECT_GT(scenes, 0);
}

TEST(DamagedFiles, WholeFileLengths) {
    struct {
        const char* what;
        std::string bytes;
        bool scene;
        const char* log;
    } cases[] = {
        {"empty", "", false, not_valid},
        {"one byte", "M", false, not_valid},
        {"identifier only", "MM", false, not_valid},
        {"five bytes", std::string("MM\x06\0\0", 5), false, not_valid},
        {"bare main chunk", std::string("MM\x06\0\0\0", 6), true, " Material blocks: \n Object blocks:\n\n"},
        {"main length huge", std::string("MM\xff\xff\xff\xff", 6), true, warning},
        {"main length 0", std::string("MM\0\0\0\0\x02\0\x06\0\0\0", 12), true, warning},
        {"main length past the end", chunk(ID_MAIN).add(chunk(ID_EDITOR)).force_length(100).bytes(), true, warning},
        {"sub-chunk header cut", std::string("MM\x09\0\0\0\x3d\x3d\0", 9), true, warning},
    };
    // Each case checks only whether a scene exists and how the log ends.
    for (const auto& c : cases) {
        const read_result r = read_bytes(c.bytes);
        EXPECT_EQ(r.scene != nullptr, c.scene) << c.what;
        EXPECT_TRUE(ends_with(r.log, c.log)) << c.what << "\n" << r.log;
    }
}

// A file whose editor holds the given chunks (and a keyframer when given).
std::string editor_file(std::vector<chunk> parts, std::vector<chunk> keyframer = {}) {
    // The editor chunk always exists, even when parts is empty.
    chunk editor(ID_EDITOR);
    for (chunk& p : parts) editor.add(std::move(p));
    chunk file(ID_MAIN);
    file.add(std::move(editor));
    // The keyframer chunk is added only when given, so files without one have no keyframer
    // section.
    if (!keyframer.empty()) {
        chunk k(ID_KEYFRAMER);
        for (chunk& p : keyframer) k.add(std::move(p));
        file.add(std::move(k));
    }
    return file.bytes();
}

// A null name leaves out the name chunk altogether, rather than writing an empty one.
chunk material_with(const char* name, std::vector<chunk> parts) {
    chunk m(ID_MATERIAL);
    if (name) m.add(chunk(ID_MAT_NAME).str(name));
    for (chunk& p : parts) m.add(std::move(p));
    return m;
}

TEST(DamagedFiles, MaterialsMissingTheirChildren) {
    struct {
        const char* what;
        chunk block;
        const char* log;  // the material's log lines after " Material blocks: "
        // -1 means no material is expected; otherwise the red diffuse the material ends with, 0.8
        // wherever the damaged colour was not applied.
        float diffuse_red;
    } cases[] = {
        {"no name chunk", material_with(nullptr, {chunk(ID_MAT_DIFFUSE).add(color_24({255, 0, 0}))}),
         "  Material block without a name: skipped.\n", -1},
        {"colour without 0x0011", material_with("A", {chunk(ID_MAT_DIFFUSE)}), "  \"A\":\n", 0.8f},
        {"colour child too short", material_with("A", {chunk(ID_MAT_DIFFUSE).add(raw_chunk(ID_COLOR_24, "\x01\x02"))}),
         "  \"A\":\n", 0.8f},
        {"transparency without 0x0030", material_with("A", {chunk(ID_MAT_TRANSPARENCY)}), "  \"A\":\n", 0.8f},
        {"map without a file name", material_with("A", {chunk(ID_MAT_TEXMAP)}), "  \"A\":\n", 0.8f},
        {"name without terminator", chunk(ID_MATERIAL).add(raw_chunk(ID_MAT_NAME, "Abc")), "  \"Abc\":\n", 0.8f},
        {"empty name chunk", chunk(ID_MATERIAL).add(raw_chunk(ID_MAT_NAME, "")), "  \"\":\n", 0.8f},
        {"child past its parent",
         material_with("A", {chunk(ID_MAT_DIFFUSE).add(chunk(ID_COLOR_24).u8(9).u8(9).u8(9).force_length(40))}),
         "  \"A\":\n", 0.8f},
    };
    // Non-const, because each case's chunk is moved out into the file.
    for (auto& c : cases) {
        std::vector<chunk> parts;
        parts.push_back(std::move(c.block));
        const read_result r = read_bytes(editor_file(std::move(parts)));
        ASSERT_TRUE(r.scene) << c.what;
        // The material's lines must sit exactly between the two section headings, with nothing
        // else logged for it.
        const std::string want = std::string(" Material blocks: \n") + c.log + " Object blocks:\n";
        EXPECT_NE(r.log.find(want), std::string::npos) << c.what << "\n" << r.log;
        const auto materials = items(r.scene->materials);
        // A material with no name is dropped; every other damaged material is still built.
        ASSERT_EQ(materials.size(), c.diffuse_red < 0 ? 0u : 1u) << c.what;
        if (!materials.empty()) {
            EXPECT_FLOAT_EQ(materials[0]->diffuse[0], c.diffuse_red) << c.what;
            // Not even the map chunk with no file name produces a texture.
            EXPECT_FALSE(materials[0]->texture) << c.what;
        }
    }
}

TEST(DamagedFiles, ObjectBlocksThatLie) {
    struct {
        const char* what;
        chunk block;
        const char* log;  // the block's text after " Object blocks:\n"
        int lights, cameras;
        // It doubles as a selector below: 1 for the light with no colour, 0 for the case with
        // colours out of range.
        float light_x;  // the first light's position x
    } cases[] = {
        // Without its colour a light keeps the default black diffuse.
        {"light without colour", object("L").add(chunk(ID_LIGHT).vec({1, 2, 3})),
         "  \"L\" A light.\n     Position: (1, 2, 3)\n\n", 1, 0, 1.0f},
        {"light too short", object("L").add(chunk(ID_LIGHT).f32(1).f32(2)), "  \"L\" \n", 0, 0, 0.0f},
        {"camera too short", object("C").add(chunk(ID_CAMERA).vec({1, 2, 3}).vec({4, 5, 6}).f32(0)), "  \"C\" \n", 0, 0, 0.0f},
        {"name without terminator", raw_chunk(ID_OBJECT, "Nameless"), "  \"Nameless\" \n", 0, 0, 0.0f},
        {"empty block", raw_chunk(ID_OBJECT, ""), "  \"\" \n", 0, 0, 0.0f},
        {"colour values out of range",
         object("L").add(chunk(ID_LIGHT).vec({0, 0, 0}).add(color_f(std::nanf(""), 1e30f, -1e30f))),
         "     Color: (0, 2147483647, -2147483648)\n", 1, 0, 0.0f},
    };
    for (auto& c : cases) {
        std::vector<chunk> parts;
        parts.push_back(std::move(c.block));
        const read_result r = read_bytes(editor_file(std::move(parts)));
        ASSERT_TRUE(r.scene) << c.what;
        EXPECT_NE(r.log.find(c.log), std::string::npos) << c.what << "\n" << r.log;
        // Too-short light and camera chunks build nothing, yet the object block itself is still
        // logged.
        EXPECT_EQ(r.scene->lights.count, c.lights) << c.what;
        EXPECT_EQ(r.scene->cameras.count, c.cameras) << c.what;
        // For the light with no colour (x 1) green stays at the default 0; for the out-of-range
        // case (x 0) green is stored as 1e30, even though the log clamps it to 2147483647.
        if (c.lights) {
            EXPECT_FLOAT_EQ(r.scene->lights.head->value->position[0], c.light_x) << c.what;
            EXPECT_FLOAT_EQ(r.scene->lights.head->value->diffuse[1], c.light_x > 0 ? 0.0f : 1e30f) << c.what;
        }
    }
}

TEST(DamagedFiles, NoEditorSectionOrAmbientColour) {
    // A main chunk holding only a keyframer with frames 0 to 5 and no editor section.
    const read_result bare = read_bytes(chunk(ID_MAIN).add(chunk(ID_KEYFRAMER).add(segment(0, 5))).bytes());
    ASSERT_TRUE(bare.scene);
    EXPECT_TRUE(ends_with(bare.log, " Material blocks: \n Object blocks:\n\nKeyframer data:\n\nFrames: 0 to 5.\n"))
        << bare.log;

    std::vector<chunk> parts;
    parts.push_back(chunk(ID_AMBIENT_LIGHT));
    const read_result no_colour = read_bytes(editor_file(std::move(parts)));
    // An ambient chunk with no colour child logs nothing and leaves the scene's ambient at its 0.2
    // default.
    EXPECT_EQ(no_colour.log.find("Ambient"), std::string::npos);
    EXPECT_FLOAT_EQ(no_colour.scene->ambient[0], 0.2f);
}

// A position track whose key count says count.
chunk track_saying(int32_t count, const std::vector<key>& keys) {
    // substr(6) drops the track chunk's own 6-byte header; in what remains, the 4 bytes at offset
    // 10 are the key count, overwritten little-endian.
    std::string data = position_track(keys).bytes().substr(6);
    for (int i = 0; i < 4; ++i) data[10 + i] = static_cast<char>((static_cast<uint32_t>(count) >> (8 * i)) & 0xFF);
    return raw_chunk(ID_KF_POSITION_TRACK, data);
}

TEST(DamagedFiles, TracksThatLie) {
    const std::vector<key> keys = {{0, {1, 2, 3}}, {10, {4, 5, 6}}};
    struct {
        const char* what;
        chunk track;
        const char* log;
        // True when a track replaced the camera's fixed eye with a sampled path.
        bool animated;
    } cases[] = {
        {"key count huge", track_saying(0x7FFFFFFF, keys),
         "    keys: 2147483647\n    Only 2 keys lie inside the track.\n", true},
        {"key count negative", track_saying(-3, keys), "    keys: -3\n", false},
        {"key count one more", track_saying(3, keys), "    keys: 3\n    Only 2 keys lie inside the track.\n", true},
        {"keys cut", raw_chunk(ID_KF_POSITION_TRACK, position_track(keys).bytes().substr(6, 14 + 18 + 10)),
         "    keys: 2\n    Only 1 keys lie inside the track.\n", false},
        {"header cut", raw_chunk(ID_KF_POSITION_TRACK, std::string(10, '\0')),
         "  Camera: C\n    Position track too short: skipped.\n", false},
    };
    for (auto& c : cases) {
        std::vector<chunk> parts, kf;
        // One camera C with eye (0, -10, 0), animated by the node below.
        parts.push_back(object("C").add(camera({0, -10, 0}, {0, 0, 0}, 0, 35)));
        // Frames 0 to 20, so a track that is read yields a sampled path.
        kf.push_back(segment(0, 20));
        kf.push_back(chunk(ID_KF_CAMERA_NODE).add(node_header("C")).add(std::move(c.track)));
        const read_result r = read_bytes(editor_file(std::move(parts), std::move(kf)));
        ASSERT_TRUE(r.scene) << c.what;
        EXPECT_NE(r.log.find(c.log), std::string::npos) << c.what << "\n" << r.log;
        auto* cam = dynamic_cast<ogl_camera_target*>(r.scene->cameras.head->value);
        // The eye still pointing at eye_static means no path was built: with a negative count, one
        // key left, or a header cut short.
        EXPECT_EQ(cam->eye != &cam->eye_static, c.animated) << c.what;
    }

    std::vector<chunk> parts, kf;
    // A segment chunk with a single 4-byte frame number and not the two the segment needs.
    kf.push_back(raw_chunk(ID_KF_SEGMENT, "\x01\0\0\0"));
    const read_result short_segment = read_bytes(editor_file(std::move(parts), std::move(kf)));
    // The short segment is skipped, and nothing is logged after the keyframer heading.
    EXPECT_TRUE(ends_with(short_segment.log, "\nKeyframer data:\n\n")) << short_segment.log;
}

}  // namespace
