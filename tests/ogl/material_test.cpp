// Materials against the real GL: values read back with glGetMaterialfv,
// texturing decided by every apply, setters, copies and dumps.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <sstream>

#include "ogl/material.h"
#include "ogl/texture.h"
#include "support/gl_context.h"

namespace {

using rgba = std::array<float, 4>;

// Reads the four floats of a GL_FRONT material parameter into a zeroed array.
rgba front(GLenum p) {
    rgba v{};
    glGetMaterialfv(GL_FRONT, p, v.data());
    return v;
}

// Copies four floats from a member array so that whole colours can be compared.
rgba of(const float* v) { return {v[0], v[1], v[2], v[3]}; }

class MaterialTest : public test_support::GLTest {};

TEST_F(MaterialTest, DefaultsReachOpenGLAndTexturingEndsOff) {
    // Start from something else, so that the values read back come from apply.
    const float junk[4] = {0.9f, 0.1f, 0.3f, 0.5f};
    // The defaults of ogl_material equal GL's own initial material values, so without these other
    // values first, the checks could pass even if apply wrote nothing.
    for (GLenum p : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION}) glMaterialfv(GL_FRONT, p, junk);
    glMaterialf(GL_FRONT, GL_SHININESS, 17);
    // Texturing is switched on here so the last check shows that apply turns it off for a material
    // with no texture.
    glEnable(GL_TEXTURE_2D);

