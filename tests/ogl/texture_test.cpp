// Textures against the real offscreen GL: parameters, the 16-bit upload with
// the picture's bottom row first, the environment only when dirty, missing
// and unusable pictures logged at every bind, and the dumps.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>  // GL_CLAMP_TO_EDGE: the Windows gl.h stops at OpenGL 1.1

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "ogl/texture.h"
#include "platform/data_files.h"
#include "support/gl_context.h"
#include "support/temp_dir.h"

namespace {

// Each test points the platform data directory at the "data" folder of its own temporary
// directory, and TearDown restores the directory it had before.
class TextureTest : public test_support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        saved_ = platform::data_dir();
        platform::set_data_dir(dir_.path() + "/data");
    }
    void TearDown() override { platform::set_data_dir(saved_); }
    // Writes a picture file into the temporary data folder that texture names resolve against.
    void put(const std::string& name, const std::string& contents) { dir_.write("data/" + name, contents); }

    // Binds and returns what the bind wrote to standard output.
    static std::string bind_logged(ogl_texture& t) {
        testing::internal::CaptureStdout();
        t.bind();
        // Flushing pushes any output buffered by C stdio into the capture before it is read.
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    test_support::temp_dir dir_;
    std::string saved_;
};

// These helpers query the texture bound to GL_TEXTURE_2D, or its level 0.
GLint tex_param(GLenum p) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, p, &v);
    return v;
}
GLint level_param(GLenum p) {
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, p, &v);
    return v;
}
GLint bound_texture() {
    // Starts at -1 so that a failed query cannot pass as "no texture bound", which is 0.
    GLint v = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    return v;
}
GLint env_mode() {
    GLint v = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &v);
    return v;
}

// A 2 x 3 RGB picture, top row red, middle green, bottom row white/blue
// (full or zero channels, so the 5-bit store keeps them exact).
std::string picture_2x3() {
    const std::vector<unsigned char> rows = {255, 0, 0,   255, 0, 0,      // top
                                             0,   255, 0, 0,   255, 0,    // middle
                                             255, 255, 255, 0, 0, 255};  // bottom
    return fixtures::make_png(2, 3, test_support::PNG_RGB, 8, rows);
}

