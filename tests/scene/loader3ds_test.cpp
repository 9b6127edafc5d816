// The 3D Studio reader: its log, the records it builds, the keyframer's
// camera paths, opening files through data names, and the chunk walks.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <sstream>

#include "platform/data_files.h"
#include "reader_support.h"
#include "scene_fixtures.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"
#include "tools/generators/scene3ds/chunk_writer.h"

namespace {

using namespace reader_support;
using namespace scene3ds;

// Compares all four components, alpha included.
void expect_color(const float* got, float r, float g, float b, float a, const char* what) {
    EXPECT_FLOAT_EQ(got[0], r) << what;
    EXPECT_FLOAT_EQ(got[1], g) << what;
    EXPECT_FLOAT_EQ(got[2], b) << what;
    EXPECT_FLOAT_EQ(got[3], a) << what;
}

// Null when the vector is not a sampled path, for example a fixed point.
const ogl_dvector3f_linear_framed* framed(const ogl_dvector3f* v) {
    return dynamic_cast<const ogl_dvector3f_linear_framed*>(v);
}

void expect_sample(const ogl_dvector3f_linear_framed* v, int i, float x, float y, float z) {
    ASSERT_TRUE(v);
    // Stops before an index past the samples is read.
    ASSERT_LT(i, v->sample_count);
    EXPECT_FLOAT_EQ(v->samples[i][0], x) << "sample " << i;
    EXPECT_FLOAT_EQ(v->samples[i][1], y) << "sample " << i;
    EXPECT_FLOAT_EQ(v->samples[i][2], z) << "sample " << i;
}

// Exact compares: the fixed points come straight from the file's floats, so they are not rounded.
void expect_static(const ogl_camera_target* c, float ex, float ey, float ez) {
    ASSERT_EQ(c->eye, &c->eye_static) << c->name;
    EXPECT_EQ(c->eye_static.value[0], ex);
    EXPECT_EQ(c->eye_static.value[1], ey);
    EXPECT_EQ(c->eye_static.value[2], ez);
}

// Null past the end of the list, or when that camera is not a 3D Studio target camera.
ogl_camera_target* camera_at(ogl_scene* s, size_t i) {
    const auto cams = items(s->cameras);
    return i < cams.size() ? dynamic_cast<ogl_camera_target_3DS*>(cams[i]) : nullptr;
}

// A GL context for tests where the reader binds textures.
class Reader : public test_support::GLTest {};

TEST_F(Reader, LogOfTheTestSceneMatchesTheHandWrittenText) {
    const read_result r = read_bytes(fixtures3ds::test_scene(), true);
    ASSERT_TRUE(r.scene);
    const std::vector<std::string> got = lines(r.log), want = lines(fixtures3ds::test_scene_log());
    // Line by line first, so a failure names the first line that differs; lines that are missing
    // or extra show as placeholders.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i)
        EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<extra>") << "line " << i + 1;
    EXPECT_EQ(r.log, fixtures3ds::test_scene_log());
}

TEST_F(Reader, TestSceneRecords) {
    const read_result r = read_bytes(fixtures3ds::test_scene(), true);
    ogl_scene* s = r.scene.get();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "test.3DS");
    expect_color(s->ambient, 0.5f, 0.5f, 1.0f, 1.0f, "scene ambient");

    const auto materials = items(s->materials);
    ASSERT_EQ(materials.size(), 3u);
    const ogl_material* wood = materials[0];
    EXPECT_EQ(wood->name, "Wood");
    expect_color(wood->ambient, 40 / 255.0f, 30 / 255.0f, 20 / 255.0f, 1, "wood ambient");
    // 128 / 255 is computed in double and rounded to float only once.
    expect_color(wood->diffuse, 1.0f, static_cast<float>(128 / 255.0), 0.0f, 1.0f, "wood diffuse");
    expect_color(wood->specular, 0, 0, 0, 1, "wood specular");
    ASSERT_TRUE(wood->texture);
    // The texture keeps the name in the form the reader wrote it, with the data prefix and a
    // backslash.
    EXPECT_EQ(wood->texture->name, "data\\WOOD.PNG");
    // The scene's texture list holds exactly one entry, the wood's.
    EXPECT_EQ(items(s->textures), std::vector<ogl_texture*>{wood->texture});
    // Bound at once: a texture object exists and carries the linear filters.
    ASSERT_NE(wood->texture->gl_name, 0u);
    EXPECT_FALSE(wood->texture->params_dirty);
    glBindTexture(GL_TEXTURE_2D, wood->texture->gl_name);
    GLint min_filter = 0, mag_filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
    EXPECT_EQ(min_filter, GL_LINEAR);
    EXPECT_EQ(mag_filter, GL_LINEAR);
    EXPECT_EQ(materials[1]->name, "Glass");
    EXPECT_FALSE(materials[1]->texture);
    expect_color(materials[1]->specular, 1, 1, 1, 1, "glass specular");