    ogl_material m;
    apply(&m, GL_FRONT);
    EXPECT_EQ(front(GL_AMBIENT), (rgba{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(front(GL_DIFFUSE), (rgba{0.8f, 0.8f, 0.8f, 1}));
    EXPECT_EQ(front(GL_SPECULAR), (rgba{0, 0, 0, 1}));
    EXPECT_EQ(front(GL_EMISSION), (rgba{0, 0, 0, 1}));
    GLfloat shininess = -1;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(MaterialTest, SetValuesReachTheGivenFaceOnly) {
    ogl_material m;
    set_ambient(&m, 0.1f, 0.2f, 0.3f, 0.4f);
    set_diffuse(&m, 0.5f, 0.25f, 0.125f);
    set_specular(&m, 1, 1, 0.5f);
    set_emission(&m, 0.0625f, 0, 0);
    set_shininess(&m, 64);
    // Only GL_FRONT is written: the back ambient below still reads GL's initial (0.2, 0.2, 0.2,
    // 1).
    apply(&m, GL_FRONT);
    EXPECT_EQ(front(GL_AMBIENT), (rgba{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(front(GL_DIFFUSE), (rgba{0.5f, 0.25f, 0.125f, 1}));
    EXPECT_EQ(front(GL_SPECULAR), (rgba{1, 1, 0.5f, 1}));
    EXPECT_EQ(front(GL_EMISSION), (rgba{0.0625f, 0, 0, 1}));
    GLfloat shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 64);
    rgba back{};
    glGetMaterialfv(GL_BACK, GL_AMBIENT, back.data());
    EXPECT_EQ(back, (rgba{0.2f, 0.2f, 0.2f, 1}));

    // A null material changes nothing.
    apply(nullptr, GL_FRONT);
    EXPECT_EQ(front(GL_AMBIENT), (rgba{0.1f, 0.2f, 0.3f, 0.4f}));
}

// The picture behind this name cannot be read, yet apply still enables GL_TEXTURE_2D and binds the
// texture's GL object.
TEST_F(MaterialTest, TextureIsEnabledAndBoundByApply) {
    ogl_texture t;
    t.set_name("data\\not-there.bmp");  // unreadable: still bound, drawing goes on
    ogl_material m;
    m.texture = &t;
    // Capturing standard output is needed because the bind reports there how loading the picture
    // went.
    testing::internal::CaptureStdout();
    apply(&m, GL_FRONT);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "Bad image type 0\n");
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // A non-zero gl_name shows that the bind generated a texture object even though loading
    // failed.
    ASSERT_NE(t.gl_name, 0u);
    EXPECT_EQ(bound, static_cast<GLint>(t.gl_name));

    // The next material without a texture switches texturing off again.
    ogl_material plain;
    // apply sets texturing for each material, so one without a texture turns it off again.
    apply(&plain, GL_FRONT);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST(Material, SetterForms) {
    ogl_material m;
    const float three[3] = {0.3f, 0.6f, 0.9f};
    const float four[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    set_emission(&m, 1, 0, 0);
    EXPECT_EQ(of(m.emission), (rgba{1, 0, 0, 1}));
    set_diffuse4fv(&m, four);
    EXPECT_EQ(of(m.diffuse), (rgba{0.1f, 0.2f, 0.3f, 0.4f}));
    set_diffuse3fv(&m, three);  // alpha back to 1
    EXPECT_EQ(of(m.diffuse), (rgba{0.3f, 0.6f, 0.9f, 1}));
    set_ambient(&m, 0.5f, 0.5f, 0.5f, 0.5f);
    // The three-value set_ambient brings alpha back to 1, even though the call before set it to
    // 0.5.
    set_ambient(&m, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(of(m.ambient), (rgba{0.1f, 0.2f, 0.3f, 1}));
    set_specular4fv(&m, four);
    EXPECT_EQ(of(m.specular), (rgba{0.1f, 0.2f, 0.3f, 0.4f}));
    set_emission3fv(&m, three);
    EXPECT_EQ(of(m.emission), (rgba{0.3f, 0.6f, 0.9f, 1}));
}

// After reset the texture pointer is null and the colours and shininess are back to the
// constructor's values, while the name survives.
TEST(Material, ResetDropsTheTextureKeepsTheName) {
    ogl_texture t;
    ogl_material m;
    m.set_name("Wood");
    m.texture = &t;
    set_diffuse(&m, 1, 0, 0);
    set_shininess(&m, 5);
    reset(&m);
    EXPECT_EQ(m.texture, nullptr);
    EXPECT_EQ(of(m.diffuse), (rgba{0.8f, 0.8f, 0.8f, 1}));
    EXPECT_EQ(m.shininess, 0);
    EXPECT_STREQ(m.get_name(), "Wood");
}

TEST(Material, CopiesAreWholeAndIndependent) {
    ogl_texture t;
    ogl_material m;
    m.set_name("Brick");
    m.set_description("red");
    m.texture = &t;
    set_specular(&m, 0.1f, 0.2f, 0.3f);
    set_shininess(&m, 12);
    // The copy shares the texture pointer but gets its own name buffer, as the NE check on
    // name.text shows. Later changes to the original therefore leave the copy's name and colours
    // alone.
    ogl_material copy = m;
    EXPECT_EQ(copy.texture, &t);
    EXPECT_EQ(of(copy.specular), of(m.specular));
    EXPECT_EQ(copy.shininess, 12);
    EXPECT_STREQ(copy.get_name(), "Brick");
    EXPECT_STREQ(copy.get_description(), "red");
    EXPECT_NE(copy.name.text, m.name.text);
    m.set_name("Changed");
    set_specular(&m, 1, 1, 1);
    EXPECT_STREQ(copy.get_name(), "Brick");
    EXPECT_EQ(of(copy.specular), (rgba{0.1f, 0.2f, 0.3f, 1}));
    // Assignment takes the source's current name, here "Changed".
    copy = m;
    EXPECT_STREQ(copy.get_name(), "Changed");
}

TEST(MaterialDump, LineForLine) {
    ogl_material m;
    m.set_name("Mat 1");
    set_ambient(&m, 1e-05f, 2000, 1.5708f);
    set_emission(&m, 1.5e+06f, 0, 0.5f, 0);
    set_shininess(&m, 25.6f);
    std::ostringstream out;
    // A description that was never set is written as "(null)", emission appears under the label
    // "Emissive", and an alpha given as 0 is kept.
    dump(&m, out);
    EXPECT_EQ(out.str(),
              "A material.\n"
              "  Name: \"Mat 1\"\n"
              "  Description: \"(null)\"\n"
              "  Ambient: (1e-05, 2000, 1.5708, 1)\n"
              "  Diffuse: (0.8, 0.8, 0.8, 1)\n"
              "  Specular: (0, 0, 0, 1)\n"
              "  Emissive: (1.5e+06, 0, 0.5, 0)\n"
              "  Shininess: 25.6\n");

    ogl_material other;
    ogl_list<ogl_material*> list;
    list.append(&m);
    list.append(&other);
    std::ostringstream out_list;
    // An unnamed material appears in the list line as "(null)".
    dump(&list, out_list);
    dump(static_cast<const ogl_material*>(nullptr), out_list);
    dump(static_cast<ogl_list<ogl_material*>*>(nullptr), out_list);
    EXPECT_EQ(out_list.str(),
              "A material list.\n"
              "  Materials: \"Mat 1\", \"(null)\", \n"
              "A null object.\n"
              "A null object.\n");
}

}  // namespace
