// The branching tree: box counts, the turtle's round trip, and regrowth in
// place that reproduces or reshapes the built array without growing it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ogl/element.h"
#include "ogl/tree.h"
#include "scene/object.h"
#include "scene/scene.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Gives the first element of the scene's last object, or null when there is no object or the
// object has no element; grow_tree adds its object even when it builds nothing, so a null here
// means no boxes.
ogl_element* tree_element(ogl_scene& scene) {
    ogl_object* o = scene.objects.members.tail ? scene.objects.members.tail->value : nullptr;
    return o && o->elements.head ? o->elements.head->value : nullptr;
}

// The position gets a looser tolerance than the three axes, because it builds up over moves of
// hundreds of units.
void expect_same_turtle(const turtle& a, const turtle& b) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.position[i], b.position[i], 1e-3f);
        EXPECT_NEAR(a.heading[i], b.heading[i], 1e-5f);
        EXPECT_NEAR(a.side[i], b.side[i], 1e-5f);
        EXPECT_NEAR(a.top[i], b.top[i], 1e-5f);
    }
}

TEST(TreeTest, BoxCountDependsOnLengthOnly) {
    // The box count follows the length alone: 5 gives one box and 4.9 gives none, whatever the
    // angles and growth.
    struct { float L; int boxes; } cases[] = {{40.0f, 154}, {10.0f, 6}, {5.0f, 1}, {4.9f, 0}};
    for (const auto& c : cases) {
        ogl_scene scene("s");
        turtle t;
        grow_tree(t, &scene, c.L, kPi / 3, kPi / 3, 0.3f, 0.3f, 0.3f);
        ASSERT_EQ(scene.objects.members.count, 1) << c.L;  // the object is added even when empty
        ogl_element* e = tree_element(scene);
        if (c.boxes == 0) {
            EXPECT_EQ(e, nullptr);
            EXPECT_EQ(t.vertex_array, nullptr);
        } else {
            ASSERT_NE(e, nullptr) << c.L;
            // array_count counts vertices, 24 to a box: six quads of four, with quad 6 at vertices
            // 20 to 23.
            EXPECT_EQ(e->array_count, 24 * c.boxes) << c.L;
            EXPECT_TRUE(e->depth_test);
            EXPECT_FLOAT_EQ(e->front_material.diffuse[0], 0.3f);  // growth doubles as red
            EXPECT_EQ(t.vertex_array, e->array);
        }
    }
}

TEST(TreeTest, TurtleEndsWhereItBeganAndTrunkIsCentred) {
    ogl_scene scene("s");
    turtle t;
    t.move_heading(300.0f);
    t.move_side(250.0f);
    // After this turn the heading is +z, so the move of -47.5 sets only z. The test expects (-250,
    // -300, -47.5).
    t.turn(0.0f, -kPi / 2, 0.0f);
    t.move_heading(-47.5f);
    EXPECT_NEAR(t.position[0], -250.0f, 1e-3f);
    EXPECT_NEAR(t.position[1], -300.0f, 1e-3f);
    EXPECT_NEAR(t.position[2], -47.5f, 1e-3f);
    EXPECT_NEAR(t.heading[2], 1.0f, 1e-6f);  // grows along the scene's up axis
    const turtle before = t;
    grow_tree(t, &scene, 40.0f, kPi / 3, kPi / 3, 1.0f, 0.3f, 0.3f);
    expect_same_turtle(t, before);

    // With growth 1 the first box is the trunk: its first quad is the far cap at +40 along heading.
    const float* a = tree_element(scene)->array;
    // Each vertex takes 15 floats, and float 13 carries the coordinate along the heading, z here.
    // So the trunk's far cap lies at -47.5 + 40 and its near cap at -47.5 - 40.
    for (int v = 0; v < 4; ++v) EXPECT_NEAR(a[v * 15 + 13], -47.5f + 40.0f, 1e-3f);
    for (int v = 20; v < 24; ++v) EXPECT_NEAR(a[v * 15 + 13], -47.5f - 40.0f, 1e-3f);  // quad 6: near cap

    regrow_tree(t, 0.6f, 40.0f, 0.2f, kPi / 3);
    expect_same_turtle(t, before);
}

TEST(TreeTest, RegrowWithBuildValuesReproducesTheArray) {
    ogl_scene scene("s");
    turtle t;
    grow_tree(t, &scene, 40.0f, kPi / 3, kPi / 3, 0.3f, 0.3f, 0.3f);
    ogl_element* e = tree_element(scene);
    // Copies 15 floats for each of the array_count vertices.
    const std::vector<float> built(e->array, e->array + 15 * e->array_count);

    // Regrowing first with other values changes over a thousand floats. That makes the exact match
    // after the second regrowth show that regrowth rewrites the array rather than leaving the
    // build in place.
    regrow_tree(t, 0.8f, 40.0f, -0.4f, kPi / 3);
    int changed = 0;
    for (size_t i = 0; i < built.size(); ++i) changed += e->array[i] != built[i];
    EXPECT_GT(changed, 1000);
    EXPECT_EQ(t.write_cursor, e->array + built.size());

    regrow_tree(t, 0.3f, 40.0f, kPi / 3, kPi / 3);
    for (size_t i = 0; i < built.size(); ++i) ASSERT_FLOAT_EQ(e->array[i], built[i]) << "float " << i;
}

TEST(TreeTest, RegrowWithALongerLengthStopsAtTheArrayEnd) {
    ogl_scene scene("s");
    turtle t;
    grow_tree(t, &scene, 10.0f, kPi / 3, kPi / 3, 0.3f, 0.3f, 0.3f);
    ogl_element* e = tree_element(scene);
    // The cursor stops at the end of the built array and array_count stays at 144. The extra boxes
    // are simply not written.
    regrow_tree(t, 0.3f, 40.0f, kPi / 3, kPi / 3);  // 154 boxes into room for 6
    EXPECT_EQ(t.write_cursor, e->array + 15 * e->array_count);
    EXPECT_EQ(e->array_count, 6 * 24);
}

TEST(TreeTest, TurnZeroKeepsTheFrameAndSavesIt) {
    turtle t;
    t.turn(0.3f, 0.0f, 0.0f);
    const turtle before = t;
    // A turn by zero leaves the frame unchanged, but it still copies the heading into saved_frame.
    t.turn(0.0f, 0.0f, 0.0f);
    expect_same_turtle(t, before);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(t.saved_frame[i], before.heading[i]);
}

}  // namespace
