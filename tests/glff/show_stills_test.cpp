// The whole show through the fixed-function layer: show_capture_glff (ES 3
// context) against show_capture (compatibility context) at a moment inside
// every effect's window, same seed and size.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

const std::string kDesktop = SHOW_BINARY_DIR "/show_capture";
const std::string kLayer = SHOW_BINARY_DIR "/show_capture_glff";
const std::string kData = SHOW_BINARY_DIR "/data";

// A time inside each of the eleven effects' windows, and where that window
// begins (the capture starts there: an effect's own clock starts with it).
struct moment {
    double window_start;
    double t;
};
const moment kStills[] = {{0.1, 8.0},   {14.2, 17.0}, {22.0, 26.0}, {29.0, 32.0}, {36.0, 39.5}, {41.5, 45.0},
                          {48.5, 52.0}, {54.5, 58.0}, {63.0, 69.0}, {75.0, 78.0}, {81.0, 84.5}};

bool read_rgb(const std::string& path, std::vector<unsigned char>& rgb, int& w, int& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    rgb.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) != 0;
}

double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    if (sum == 0.0) return INFINITY;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

// One still at m.t, the show started where its window begins.
std::string still(const std::string& program, const moment& m, const std::string& dir) {
    const double t = m.t;
    char args[160];
    std::snprintf(args, sizeof args, " --quiet --seed 7 --start %.3f --at %.3f --png ", m.window_start, t);
    std::string log;
    const int rc = test_support::run_command(program + " --data " + kData + args + dir, log);
    EXPECT_EQ(rc, 0) << program << "\n" << log;
    char name[32];
    std::snprintf(name, sizeof name, "/at_%07.3f.png", t);
    return dir + name;
}

TEST(FixedFunctionLayerShow, EveryEffectWindowMatchesTheDesktopFrame) {
    test_support::temp_dir dir;
    for (const moment& m : kStills) {
        const double t = m.t;
        std::vector<unsigned char> desktop, layer;
        int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
        ASSERT_TRUE(read_rgb(still(kDesktop, m, dir.path() + "/desktop"), desktop, w0, h0)) << t;
        ASSERT_TRUE(read_rgb(still(kLayer, m, dir.path() + "/layer"), layer, w1, h1)) << t;
        ASSERT_EQ(w0, w1);
        ASSERT_EQ(h0, h1);
        const double db = psnr(desktop, layer);
        size_t lit = 0;
        for (size_t i = 0; i + 2 < desktop.size(); i += 3) lit += (desktop[i] | desktop[i + 1] | desktop[i + 2]) > 8;
        const double lit_share = static_cast<double>(lit) * 3.0 / static_cast<double>(desktop.size());
        std::printf("show at %5.1f s: PSNR %.2f dB (%.1f %% of the pixels lit)\n", t, db, 100.0 * lit_share);
        // Every chosen moment shows something: a black frame would match anything black.
        EXPECT_GT(lit_share, 0.002) << "at " << t << " s";
        EXPECT_GE(db, 30.0) << "at " << t << " s";
    }
}

}  // namespace
