// Lights against the real GL: values read back with glGetLightfv, the
// assignment of a list to GL_LIGHT0..7 from the top, setters and dumps.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <memory>
#include <sstream>
#include <vector>

#include "ogl/light.h"
#include "support/gl_context.h"

namespace {

using vec4 = std::array<float, 4>;

// Reads all four floats of a light parameter; the array starts zeroed, so a query that writes
// nothing shows up as zeros rather than as leftover memory.
vec4 light_value(GLenum id, GLenum p) {
    vec4 v{};
    glGetLightfv(id, p, v.data());
    return v;
}
// Starts at -1 so that a query writing nothing fails the checks, instead of passing them as a
// stray 0 would.
float light_scalar(GLenum id, GLenum p) {
    float v = -1;
    glGetLightfv(id, p, &v);
    return v;
}
// Copies the first four floats of a member array into a vec4 so EXPECT_EQ can compare them whole;
// the pointer must reach at least four floats.
vec4 of(const float* v) { return {v[0], v[1], v[2], v[3]}; }

// Every check in these tests reads back the state of the GL context that the GLTest base provides.
class LightTest : public test_support::GLTest {};

TEST_F(LightTest, FreshLightApplied) {
    const float junk[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // Filling GL_LIGHT3 with non-default values first means the checks below pass only if apply
    // wrote every one of these parameters itself.
    for (GLenum p : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION}) glLightfv(GL_LIGHT3, p, junk);
    glLightf(GL_LIGHT3, GL_SPOT_CUTOFF, 45);
    glLightf(GL_LIGHT3, GL_CONSTANT_ATTENUATION, 3);

    ogl_light l;
    // A light fresh from its constructor gives black ambient, diffuse and specular with alpha 1,
    // position (0, 0, 1, 1), spot direction (0, 0, -1), cutoff 180 and constant attenuation 1.
    apply(&l, GL_LIGHT3);
    EXPECT_EQ(light_value(GL_LIGHT3, GL_AMBIENT), (vec4{0, 0, 0, 1}));
    EXPECT_EQ(light_value(GL_LIGHT3, GL_DIFFUSE), (vec4{0, 0, 0, 1}));
    EXPECT_EQ(light_value(GL_LIGHT3, GL_SPECULAR), (vec4{0, 0, 0, 1}));
    EXPECT_EQ(light_value(GL_LIGHT3, GL_POSITION), (vec4{0, 0, 1, 1}));
    vec4 dir{};
    glGetLightfv(GL_LIGHT3, GL_SPOT_DIRECTION, dir.data());
    EXPECT_EQ(dir[0], 0);
    EXPECT_EQ(dir[1], 0);
    EXPECT_EQ(dir[2], -1);
    EXPECT_EQ(light_scalar(GL_LIGHT3, GL_SPOT_EXPONENT), 0);
    EXPECT_EQ(light_scalar(GL_LIGHT3, GL_SPOT_CUTOFF), 180);
    EXPECT_EQ(light_scalar(GL_LIGHT3, GL_CONSTANT_ATTENUATION), 1);
    EXPECT_EQ(light_scalar(GL_LIGHT3, GL_LINEAR_ATTENUATION), 0);
    EXPECT_EQ(light_scalar(GL_LIGHT3, GL_QUADRATIC_ATTENUATION), 0);
}

TEST_F(LightTest, EveryParameterReachesOpenGL) {
    ogl_light l;
    set_ambient(&l, 0.1f, 0.2f, 0.3f, 0.4f);
    // The three-value form leaves diffuse alpha at 1, as the read-back of (0.5, 0.6, 0.7, 1)
    // shows.
    set_diffuse(&l, 0.5f, 0.6f, 0.7f);
    set_specular(&l, 1, 0, 0.25f, 0.5f);
    set_position(&l, 5, 6, 7, 0);
    set_spot_direction(&l, 1, 0, 0);
    set_spot_exponent(&l, 8);
    set_spot_cutoff(&l, 30);
    set_constant_attenuation(&l, 2);
    set_linear_attenuation(&l, 0.5f);
    set_quadratic_attenuation(&l, 0.25f);
    // Position and direction are taken through the modelview matrix of the call.
    glMatrixMode(GL_MODELVIEW);
    // A 90 degree turn about z maps (x, y, z) to (-y, x, z): the position (5, 6, 7, 0) reads back
    // as (-6, 5, 7, 0), and the direction (1, 0, 0) as (0, 1, 0). The rotation must therefore be
    // in place before apply.
    glRotatef(90, 0, 0, 1);
    apply(&l, GL_LIGHT0);
    // Restoring the matrix after apply does not undo the turn, because GL stored the transformed
    // values at the call.
    glLoadIdentity();
    EXPECT_EQ(light_value(GL_LIGHT0, GL_AMBIENT), (vec4{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(light_value(GL_LIGHT0, GL_DIFFUSE), (vec4{0.5f, 0.6f, 0.7f, 1}));
    EXPECT_EQ(light_value(GL_LIGHT0, GL_SPECULAR), (vec4{1, 0, 0.25f, 0.5f}));
    const vec4 pos = light_value(GL_LIGHT0, GL_POSITION);
    EXPECT_NEAR(pos[0], -6, 1e-5);
    EXPECT_NEAR(pos[1], 5, 1e-5);
    EXPECT_NEAR(pos[2], 7, 1e-5);
    // A w of 0 stays exactly 0 through the transform.
    EXPECT_EQ(pos[3], 0);
    vec4 dir{};
    glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, dir.data());
    EXPECT_NEAR(dir[0], 0, 1e-5);
    EXPECT_NEAR(dir[1], 1, 1e-5);
    EXPECT_EQ(light_scalar(GL_LIGHT0, GL_SPOT_EXPONENT), 8);
    EXPECT_EQ(light_scalar(GL_LIGHT0, GL_SPOT_CUTOFF), 30);
    EXPECT_EQ(light_scalar(GL_LIGHT0, GL_CONSTANT_ATTENUATION), 2);
    EXPECT_EQ(light_scalar(GL_LIGHT0, GL_LINEAR_ATTENUATION), 0.5f);
    EXPECT_EQ(light_scalar(GL_LIGHT0, GL_QUADRATIC_ATTENUATION), 0.25f);

    // With a null light, GL_LIGHT0 keeps everything the previous apply gave it, which the ambient
    // read below confirms.
    apply(nullptr, GL_LIGHT0);  // ignored
    EXPECT_EQ(light_value(GL_LIGHT0, GL_AMBIENT), (vec4{0.1f, 0.2f, 0.3f, 0.4f}));
}

// Light k of the list carries diffuse red = k / 16, which tells where it went.
TEST_F(LightTest, ListIsAssignedFromTheTop) {
    // One row per list size, with the first GL light that should end enabled.
    struct list_case {
        int lights;
        int first_enabled;  // GL_LIGHT0 + this .. GL_LIGHT7 end on, the others off
    };
    // With 1 light only GL_LIGHT7 is used, with 3 lights GL_LIGHT5 to 7, and with 8 all of them.
    // With 10, only the first eight of the list land and the other two are left out.
    const list_case cases[] = {{1, 7}, {3, 5}, {8, 0}, {10, 0}};
    for (const list_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lights << " lights");
        // Every light is switched on first, so a light found off afterwards proves that
        // apply_light_list disabled it.
        for (int i = 0; i < 8; ++i) glEnable(GL_LIGHT0 + i);
        std::vector<std::unique_ptr<ogl_light>> owned;
        ogl_list<ogl_light*> list;
        for (int k = 0; k < c.lights; ++k) {
            owned.emplace_back(new ogl_light);
            // Multiples of 1/16 are exact in float, which lets EXPECT_EQ compare the red values
            // without a tolerance.
            set_diffuse(owned.back().get(), k / 16.0f, 0, 0);
            list.append(owned.back().get());
        }
        // The list is walked with its own cursor. With 10 lights it stops after eight, leaving the
        // cursor on owned[8]; with 8 or fewer the cursor runs off the end.
        apply_light_list(&list);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message() << "GL_LIGHT" << i);
            const bool on = i >= c.first_enabled;
            EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i), on ? GL_TRUE : GL_FALSE);
            if (on) {
                // List item k lands on GL_LIGHT(first_enabled + k). With 3 lights, item 0 goes to
                // GL_LIGHT5 with red 0, and item 2 goes to GL_LIGHT7 with red 2/16 = 0.125.
                EXPECT_EQ(light_value(GL_LIGHT0 + i, GL_DIFFUSE)[0], (i - c.first_enabled) / 16.0f);
            }
        }
        // The cursor ends after the last light applied.
        if (c.lights <= 8)
            EXPECT_EQ(list.cursor, nullptr);
        else
            EXPECT_EQ(list.cursor->value, owned[8].get());
    }
}

