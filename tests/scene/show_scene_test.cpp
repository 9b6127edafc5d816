// Reading the show's own scene (the night town of tools/generators/scene3ds) through a
// data name: every object, light, camera and track is logged and built.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/data_files.h"
#include "reader_support.h"
#include "support/temp_dir.h"
#include "tools/generators/scene3ds/town.h"

namespace {

using namespace reader_support;

// The town is built in memory and written as data/scene.3DS in a temporary directory, and the data
// directory is pointed there so the name "DATA\\SCENE.3DS" resolves to that file.
TEST(ShowScene, EveryRecordOfTheTownIsLoggedAndBuilt) {
    const scene3ds::town town = scene3ds::build_town();
    test_support::temp_dir dir;
    dir.write("data/scene.3DS", scene3ds::town_file(town));
    const std::string saved = platform::data_dir();
    platform::set_data_dir(dir.path() + "/data");
    loader3ds loader;
    loader.bind_textures = false;  // the pictures are not part of this test
    std::ostringstream out;
    std::unique_ptr<ogl_scene> scene(loader.read_scene("DATA\\SCENE.3DS", out));
    // The saved data directory is restored before the ASSERT below, so a failed read cannot leave
    // later tests reading from the temporary directory.
    platform::set_data_dir(saved);
    ASSERT_TRUE(scene);
    const std::string log = out.str();

    // Each expected line is searched for anywhere in the log, so the order of records in the log
    // is not checked.
    auto expect_in_log = [&](const std::string& text) { EXPECT_NE(log.find(text), std::string::npos) << text; };
    for (const auto& m : town.materials) {
        expect_in_log("  \"" + m.name + "\":\n");
        if (!m.map.empty()) expect_in_log("     Diffuse map: \"data\\" + m.map + "\"\n");
    }
    for (const auto& m : town.meshes) {
        expect_in_log("  \"" + m.name + "\" A mesh. (" + std::to_string(m.mesh.vertices.size()) + " vertices, " +
                      std::to_string(m.mesh.faces.size()) + " faces)" + (m.mesh.uv.empty() ? "" : " mapped.") + "\n");
        ogl_object* o = scene->find_object(m.name.c_str());
        ASSERT_TRUE(o) << m.name;
        int drawn = 0;
        // Each face takes three array entries, so the array_count of an object's elements must add
        // up to three times its face count; for example, 12 faces give 36.
        for (ogl_element* e : items(o->elements)) drawn += e->array_count;
        EXPECT_EQ(drawn, 3 * static_cast<int>(m.mesh.faces.size())) << m.name;  // every face exactly once
    }
    for (const auto& l : town.lights) {
        expect_in_log("  \"" + l.name + "\" A light.\n");
        EXPECT_TRUE(scene->find_light(l.name.c_str())) << l.name;
    }
    // frames is the last frame minus the first; for example, frames 0 to 100 make every
    // interpolated path hold 100 samples.
    const int frames = town.last_frame - town.first_frame;
    expect_in_log("Frames: " + std::to_string(town.first_frame) + " to " + std::to_string(town.last_frame) + ".\n");
    for (const auto& c : town.cameras) {
        expect_in_log("  \"" + c.name + "\" A camera.\n");
        auto* camera = dynamic_cast<ogl_camera_target*>(scene->find_camera(c.name.c_str()));
        ASSERT_TRUE(camera) << c.name;
        const struct {
            const char* block;
            const std::vector<scene3ds::key>& keys;
            ogl_dvector3f* vector;
        } tracks[] = {{"Camera origin info block:\n", c.eye, camera->eye},
                      {"Camera target info block:\n", c.target, camera->target}};
        for (const auto& t : tracks) {
            expect_in_log(std::string(t.block) + "  Camera: " + c.name + "\n    track type: single\n    keys: " +
                          std::to_string(t.keys.size()) + "\n");
            auto* path = dynamic_cast<ogl_dvector3f_linear_framed*>(t.vector);
            // A track with two or more keys must become a linear framed path, and a track with a
            // single key must not.
            ASSERT_EQ(path != nullptr, t.keys.size() >= 2) << c.name;
            if (path) {
                EXPECT_EQ(path->sample_count, frames) << c.name;
            }
        }
    }
    EXPECT_EQ(scene->objects.members.count, static_cast<int>(town.meshes.size()));
    EXPECT_EQ(scene->lights.count, static_cast<int>(town.lights.size()));
    EXPECT_EQ(scene->cameras.count, static_cast<int>(town.cameras.size()));
    EXPECT_EQ(scene->materials.count, static_cast<int>(town.materials.size()));
    // Neither "warning" nor "skipped" may appear anywhere in the log, so every chunk of the town
    // file is read without complaint.
    EXPECT_EQ(log.find("warning"), std::string::npos);
    EXPECT_EQ(log.find("skipped"), std::string::npos);
}

}  // namespace
