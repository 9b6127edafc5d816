// The browser's PNG decoder (stb_image, built here under another name) gives
// what the desktop's (libpng; WIC in the Windows build) gives for the same
// bytes: the same pictures decoded, the same ones refused, so textures
// transfer or are refused alike.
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
    const fixtures::named_bytes bad_crc = fixtures::png_with_bad_data_crc();
    expect_same_decoding(bad_crc.bytes, bad_crc.name);
}

// stb_image takes a zero-length IDAT before any image data to a null-pointer
// memcpy, and allocates what an IDAT's length declares before reading it;
// wherever such chunks stand, the file decodes or is refused as with libpng.
TEST(PngDecoders, EmptyAndOverlongImageDataChunksDecodeOrAreRefusedAlike) {
    const std::string empty = fixtures::png_chunk("IDAT", std::string());
    const std::string text = fixtures::png_chunk("tEXt", std::string("Comment\0x", 9));
    std::vector<unsigned char> palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {static_cast<unsigned char>(i), 7, static_cast<unsigned char>(255 - i)});
    const std::string rgb = fixtures::make_png(13, 9, 2, 8, fixtures::ramp(13 * 3 * 9));
    const std::string indexed = fixtures::make_png(6, 5, 3, 8, fixtures::ramp(6 * 5), palette);
    const size_t after_header = 8 + 25;  // signature and IHDR
    const std::string with_empty = fixtures::insert_before_first_idat(rgb, empty);
    std::string overlong = rgb;
    overlong.replace(rgb.find("IDAT") - 4, 4, fixtures::be32(0x7fffff00));
    struct {
        const char* name;
        std::string file;
        bool decodes;
    } cases[] = {
        {"one before the data", with_empty, true},
        {"three before the data of a palette picture", fixtures::insert_before_first_idat(indexed, empty + empty + empty), true},
        {"one after the data", rgb.substr(0, rgb.size() - 12) + empty + rgb.substr(rgb.size() - 12), true},
        {"one, a text chunk, then the data", fixtures::insert_before_first_idat(rgb, empty + text), false},
        {"one before the palette", indexed.substr(0, after_header) + empty + indexed.substr(after_header), false},
        {"one and no data", rgb.substr(0, after_header) + empty + fixtures::png_chunk("IEND", std::string()), false},
        {"one, then the file ends", with_empty.substr(0, after_header + empty.size()), false},
        {"an IDAT declaring 2 GiB", overlong, false},
        {"no IEND", rgb.substr(0, rgb.size() - 12), false},
    };
    for (const auto& c : cases) {
        ogl_image desktop;
        EXPECT_EQ(c.decodes, load_png_bytes(&desktop, reinterpret_cast<const unsigned char*>(c.file.data()), c.file.size()) == 1)
            << c.name;
        expect_same_decoding(c.file, c.name);
    }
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