    std::vector<std::string> objects;
    for (ogl_object* o : items(s->objects.members)) objects.push_back(o->name.text);
    EXPECT_EQ(objects, (std::vector<std::string>{"Box01", "Tri"}));  // Empty01 and Broken make nothing

    const auto lights = items(s->lights);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->name, "Lamp01");
    // A light's position carries w = 1.
    expect_color(lights[0]->position, 10, 20, 30.5f, 1, "light position");
    expect_color(lights[0]->diffuse, 1, 0.5f, 0.25f, 1, "light diffuse");
    expect_color(lights[0]->ambient, 0, 0, 0, 1, "light ambient");

    ASSERT_EQ(s->cameras.count, 2);
    ogl_camera_target* cam01 = camera_at(s, 0);
    ogl_camera_target* cam02 = camera_at(s, 1);
    ASSERT_TRUE(cam01 && cam02);
    EXPECT_EQ(cam01->name, "Cam01");
    // The float nearest π/2: a field of view of 90 degrees, in radians.
    EXPECT_EQ(cam01->hfov, 1.5707964f);  // lens and bank are only logged
    // The block's points were set first, then the tracks replaced them.
    EXPECT_EQ(cam01->eye_static.value[1], -100.0f);
    EXPECT_EQ(cam01->target_static.value[2], 0.0f);
    ASSERT_TRUE(framed(cam01->eye));
    // One sample for each frame of the segment.
    EXPECT_EQ(framed(cam01->eye)->sample_count, 100);
    // Sample 0 is the track's value at the segment's first frame.
    expect_sample(framed(cam01->eye), 0, 0, -100, 50);
    expect_sample(framed(cam01->eye), 50, 50, -50, 50);
    expect_sample(framed(cam01->target), 0, 0, 0, 0);
    expect_sample(framed(cam01->target), 50, 0, 0, 50);
    // A one-key track leaves the block's eye point; the node "Ghost" names no camera.
    expect_static(cam02, 5, 6, 7);
    ASSERT_EQ(cam02->target, &cam02->target_static);
    EXPECT_EQ(cam02->target_static.value[0], 8.0f);
}

// A file of cameras (eye (0, -10, 0), target at the origin) and keyframer nodes.
std::string camera_file(const std::vector<std::string>& cameras, std::vector<chunk> nodes, bool with_segment = true,
                        int32_t last_frame = 20, int32_t first_frame = 0) {
    chunk editor(ID_EDITOR);
    for (const std::string& name : cameras) editor.add(object(name).add(camera({0, -10, 0}, {0, 0, 0}, 0, 35)));
    chunk keyframer(ID_KEYFRAMER);
    // Without the segment the keyframer has no frame range to sample.
    if (with_segment) keyframer.add(segment(first_frame, last_frame));
    for (chunk& n : nodes) keyframer.add(std::move(n));
    return chunk(ID_MAIN).add(std::move(editor)).add(std::move(keyframer)).bytes();
}

// Keys at frames 0 and 10, so sample 10 is the second key exactly.
const std::vector<key> two_keys = {{0, {1, 2, 3}}, {10, {4, 5, 6}}};
const std::vector<key> other_keys = {{0, {7, 8, 9}}, {10, {1, 1, 1}}};

TEST(Keyframer, NodesAnimateTheFirstCameraOfTheirName) {
    // Names compare case-sensitively; of two cameras of a name the first read is taken.
    read_result r = read_bytes(camera_file({"Cam", "Same", "Same"}, {camera_node("cam", two_keys),
                                                                     camera_node("Same", two_keys)}));
    ASSERT_TRUE(r.scene);
    // "Cam" is not matched by the node named "cam", so it keeps its fixed eye.
    expect_static(camera_at(r.scene.get(), 0), 0, -10, 0);
    // Sample 10 falls on frame 10, the second key (4, 5, 6).
    expect_sample(framed(camera_at(r.scene.get(), 1)->eye), 10, 4, 5, 6);
    // The second camera named "Same" is never animated.
    expect_static(camera_at(r.scene.get(), 2), 0, -10, 0);
    // A node that names no camera is still logged in full.
    EXPECT_NE(r.log.find("  Camera: cam\n    track type: single\n    keys: 2\n"), std::string::npos) << r.log;
}

