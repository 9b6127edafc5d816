// The scene fly-throughs: path timing, the fog fades' worked examples, the
// tree's effect, and what a member does without its scene or camera.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "effects/flyby.h"
#include "ogl/camera.h"
#include "scene/loader3ds.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "platform/data_files.h"
#include "script/player.h"
#include "support/gl_context.h"

namespace {

using test_support::GLTest;

// Gives every member a camera under each of the five names, all with the eye at (0, -100, 0)
// looking at the origin, so any member's camera lookup succeeds.
class FlybyTest : public GLTest {
protected:
    ogl_scene scene{"test"};
    void SetUp() override {
        GLTest::SetUp();
        // sync_index is shared state and may be left non-zero by another test.
        sync_index = 0;
        for (const char* name : {"Camera01", "Camera02", "Camera03", "Camera04", "Camera05"}) {
            ogl_camera_target_3DS* c = scene.add_camera_target_3DS(name);
            c->set_eye(0.0f, -100.0f, 0.0f);
            c->set_target(0.0f, 0.0f, 0.0f);
        }
    }
};

// The expected values trace each member's timing: efekt_02 reaches half its path at 2.6 of 5.2 s,
// efekt_08 at 4 of 8 s, and efekt_10 starts at 0.2 s, so 3.2 s is (3.2 - 0.2) / 6 = 0.5; every
// path stops growing at 0.99.
TEST_F(FlybyTest, PathGrowsWithTimeAndHoldsAtNinetyNinePercent) {
    efekt_02 e02;
    efekt_08 e08;
    efekt_10 e10;
    e02.scene = e08.scene = e10.scene = &scene;
    struct { flyby_effect* e; double t; float path; } cases[] = {
        {&e02, 0.0, 0.0f},   {&e02, 2.6, static_cast<float>(2.6 / 5.2)}, {&e02, 6.0, 0.99f},
        {&e08, 4.0, 0.5f},   {&e08, 7.92, 0.99f},  {&e08, 9.0, 0.99f},
        {&e10, 0.2, 0.0f},   {&e10, 3.2, 0.5f},    {&e10, 6.0, static_cast<float>(5.8 / 6.0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.e->render(c.t), 1);
        EXPECT_FLOAT_EQ(c.e->path, c.path) << c.e->params.name << " t " << c.t;
    }
}

// At 0.1 s efekt_10's path has not started, so render still reports a drawn frame but enables no
// fog and draws nothing.
TEST_F(FlybyTest, NothingIsDrawnBeforeThePathStarts) {
    efekt_10 e;
    e.scene = &scene;
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(e.render(0.1), 1);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    const auto px = read_pixels();
    // The red byte of the clear colour: 0.2 * 255 = 51.
    EXPECT_EQ(px[0], 51);  // the cleared colour only
}

// The first render at 0.0 starts the effect; sync index 9 then opens the fog from rest, giving a
// distance of 0.06 after one step and 0.12 after two.
TEST_F(FlybyTest, ExponentialFadeWorkedExamples) {
    efekt_02 e;
    e.scene = &scene;
    e.render(0.0);  // start
    sync_index = 9;
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_distance, 0.06f);
    EXPECT_FLOAT_EQ(e.fog_speed, 0.06f);
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_distance, 0.12f);
    EXPECT_FLOAT_EQ(e.fog_speed, 0.11f);

    // Near the top the distance stops at 1000 while the speed keeps changing, 1.5 to 1.55.
    e.fog_distance = 999.0f;
    e.fog_speed = 1.5f;
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_distance, 1000.0f);
    EXPECT_FLOAT_EQ(e.fog_speed, 1.55f);
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_distance, 1000.0f);

    // At sync index 11 the fade runs the other way: from distance 5 and speed 0.03 the speed turns
    // negative and the distance falls to 4.97.
    sync_index = 11;
    e.fog_distance = 5.0f;
    e.fog_speed = 0.03f;
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_distance, 4.97f);
    EXPECT_FLOAT_EQ(e.fog_speed, -0.02f);
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_distance, 4.99f);
    EXPECT_FLOAT_EQ(e.fog_speed, 0.01f);

    // A step that would take the distance below 0.005 leaves it at 0.005.
    e.fog_distance = 0.3f;
    e.fog_speed = 0.2f;
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_distance, 0.005f);

    sync_index = 10;  // between the events nothing changes, roll aside
    const float d = e.fog_distance, r = e.roll;
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_distance, d);
    EXPECT_FLOAT_EQ(e.roll, r + 0.005f);
}

// Opening at sync index 17 adds 10 per step up to 2000: 199 steps give 1990, and two more stop at
// 2000; at sync index 19 it closes by 20 per step down to 0.
TEST_F(FlybyTest, LinearFadeOpensAndCloses) {
    efekt_06 e;
    e.scene = &scene;
    e.render(0.0);
    sync_index = 17;
    for (int i = 0; i < 199; ++i) e.tick();
    EXPECT_FLOAT_EQ(e.fog_end, 1990.0f);
    e.tick();
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_end, 2000.0f);
    sync_index = 19;
    e.fog_end = 60.0f;
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_end, 40.0f);
    e.tick();
    EXPECT_FLOAT_EQ(e.fog_end, 0.0f);
}

