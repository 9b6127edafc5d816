// The fixed-function layer against the desktop's own fixed-function pipeline,
// both on Mesa: each scene is drawn into a fresh compatibility context and
// into a fresh OpenGL ES 3 context through the layer, and the frames compared.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <set>
#include <vector>

#include "contexts.h"
#include "glff/glff.h"
#include "scenes.h"

namespace {

using glff_scenes::egl_context;
using glff_scenes::kSize;
using glff_scenes::read_frame;

std::vector<unsigned char> desktop_frame(int scene) {
    egl_context c(false);
    if (!c.ok()) return {};
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glff_scenes::draw_desktop(scene);
    return read_frame();
}

std::vector<unsigned char> layer_frame(int scene) {
    egl_context c(true);
    if (!c.ok()) return {};
    glff_reset();
    glffViewport(0, 0, kSize, kSize);
    glffClearColor(0, 0, 0, 1);
    glffClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glff_scenes::draw_layer(scene);
    EXPECT_EQ(glffGetError(), static_cast<GLenum>(GL_NO_ERROR)) << glff_scenes::name(scene);
    return read_frame();
}

// Peak signal-to-noise ratio over the colour channels, in dB (inf when equal).
double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
        ++n;
    }
    if (sum == 0.0) return INFINITY;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// GLFF_SCENE_DIR=DIR keeps both frames of every scene there, to look at.
void write_ppm(const std::string& path, const std::vector<unsigned char>& rgba) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", kSize, kSize);
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = 0; x < kSize; ++x) std::fwrite(&rgba[(y * kSize + x) * 4], 1, 3, f);
    std::fclose(f);
}

size_t distinct_colours(const std::vector<unsigned char>& rgba) {
    std::set<unsigned> colours;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) colours.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
    return colours.size();
}

TEST(FixedFunctionLayer, EverySceneLooksAsOnTheDesktopPipeline) {
    for (int i = 0; i < glff_scenes::count(); ++i) {
        const char* name = glff_scenes::name(i);
        const std::vector<unsigned char> desktop = desktop_frame(i);
        const std::vector<unsigned char> layer = layer_frame(i);
        ASSERT_FALSE(desktop.empty()) << "no desktop GL context";
        ASSERT_FALSE(layer.empty()) << "no OpenGL ES 3 context";
        // A scene that draws nothing would compare equal for nothing.
        EXPECT_GT(distinct_colours(desktop), 1u) << name;
        if (const char* dir = std::getenv("GLFF_SCENE_DIR")) {
            write_ppm(std::string(dir) + "/" + name + "_desktop.ppm", desktop);
            write_ppm(std::string(dir) + "/" + name + "_layer.ppm", layer);
        }
        const double db = psnr(desktop, layer);
        std::printf("%-24s PSNR %.2f dB\n", name, db);
        EXPECT_GE(db, 40.0) << name;
    }
}

TEST(FixedFunctionLayer, ReadsBackTheRgb5A1StoreAsTheDesktopDoes) {
    std::vector<unsigned char> desktop(16 * 16 * 4), layer(16 * 16 * 4);
    {
        egl_context c(false);
        ASSERT_TRUE(c.ok());
        glff_scenes::read_back_desktop(desktop.data());
    }
    {
        egl_context c(true);
        ASSERT_TRUE(c.ok());
        glff_reset();
        glff_scenes::read_back_layer(layer.data());
    }
    EXPECT_EQ(desktop, layer);
    // The store really is coarser than the bytes given: 16 distinct reds in, fewer levels of green kept.
    std::set<unsigned char> greens;
    for (size_t i = 1; i < layer.size(); i += 4) greens.insert(layer[i]);
    EXPECT_LE(greens.size(), 32u);
}

