// The browser's PNG decoder (stb_image, built here under another name) gives
// what the desktop's (libpng) gives for the same bytes: the same pictures
// decoded, the same ones refused, so textures transfer or are refused alike.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "ogl/image.h"
#include "support/temp_dir.h"

int decode_png_bytes_stb(ogl_image* image, const unsigned char* data, size_t size);

namespace {

void expect_same_decoding(const std::string& bytes, const std::string& what) {
    ogl_image desktop, web;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const int a = load_png_bytes(&desktop, data, bytes.size());
    int b = decode_png_bytes_stb(&web, data, bytes.size());
    if (!b) {  // load_png_bytes clears a refused picture; compare like with like
        web.type = OGL_IMAGE_NONE;
        web.width = web.height = web.bits = 0;
    }
    ASSERT_EQ(a, b) << what;
    EXPECT_EQ(desktop.type, web.type) << what;
    EXPECT_EQ(desktop.width, web.width) << what;
    EXPECT_EQ(desktop.height, web.height) << what;
    if (!a) return;
    EXPECT_EQ(desktop.bits, web.bits) << what;
    const size_t n = static_cast<size_t>(desktop.width) * desktop.height * image_bytes_per_pixel(desktop.type);
    ASSERT_TRUE(desktop.pixels && web.pixels) << what;
    EXPECT_EQ(0, std::memcmp(desktop.pixels, web.pixels, n)) << what;
    ASSERT_EQ(desktop.palette == nullptr, web.palette == nullptr) << what;
    if (desktop.palette) {
        EXPECT_EQ(0, std::memcmp(desktop.palette, web.palette, 256 * sizeof(uint32_t))) << what;
    }
}

TEST(PngDecoders, TheBrowsersDecoderAgreesWithTheDesktopsOnEveryKindOfFile) {
    for (const fixtures::named_bytes& file : fixtures::png_kinds()) expect_same_decoding(file.bytes, file.name);
}

TEST(PngDecoders, TheBrowsersDecoderAgreesOnEveryPictureOfTheDataPack) {
    const std::string dir = SHOW_BINARY_DIR "/data";
    DIR* d = opendir(dir.c_str());
    if (!d) GTEST_SKIP() << "no data pack in " << dir;
    int pictures = 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".png") != 0) continue;
        expect_same_decoding(test_support::read_file(dir + "/" + name), name);
        ++pictures;
    }
    closedir(d);
    EXPECT_GE(pictures, 16);
}

}  // namespace