TEST(Keyframer, ASecondTrackReplacesTheFirst) {
    // Two eye nodes for C: the later one's keys are the ones that show.
    read_result r = read_bytes(camera_file({"C"}, {camera_node("C", two_keys), camera_node("C", other_keys),
                                                   target_node("C", two_keys)}));
    ogl_camera_target* c = camera_at(r.scene.get(), 0);
    ASSERT_TRUE(c);
    // (7, 8, 9) comes from other_keys, the second node's track.
    expect_sample(framed(c->eye), 0, 7, 8, 9);
    expect_sample(framed(c->target), 0, 1, 2, 3);
}

// A segment from 100 to 130 with keys at 100, 110 and 120: the camera's path
// is sampled over the segment's own frames, so its samples are the keys.
TEST(Keyframer, PathsSampleTheSegmentsOwnFrames) {
    const std::vector<key> keys = {{100, {1, 2, 3}}, {110, {4, 5, 6}}, {120, {10, 20, 30}}};
    read_result r = read_bytes(camera_file({"C"}, {camera_node("C", keys)}, true, 130, 100));
    ogl_camera_target* c = camera_at(r.scene.get(), 0);
    ASSERT_TRUE(c);
    ASSERT_TRUE(framed(c->eye));
    // 130 - 100 = 30 samples, with sample 0 at frame 100.
    EXPECT_EQ(framed(c->eye)->sample_count, 30);
    expect_sample(framed(c->eye), 0, 1, 2, 3);
    expect_sample(framed(c->eye), 10, 4, 5, 6);
    // Sample 20 is frame 120, the last key.
    expect_sample(framed(c->eye), 20, 10, 20, 30);
    // Sample 29 is frame 129, past the last key, and holds that key's value.
    expect_sample(framed(c->eye), 29, 10, 20, 30);
}

TEST(Keyframer, SectionsThatSampleNothing) {
    struct {
        const char* what;
        std::string file;
        // Each case checks only how the log ends, and that the camera keeps its fixed eye.
        const char* log_tail;  // the end of the log
    } cases[] = {
        {"no segment", camera_file({"C"}, {camera_node("C", two_keys)}, false), "\nKeyframer data:\n\n"},
        {"empty segment", camera_file({"C"}, {camera_node("C", two_keys)}, true, 0),
         "Frames: 0 to 0.\nCamera origin info block:\n  Camera: C\n    track type: single\n    keys: 2\n"},
        {"segment too long", camera_file({"C"}, {camera_node("C", two_keys)}, true, 2000000000),
         "Frames: 0 to 2000000000.\nSegment too long to sample: cameras keep their fixed points.\n"
         "Camera origin info block:\n  Camera: C\n    track type: single\n    keys: 2\n"},
        {"node without header", camera_file({"C"}, {chunk(ID_KF_CAMERA_NODE).add(position_track(two_keys))}),
         "Camera origin info block:\n  No node header: node skipped.\n"},
        {"node without track", camera_file({"C"}, {chunk(ID_KF_TARGET_NODE).add(node_header("C"))}),
         "Camera target info block:\n  Camera: C\n"},
    };
    for (const auto& c : cases) {
        read_result r = read_bytes(c.file);
        ASSERT_TRUE(r.scene) << c.what;
        const std::string tail = c.log_tail;
        ASSERT_GE(r.log.size(), tail.size()) << c.what;
        EXPECT_EQ(r.log.substr(r.log.size() - tail.size()), tail) << c.what;
        expect_static(camera_at(r.scene.get(), 0), 0, -10, 0);
    }
}

// The low two bits give the mode (0 single, 2 repeat, 3 loop, 1 writes nothing); lock bits 0x08,
// 0x10 and 0x20 are X, Y and Z, and unlink bits 0x80, 0x100 and 0x200 are X, Y and Z; a group is
// written only when just one of its bits is set, so 0x0030 writes no lock.
TEST(TrackFlags, RepeatModeThenOneLockAndOneUnlinkBit) {
    struct {
        uint16_t flags;
        const char* text;
    } cases[] = {
        {0x0000, "single"},           {0x0003, "loop"},
        {0x0002, "repeat"},           {0x0001, ""},
        {0x0008, "single, lock X"},   {0x0202, "repeat, unlink Z"},
        {0x0030, "single"},           {0x0090, "single, lock Y, unlink X"},
        {0x0022, "repeat, lock Z"},   {0x0180, "single"},
        {0xFC47, "loop"},  // bits outside the three groups write nothing
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        write_track_flags(c.flags, out);
        EXPECT_EQ(out.str(), c.text) << std::hex << c.flags;
    }
}

