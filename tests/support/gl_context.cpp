// Headless GL context shared by the tests of one program.
#include "support/gl_context.h"

#include <GL/gl.h>

#include <memory>

namespace test_support {

platform::offscreen_gl& gl_context(int width, int height) {
    static std::unique_ptr<platform::offscreen_gl> ctx;
    if (!ctx) ctx.reset(new platform::offscreen_gl(width, height));
    return *ctx;
}

void GLTest::SetUp() {
    auto& ctx = gl_context();
    ASSERT_TRUE(ctx.ok()) << ctx.error();
    // A known state: what a fresh context has, as far as the tests care.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glBindTexture(GL_TEXTURE_2D, 0);
    glClearColor(0, 0, 0, 1);
    glViewport(0, 0, ctx.width(), ctx.height());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<unsigned char> GLTest::read_pixels() {
    std::vector<unsigned char> px(static_cast<size_t>(width()) * height() * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

int GLTest::width() const { return gl_context().width(); }
int GLTest::height() const { return gl_context().height(); }

}  // namespace test_support