// Starting the effect adds one object to the scene, whose first element holds 154 * 24 array
// entries.
TEST_F(FlybyTest, TreeEffectGrowsSwaysAndTurnsWhite) {
    efekt_04 e;
    e.scene = &scene;
    e.render(0.0);
    ASSERT_EQ(scene.objects.members.count, 1);
    ogl_element* tree = scene.objects.members.head->value->elements.head->value;
    EXPECT_EQ(tree->array_count, 154 * 24);

    sync_index = 15;
    // After 120 steps at sync index 15 the whiteness has reached 1 and the sway has fallen by
    // 0.005 per step.
    for (int i = 0; i < 120; ++i) e.tick();
    EXPECT_FLOAT_EQ(e.whiteness, 1.0f);
    EXPECT_NEAR(e.sway, 1.0471976f - 120 * 0.005f, 1e-4f);
    // Going back to sync index 14 neither lowers the whiteness nor moves the fog.
    sync_index = 14;
    const float fog = e.fog_distance;
    e.tick();
    EXPECT_FLOAT_EQ(e.whiteness, 1.0f);
    EXPECT_FLOAT_EQ(e.fog_distance, fog);

    // A drawn frame takes the white into the clear colour and the fog.
    e.render(1.0);
    float clear[4], fog_colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_FOG_COLOR, fog_colour);
    EXPECT_FLOAT_EQ(clear[0], 1.0f);
    EXPECT_FLOAT_EQ(fog_colour[1], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_FOG));  // switched off again after drawing
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

// no_scene has no scene and no_camera has a scene without cameras; each is rendered twice, and the
// captured output must be exactly one line.
TEST_F(FlybyTest, MissingSceneOrCameraDrawsNothingAndSaysSoOnce) {
    efekt_08 no_scene;
    ogl_scene empty("empty");
    efekt_06 no_camera;
    no_camera.scene = &empty;
    for (flyby_effect* e : {static_cast<flyby_effect*>(&no_scene), static_cast<flyby_effect*>(&no_camera)}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(e->render(1.0), 1);
        EXPECT_EQ(e->render(2.0), 1);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log, std::string(e->params.name) + ": no scene camera \"" + e->params.camera + "\"; nothing to draw\n");
    }
}

// With the generated data pack: the scene comes out of the fog, and the tree shows through Camera02.
class FlybyDataTest : public GLTest {
protected:
    ogl_scene* scene = nullptr;
    std::string saved;
    // Points the data folder at the build's generated data pack, loads its scene and discards what
    // the loader prints.
    void SetUp() override {
        GLTest::SetUp();
        saved = platform::data_dir();
        platform::set_data_dir(SHOW_BINARY_DIR "/data");
        testing::internal::CaptureStdout();
        loader3ds loader;
        scene = loader.read_scene("DATA\\SCENE.3DS", std::cout);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(scene, nullptr) << "the data pack's scene";
    }
    // Frees the loaded scene and restores the data folder for the next test.
    void TearDown() override {
        delete scene;
        platform::set_data_dir(saved);
    }
    // Average over all pixels of the mean of red, green and blue, from 0 to 255; alpha is skipped.
    double mean_brightness() {
        const auto px = read_pixels();
        double sum = 0;
        for (size_t i = 0; i < px.size(); i += 4) sum += px[i] + px[i + 1] + px[i + 2];
        return sum / (px.size() / 4) / 3.0;
    }
};

TEST_F(FlybyDataTest, SceneComesOutOfTheFog) {
    efekt_06 e;
    e.scene = scene;
    sync_index = 17;
    e.render(0.05);  // fog end still near 0: black
    const double closed = mean_brightness();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    e.render(3.0);  // 210 opening steps: the fog end is out at 2000
    const double open = mean_brightness();
    EXPECT_LT(closed, 2.0);
    EXPECT_GT(open, 10.0);
}

TEST_F(FlybyDataTest, TreeIsInCameraTwosView) {
    efekt_04 e;
    e.scene = scene;
    sync_index = 13;
    e.render(3.0);  // fog open, no white yet
    const auto with_tree = read_pixels();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The last object is the tree; it is removed for the second render and appended again, so
    // TearDown's delete of the scene still covers it.
    ogl_object* tree = scene->objects.members.tail->value;
    scene->objects.members.remove_last();
    e.render(3.0);
    const auto without = read_pixels();
    scene->objects.members.append(tree);
    int differing = 0;
    // Only the red and green bytes of each pixel are compared.
    for (size_t i = 0; i < with_tree.size(); i += 4) differing += with_tree[i] != without[i] || with_tree[i + 1] != without[i + 1];
    EXPECT_GT(differing, 40) << "pixels of a 64x64 frame that only the tree covers";
}

}  // namespace