TEST(ChunkWalk, FindsAndListsWithinTheParentAndStopsAtDamage) {
    // Main holds 0x1111 at m+6 (7 bytes), 0x2222 at m+13 (8), 0x1111 at m+21 (9), 0x3333 at m+30
    // with the length given, and 0x1111 at m+40, 47 bytes in all.
    auto file = [](uint32_t bad_length) {
        chunk main(ID_MAIN);
        main.add(raw_chunk(0x1111, "a")).add(raw_chunk(0x2222, "bb")).add(raw_chunk(0x1111, "ccc"));
        main.add(raw_chunk(0x3333, "dddd").force_length(bad_length)).add(raw_chunk(0x1111, "e"));
        return main.bytes();
    };
    struct {
        const char* what;
        uint32_t third_length;  // length written into the 0x3333 chunk's header
        int ones_found;         // 0x1111 chunks listed
        bool damaged;
    } cases[] = {
        {"intact", 10, 3, false},   {"length 0", 0, 2, true},       {"length 5", 5, 2, true},
        {"past the parent", 18, 2, true}, {"huge", 0xFFFFFFFFu, 2, true},
    };
    for (const auto& c : cases) {
        const std::string bytes = file(c.third_length);
        loader3ds loader;
        // This test has no GL fixture, so textures are not to be bound.
        loader.bind_textures = false;
        std::ostringstream log;
        std::unique_ptr<ogl_scene> s(
            loader.read_scene_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "w", log));
        ASSERT_TRUE(s) << c.what;
        // The loader keeps the bytes it read, so the walks below run over the same buffer.
        const unsigned char* m = loader.buffer;
        // Cleared so the check below reflects list_chunks alone, not whatever the read itself set.
        loader.damaged = false;
        ogl_list<chunk3ds> ones = loader.list_chunks(m, 0x1111, m + 6);
        // A damaged 0x3333 stops the walk there, so the 0x1111 at m+40 is never listed.
        ASSERT_EQ(ones.count, c.ones_found) << c.what;
        EXPECT_EQ(ones.head->value.chunk, m + 6) << c.what;
        EXPECT_EQ(ones.head->value.id, 0x1111) << c.what;
        // m + 6 + 7 + 8 = m + 21, the second 0x1111.
        EXPECT_EQ(ones.head->next->value.chunk, m + 6 + 7 + 8) << c.what;
        EXPECT_EQ(loader.damaged, c.damaged) << c.what;
        EXPECT_EQ(loader.find_chunk(m, 0x1111, m + 6), m + 6) << c.what;
        EXPECT_EQ(loader.find_chunk(m, 0x2222, m + 6), m + 13) << c.what;
        EXPECT_EQ(loader.find_chunk(m, 0x1111, m + 13), m + 21) << c.what;  // start after the first
        EXPECT_EQ(loader.find_chunk(m, 0x4444, m + 6), nullptr) << c.what;
        // Starting at m+30, the 0x3333 chunk, no 0x2222 lies ahead.
        EXPECT_EQ(loader.find_chunk(m, 0x2222, m + 13 + 8 + 9), nullptr) << c.what;  // past it
        // The read itself, walking the same chunks, logs the warning exactly when the damage flag
        // is set.
        EXPECT_EQ(log.str().find("3DS Loader: warning") != std::string::npos, c.damaged) << c.what;
    }
}

// A 2 x 2 RGBA PNG, written with zlib.
std::string tiny_png() {
    // PNG stores its integers big-endian, most significant byte first.
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The CRC covers the type and the data; the length field counts the data only.
    auto png_chunk = [&](const char* type, const std::string& data) {
        std::string body = std::string(type, 4) + data;
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<uint32_t>(data.size())) + body + be32(crc);
    };
    std::string raw;
    // Each row is filter byte 0 followed by 2 pixels of 4 bytes each, all 0x7f.
    for (int row = 0; row < 2; ++row) raw += std::string(1, '\0') + std::string(8, '\x7f');
    uLongf packed_size = compressBound(raw.size());
    std::string packed(packed_size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
             raw.size());
    packed.resize(packed_size);
    // Width 2, height 2, bit depth 8, colour type 6 (RGBA), then compression, filter and interlace
    // all 0.
    const std::string header = be32(2) + be32(2) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + png_chunk("IDAT", packed) +
           png_chunk("IEND", "");
}