TEST(FixedFunctionLayer, RefusesWhatItDoesNotDrawWithAnError) {
    egl_context c(true);
    ASSERT_TRUE(c.ok());
    glff_reset();
    glffEnable(0x0DE0);  // GL_TEXTURE_1D
    EXPECT_EQ(glffGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    glffEnd();  // no glBegin
    EXPECT_EQ(glffGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    glffPopMatrix();  // only the bottom entry
    EXPECT_EQ(glffGetError(), static_cast<GLenum>(GL_STACK_UNDERFLOW));
    glffLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 120.0f);
    EXPECT_EQ(glffGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    EXPECT_EQ(glffGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FixedFunctionLayer, KeepsTheCapabilitiesItDrawsWithAndPassesTheRestToTheContext) {
    egl_context c(true);
    ASSERT_TRUE(c.ok());
    glff_reset();
    glffEnable(GL_LIGHTING);
    glffEnable(GL_LIGHT3);
    glffEnable(GL_DEPTH_TEST);
    EXPECT_TRUE(glffIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glffIsEnabled(GL_LIGHT3));
    EXPECT_FALSE(glffIsEnabled(GL_LIGHT2));
    EXPECT_FALSE(glffIsEnabled(GL_FOG));
    // Depth testing is the context's own: the ES context reports it.
    GLboolean depth = GL_FALSE;
    glGetBooleanv(GL_DEPTH_TEST, &depth);
    EXPECT_TRUE(depth);
    glffDisable(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_TEST, &depth);
    EXPECT_FALSE(depth);
}

}  // namespace

namespace {

// A quad over the pixels [x0, x1) x [y0, y1) of the kSize frame at window depth
// z (0 near ... 1 far), with identity matrices.
void window_quad(int x0, int y0, int x1, int y1, double z, const float rgb[3]) {
    auto ndc = [](int p) { return 2.0f * static_cast<float>(p) / kSize - 1.0f; };
    const float zn = static_cast<float>(2.0 * z - 1.0);
    glffColor3f(rgb[0], rgb[1], rgb[2]);
    glffBegin(GL_QUADS);
    glffVertex3f(ndc(x0), ndc(y0), zn);
    glffVertex3f(ndc(x1), ndc(y0), zn);
    glffVertex3f(ndc(x1), ndc(y1), zn);
    glffVertex3f(ndc(x0), ndc(y1), zn);
    glffEnd();
}

// The pixel at (x, y) as read by the context itself, past the layer.
std::vector<unsigned char> context_pixel(int x, int y) {
    std::vector<unsigned char> p(4);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return {p[0], p[1], p[2]};
}

const float kRed[3] = {1, 0, 0}, kGreen[3] = {0, 1, 0}, kBlue[3] = {0, 0, 1};
const std::vector<unsigned char> kRedPixel{255, 0, 0}, kGreenPixel{0, 255, 0}, kBluePixel{0, 0, 255},
    kWhitePixel{255, 255, 255};

}  // namespace

// In a page the canvas is shown after control returns to the browser, and the
// show clears right after each swap: the clear must wait for the next frame,
// and then clear with the colour it was given.
TEST(FixedFunctionLayer, APresentedFrameStaysUntilTheNextFrameDrawsOrReads) {
    egl_context c(true);
    ASSERT_TRUE(c.ok());
    glff_reset();
    glff_canvas_frame(kSize, kSize);
    glffClearColor(0, 0, 1, 1);
    glffClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window_quad(0, 0, kSize, kSize, 0.5, kGreen);
    glff_present();

    glffClearColor(1, 0, 0, 1);
    glffClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(context_pixel(kSize / 2, kSize / 2), kGreenPixel) << "the swapped frame is gone before the browser shows it";

    glffClearColor(1, 1, 1, 1);  // for a later clear; the held one keeps red
    window_quad(0, 0, 4, 4, 0.5, kBlue);
    glFinish();
    EXPECT_EQ(context_pixel(kSize / 2, kSize / 2), kRedPixel);
    EXPECT_EQ(context_pixel(1, 1), kBluePixel);
    GLfloat clear_colour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
    EXPECT_EQ(clear_colour[1], 1.0f) << "the colour set after the held clear is the context's again";
    // Clears within a frame are not held: the depth clear lets a far quad through.
    glffEnable(GL_DEPTH_TEST);
    window_quad(0, 0, kSize, kSize, 0.2, kGreen);
    glffClear(GL_DEPTH_BUFFER_BIT);
    window_quad(0, 0, kSize, kSize, 0.8, kBlue);
    EXPECT_EQ(context_pixel(kSize / 2, kSize / 2), kBluePixel);

    // Reading the frame after a present and a clear sees the clear, in the colour of its call.
    glff_present();
    glffClear(GL_COLOR_BUFFER_BIT);
    glffClearColor(0, 0, 0, 1);
    std::vector<unsigned char> read(4);
    glffReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(std::vector<unsigned char>(read.begin(), read.begin() + 3), kWhitePixel);
    EXPECT_EQ(glffGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A canvas's depth buffer has 24 bits; the show's pictures are made with 16.
// Surfaces closer than a 16-bit step fail a GL_LESS test as on the desktop,
// and a whole step still wins.
TEST(FixedFunctionLayer, CanvasFramesTestDepthIn16BitSteps) {
    const double step = 1.0 / 65535.0;
    struct row {
        bool canvas;
        double nearer;  // the second quad's depth, the first's is 1000.3 steps
        const std::vector<unsigned char>& seen;
    };
    const row rows[] = {
        {false, 1000.1 * step, kGreenPixel},  // 24 bits tell them apart
        {true, 1000.1 * step, kRedPixel},     // the same 16-bit step
        {true, 999.1 * step, kGreenPixel},    // a step nearer
    };
    for (const row& r : rows) {
        egl_context c(true, 24);
        ASSERT_TRUE(c.ok());
        GLint depth_bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
        ASSERT_GE(depth_bits, 24);
        glff_reset();
        if (r.canvas) glff_canvas_frame(kSize, kSize);
        else glffViewport(0, 0, kSize, kSize);
        glffClearColor(0, 0, 0, 1);
        glffClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glffEnable(GL_DEPTH_TEST);
        glffDepthFunc(GL_LESS);
        window_quad(0, 0, kSize, kSize, 1000.3 * step, kRed);
        window_quad(0, 0, kSize, kSize, r.nearer, kGreen);
        glFinish();
        EXPECT_EQ(context_pixel(kSize / 2, kSize / 2), r.seen) << "canvas " << r.canvas << ", nearer " << r.nearer / step;
    }
}