TEST_F(TextureTest, FirstBindAppliesParametersAndUploadsBottomRowFirst) {
    // The file is stored as "Pic.PNG" but named "DATA\\pic.png", and loading still finds it
    // despite the different case and the backslash separator.
    put("Pic.PNG", picture_2x3());
    ogl_texture t;
    t.set_name("DATA\\pic.png");
    t.wrap_s = GL_CLAMP;
    t.wrap_t = GL_CLAMP_TO_EDGE;
    t.min_filter = GL_LINEAR;
    t.mag_filter = GL_NEAREST;
    t.border_color[0] = 0.5f;
    t.border_color[3] = 1.0f;
    t.priority = 0.25f;

    // The first bind uploads the picture and sets the parameters, and reports the upload on
    // standard output.
    EXPECT_EQ(bind_logged(t), "texture transferred\n");
    ASSERT_NE(t.gl_name, 0u);
    EXPECT_TRUE(t.uploaded);
    EXPECT_FALSE(t.params_dirty);
    EXPECT_EQ(bound_texture(), static_cast<GLint>(t.gl_name));
    EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(tex_param(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    GLfloat border[4], priority = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, &priority);
    EXPECT_FLOAT_EQ(border[0], 0.5f);
    EXPECT_FLOAT_EQ(border[3], 1.0f);
    EXPECT_FLOAT_EQ(priority, 0.25f);

    // GL_RGB5_A1 keeps 5 bits per colour channel, which is why the picture uses only full or zero
    // channels.
    EXPECT_EQ(level_param(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB5_A1);
    EXPECT_EQ(level_param(GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(level_param(GL_TEXTURE_HEIGHT), 3);

    std::vector<unsigned char> texels(2 * 3 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Texture row 0 is the picture's bottom row (white, then blue) and the last row is its red top
    // row. Alpha reads 255 from the 1-bit store.
    const std::vector<unsigned char> expected = {255, 255, 255, 255, 0, 0, 255, 255,  // picture's bottom row
                                                 0,   255, 0,   255, 0, 255, 0, 255,
                                                 255, 0,   0,   255, 255, 0, 0, 255};  // picture's top row
    EXPECT_EQ(texels, expected);

    // Later binds only bind.
    glBindTexture(GL_TEXTURE_2D, 0);
    // Once uploaded, a bind logs nothing and simply binds the object again.
    EXPECT_EQ(bind_logged(t), "");
    EXPECT_EQ(bound_texture(), static_cast<GLint>(t.gl_name));
}

TEST_F(TextureTest, EnvironmentIsSetOnlyWithDirtyParameters) {
    put("pic.png", picture_2x3());
    ogl_texture t;
    t.set_name("data\\pic.png");
    t.min_filter = GL_LINEAR;
    // Parameters start out dirty, so the first bind also sets the environment mode.
    t.env_mode = GL_REPLACE;
    bind_logged(t);
    EXPECT_EQ(env_mode(), GL_REPLACE);

    // With params_dirty cleared, bind touches neither the environment nor the wrap mode. The mode
    // set directly here survives, and wrap S keeps GL_REPEAT.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    t.env_mode = GL_DECAL;
    t.wrap_s = GL_CLAMP;
    t.bind();
    EXPECT_EQ(env_mode(), GL_MODULATE);
    EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_REPEAT);

    // Raising the flag makes the next bind apply both changes and clear it again.
    t.params_dirty = true;
    t.bind();
    EXPECT_EQ(env_mode(), GL_DECAL);
    EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_FALSE(t.params_dirty);
}

TEST_F(TextureTest, UnreadablePicturesAreLoggedAtEveryBind) {
    // A valid grey 1 x 1 PNG is still refused as an unusable image type.
    put("grey.png", fixtures::make_png(1, 1, test_support::PNG_GREY, 8, {9}));
    put("truncated.png", picture_2x3().substr(0, 40));
    struct case_ {
        const char* name;
        const char* log;
    };
    // Only the missing .png logs "file not found" before the bad-type line; the other failures log
    // the bad-type line alone.
    const case_ cases[] = {
        {"data\\missing.png", "file not found\nBad image type 0\n"},
        {"data\\missing.bmp", "Bad image type 0\n"},
        {"data\\grey.png", "Bad image type 5\n"},
        {"data\\truncated.png", "Bad image type 0\n"},
        {"data\\picture", "Bad image type 0\n"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        ogl_texture t;
        t.set_name(c.name);
        // Because nothing was uploaded, every bind tries again and logs the same text.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(bind_logged(t), c.log) << "bind " << i;
            EXPECT_FALSE(t.uploaded);
        }
        // Drawing goes on with the empty texture object bound.
        ASSERT_NE(t.gl_name, 0u);
        EXPECT_EQ(bound_texture(), static_cast<GLint>(t.gl_name));
        EXPECT_TRUE(glIsTexture(t.gl_name));
    }
}

// A texture without name text binds 0 over whatever was bound, generates no object and keeps its
// parameters dirty.
TEST_F(TextureTest, NameWithoutTextUnbindsAndGeneratesNothing) {
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    ogl_texture t;
    EXPECT_EQ(bind_logged(t), "");
    EXPECT_EQ(t.gl_name, 0u);
    EXPECT_EQ(bound_texture(), 0);
    EXPECT_TRUE(t.params_dirty);
    glDeleteTextures(1, &other);
}

TEST_F(TextureTest, DestructionDeletesTheTextureObject) {
    GLuint name = 0;
    {
        ogl_texture t;
        t.set_name("data\\missing.bmp");
        bind_logged(t);
        name = t.gl_name;
        ASSERT_TRUE(glIsTexture(name));
    }
    // Once the texture leaves scope, its GL object name no longer refers to a texture.
    EXPECT_FALSE(glIsTexture(name));
}

TEST(TextureDump, LineForLine) {
    ogl_texture t;
    t.set_name("data\\G3.PNG");
    t.mag_filter = GL_NEAREST;
    t.priority = 0.2f;
    std::ostringstream out;
    dump(&t, out);
    // Wrap modes and filters are written as plain integers, not as names.
    EXPECT_EQ(out.str(),
              "A texture.\n"
              "  Name: \"data\\G3.PNG\"\n"
              "  Description: \"(null)\"\n"
              "  S-Wrap: 10497\n"
              "  T-Wrap: 10497\n"
              "  Min-filter: 9986\n"
              "  Mag-filter: 9728\n"
              "  Priority: 0.2\n");

    std::ostringstream none;
    dump(static_cast<const ogl_texture*>(nullptr), none);
    dump(static_cast<ogl_list<ogl_texture*>*>(nullptr), none);
    EXPECT_EQ(none.str(), "A null object.\nA null object.\n");
}

TEST(TextureDump, ListWritesEveryNameAndMovesTheCursor) {
    ogl_texture a, b;
    a.set_name("data\\a.png");
    ogl_list<ogl_texture*> list;
    list.append(&a);
    list.append(&b);
    // The dump writes every entry and leaves the cursor past the end, at nullptr.
    list.rewind();
    std::ostringstream out;
    dump(&list, out);
    EXPECT_EQ(out.str(), "A texture list.\n  Textures: \"data\\a.png\", \"(null)\", \n");
    EXPECT_EQ(list.cursor, nullptr);

    ogl_list<ogl_texture*> empty;
    std::ostringstream out_empty;
    dump(&empty, out_empty);
    // An empty list still writes the header and an empty Textures line.
    EXPECT_EQ(out_empty.str(), "A texture list.\n  Textures: \n");
}

}  // namespace