class ReaderFiles : public test_support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        saved_ = platform::data_dir();
        platform::set_data_dir(dir_.path() + "/data");
        // Creates the data folder even in tests that write nothing else into it.
        dir_.write("data/.keep", "");
    }
    void TearDown() override { platform::set_data_dir(saved_); }
    test_support::temp_dir dir_;
    std::string saved_;
};

TEST_F(ReaderFiles, OpensDataNamesAndKeepsTheBytesUntilTheNextRead) {
    const std::string bytes = fixtures3ds::small_scene();
    dir_.write("data/scene.3ds", bytes);
    loader3ds loader;
    std::ostringstream log;
    // The name is resolved through the data folder, so "DATA\\SCENE.3DS" opens data/scene.3ds.
    std::unique_ptr<ogl_scene> s(loader.read_scene("DATA\\SCENE.3DS", log));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "DATA\\SCENE.3DS");
    EXPECT_EQ(lines(log.str())[1], "3DS Loader: Processing \"DATA\\SCENE.3DS\":");
    ASSERT_EQ(loader.size, bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(loader.buffer), loader.size), bytes);

    // Not a 3D Studio file: the bytes stay; a missing file then releases them.
    dir_.write("data/other.3ds", "MX______");
    log.str("");
    EXPECT_FALSE(loader.read_scene("data/OTHER.3DS", log));
    EXPECT_EQ(log.str(),
              "\n3DS Loader: Processing \"data/OTHER.3DS\":\n"
              "3DS Loader: error: This is not a valid 3D Studio r4 mesh.\n");
    // The refused file's 8 bytes are still held.
    EXPECT_EQ(loader.size, 8u);
    ASSERT_TRUE(loader.buffer);

    // A file that does not exist, a name that climbs out and back in, and a name without the data
    // prefix: all of them log the same not-found line.
    for (const char* missing : {"DATA\\NONE.3DS", "DATA\\..\\data\\scene.3ds", "scene.3ds"}) {
        log.str("");
        EXPECT_FALSE(loader.read_scene(missing, log)) << missing;
        EXPECT_EQ(log.str(), "\n3DS Loader: error: Input file not found\n") << missing;
        EXPECT_FALSE(loader.buffer) << missing;
    }
}

TEST_F(ReaderFiles, MapNamesOpenOnlyInsideTheDataFolder) {
    const std::string png = tiny_png();
    dir_.write("data/wood.png", png);
    dir_.write("outside.png", png);
    // Longer than 24 characters, so a cap on the length of map names would lose it.
    const std::string long_name = "A_MAP_NAME_LONGER_THAN_TWENTY_FOUR.PNG";
    dir_.write("data/maps/" + long_name, png);
    struct {
        std::string map;
        bool uploaded;
    } cases[] = {
        {"WOOD.PNG", true},
        {"maps\\" + long_name, true},
        {"..\\outside.png", false},
        {"../outside.png", false},
        {"/etc/passwd.png", false},
        {"", false},
    };
    // Each case is a one-material file whose map names c.map.
    for (const auto& c : cases) {
        chunk editor(ID_EDITOR);
        editor.add(chunk(ID_MATERIAL)
                       .add(chunk(ID_MAT_NAME).str("M"))
                       .add(chunk(ID_MAT_TEXMAP).add(chunk(ID_MAT_MAPNAME).str(c.map))));
        const read_result r = read_bytes(chunk(ID_MAIN).add(std::move(editor)).bytes(), true);
        ASSERT_TRUE(r.scene) << c.map;
        ogl_texture* t = r.scene->find_material("M")->texture;
        ASSERT_TRUE(t) << c.map;
        // A texture record is made with the prefixed name even when the file is refused.
        EXPECT_EQ(t->name, ("data\\" + c.map).c_str());
        EXPECT_NE(r.log.find("     Diffuse map: \"data\\" + c.map + "\"\n"), std::string::npos) << r.log;
        // Only names that stay inside the data folder are read and uploaded.
        EXPECT_EQ(t->uploaded, c.uploaded) << c.map;
        if (c.uploaded) {
            glBindTexture(GL_TEXTURE_2D, t->gl_name);
            GLint width = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            // Width 2 confirms the upload came from tiny_png's image.
            EXPECT_EQ(width, 2) << c.map;
        }
    }
}

}  // namespace
