// Mesh objects and groups: which elements an object keeps, drawing in list
// order (and nothing for empty or null ones), and the dumps.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "scene/object.h"
#include "centre_pixel.h"

namespace {

// A full-screen pair of triangles in one colour, compiled.
ogl_triangles* full_screen(unsigned char r, unsigned char g, unsigned char b) {
    // The two triangles cover the square from −1 to 1, so the centre pixel lies inside them.
    auto* e = new ogl_triangles;
    e->color3ub(r, g, b);
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) e->vertex2fv(c);
    // Compiling is required; add_element refuses elements that were never compiled.
    e->compile();
    return e;
}

// On success add_element returns the new list node and moves the list's cursor onto it. On refusal
// it returns null and leaves count and cursor as they were.
TEST(Object, AddElementKeepsOnlyCompiledElementsWithVertices) {
    ogl_object object;
    ogl_triangles* kept = full_screen(255, 0, 0);
    auto* node = object.add_element(kept);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, kept);
    EXPECT_EQ(object.elements.cursor, node);
    EXPECT_EQ(object.elements.count, 1);

    // Vertices given but never compiled, and a compile that kept nothing.
    ogl_triangles uncompiled;
    // Three vertices are given, but compile() is never called.
    for (int i = 0; i < 3; ++i) uncompiled.vertex2f(0, 0);
    ogl_quads empty;
    empty.vertex2f(0, 0);
    empty.compile();
    // Each refused element must leave the list exactly as it was after the first add.
    for (ogl_element* rejected : {static_cast<ogl_element*>(&uncompiled), static_cast<ogl_element*>(&empty)}) {
        EXPECT_EQ(object.add_element(rejected), nullptr);
        EXPECT_EQ(object.elements.count, 1);
        EXPECT_EQ(object.elements.cursor, node);
    }
    EXPECT_EQ(object.add_element(nullptr), nullptr);
    // A null object refuses the element; the element is still only in the first object.
    EXPECT_EQ(add_element(nullptr, kept), nullptr);
    EXPECT_EQ(object.elements.count, 1);
    // The free form reaches the same rule.
    EXPECT_NE(add_element(&object, full_screen(0, 255, 0)), nullptr);
    EXPECT_EQ(object.elements.count, 2);
}

TEST(Object, DumpsOfObjectsGroupsAndNulls) {
    ogl_object boxes[3];
    const char* names[] = {"Box01", "Box02", "Box03"};
    ogl_group group;
    group.set_name("Boxes");
    for (int i = 0; i < 3; ++i) {
        boxes[i].set_name(names[i]);
        group.members.append(&boxes[i]);
    }
    boxes[1].set_description("second");

    std::ostringstream out;
    dump(&boxes[0], out);
    dump(&boxes[1], out);
    dump(&group, out);
    // Both null forms print the same single line.
    dump(static_cast<const ogl_object*>(nullptr), out);
    dump(static_cast<ogl_group*>(nullptr), out);
    ogl_group unnamed;
    // A group with no name prints "(null)" for its name and an empty member line.
    dump(&unnamed, out);
    EXPECT_EQ(out.str(),
              "An object.\n"
              "  Name: \"Box01\"\n"
              "  Description: \"(null)\"\n"
              "An object.\n"
              "  Name: \"Box02\"\n"
              "  Description: \"second\"\n"
              "A group.\n"
              "  Name: \"Boxes\"\n"
              "  Description: \"(null)\"\n"
              "  Objects: \"Box01\", \"Box02\", \"Box03\", \n"
              "A null object.\n"
              "A null object.\n"
              "A group.\n"
              "  Name: \"(null)\"\n"
              "  Description: \"(null)\"\n"
              "  Objects: \n");
}

using ObjectGL = test_support::CentrePixelGLTest;

// Each state is set away from its default first, so any draw call that touched it would show.
TEST_F(ObjectGL, DrawingEmptyAndNullThingsTouchesNoState) {
    // Every piece of state an element draw would set, at a non-default value.
    glShadeModel(GL_FLAT);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDepthFunc(GL_ALWAYS);
    ogl_object empty_object;
    ogl_group empty_group;
    ogl_group group_of_empty;
    group_of_empty.members.append(&empty_object);
    draw(&empty_object);
    draw(&empty_group);
    draw(&group_of_empty);
    draw(static_cast<ogl_object*>(nullptr));
    draw(static_cast<ogl_group*>(nullptr));
    // No GL error may arise, even from the null pointers.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint v = 0;
    glGetIntegerv(GL_SHADE_MODEL, &v);
    EXPECT_EQ(v, GL_FLAT);
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_ALWAYS);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // The centre pixel stays black, so nothing was rasterised.
    EXPECT_EQ(centre(), (std::vector<int>{0, 0, 0}));
}

// Every element covers the whole screen, so the centre pixel shows whichever element was drawn
// last.
TEST_F(ObjectGL, ElementsAndObjectsDrawInListOrder) {
    ogl_object first, second;
    first.add_element(full_screen(255, 0, 0));
    first.add_element(full_screen(0, 255, 0));  // over the red one
    second.add_element(full_screen(0, 0, 255));

    draw(&first);
    EXPECT_EQ(centre(), (std::vector<int>{0, 255, 0}));

    ogl_group group;
    group.members.append(&second);
    group.members.append(&first);  // drawn last: its last element wins
    draw(&group);
    EXPECT_EQ(centre(), (std::vector<int>{0, 255, 0}));
    // Reversing the member order makes second's blue element the last one drawn.
    group.members.clear();
    group.members.append(&first);
    group.members.append(&second);
    draw(&group);
    EXPECT_EQ(centre(), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