// Unlike a non-empty list, which switches off the unused lights below, an empty or null list
// leaves every enable flag as it found it.
TEST_F(LightTest, EmptyOrNullListChangesNothing) {
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT6);
    ogl_list<ogl_light*> empty;
    apply_light_list(&empty);
    apply_light_list(nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i), (i == 0 || i == 6) ? GL_TRUE : GL_FALSE) << "GL_LIGHT" << i;
}

TEST(Light, SetterForms) {
    ogl_light l;
    const float three[3] = {1, 2, 3};
    const float four[4] = {4, 5, 6, 0};
    // Setting a position from three values gives w = 1. The 3fv forms below do the same for
    // position and diffuse, while the 4fv forms copy all four values.
    set_position(&l, 5, 6, 7);
    EXPECT_EQ(of(l.position), (vec4{5, 6, 7, 1}));
    set_position4fv(&l, four);
    EXPECT_EQ(of(l.position), (vec4{4, 5, 6, 0}));
    set_position3fv(&l, three);
    EXPECT_EQ(of(l.position), (vec4{1, 2, 3, 1}));
    set_ambient(&l, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(of(l.ambient), (vec4{0.1f, 0.2f, 0.3f, 1}));
    set_specular4fv(&l, four);
    EXPECT_EQ(of(l.specular), (vec4{4, 5, 6, 0}));
    set_diffuse3fv(&l, three);
    EXPECT_EQ(of(l.diffuse), (vec4{1, 2, 3, 1}));
    set_spot_direction3fv(&l, three);
    EXPECT_EQ(l.spot_direction[0], 1);
    EXPECT_EQ(l.spot_direction[1], 2);
    EXPECT_EQ(l.spot_direction[2], 3);

    l.set_name("Omni");
    // reset brings back the constructor's values but keeps the name.
    reset(&l);
    EXPECT_EQ(of(l.position), (vec4{0, 0, 1, 1}));
    EXPECT_EQ(l.spot_direction[2], -1);
    EXPECT_STREQ(l.get_name(), "Omni");
}

TEST(LightDump, LineForLine) {
    ogl_light l;
    l.set_name("Omni01");
    l.set_description("key");
    // Values are written in the shortest general form, as 1e-05, 1.5708 and -1.5e+06 in the
    // expected text show.
    set_diffuse(&l, 0.2f, 1e-05f, 1.5708f);
    set_position(&l, 2000, -1.5e+06f, 0.5f);
    set_linear_attenuation(&l, 0.0001f);
    std::ostringstream out;
    dump(&l, out);
    EXPECT_EQ(out.str(),
              "A light.\n"
              "  Name: \"Omni01\"\n"
              "  Description: \"key\"\n"
              "  Ambient: (0, 0, 0, 1)\n"
              "  Diffuse: (0.2, 1e-05, 1.5708, 1)\n"
              "  Specular: (0, 0, 0, 1)\n"
              "  Position: (2000, -1.5e+06, 0.5, 1)\n"
              "  Spot direction: (0, 0, -1)\n"
              "  Spot exponent: 0\n"
              "  Spot cutoff: 180\n"
              "  Constant attenuation: 1\n"
              "  Linear attenuation: 0.0001\n"
              "  Quadratic attenuation: 0\n");

    ogl_light b;
    // A name containing quotes is written between quotes exactly as it stands, with no escaping.
    b.set_name("Spot \"B\"");
    ogl_list<ogl_light*> list;
    list.append(&l);
    list.append(&b);
    std::ostringstream out_list;
    dump(&list, out_list);
    // A null light and a null light list each write the same single line.
    dump(static_cast<const ogl_light*>(nullptr), out_list);
    dump(static_cast<ogl_list<ogl_light*>*>(nullptr), out_list);
    // The list line gives each name in quotes followed by ", ", the last name included.
    EXPECT_EQ(out_list.str(),
              "A light list.\n"
              "  Lights: \"Omni01\", \"Spot \"B\"\", \n"
              "A null object.\n"
              "A null object.\n");
}

}  // namespace
