// The image readers: PNG colour types and depths, damaged PNGs, the 8-bit
// BMP reader on valid and out-of-range headers, the row flip and the
// extension dispatch through the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "ogl/image.h"
#include "platform/data_files.h"
#include "support/resident_memory.h"
#include "support/temp_dir.h"

namespace {

using bytes = std::vector<unsigned char>;

int load_png_string(ogl_image* image, const std::string& file) {
    return load_png_bytes(image, reinterpret_cast<const unsigned char*>(file.data()), file.size());
}
int load_bmp_string(ogl_image* image, const std::string& file) {
    return load_bmp_bytes(image, reinterpret_cast<const unsigned char*>(file.data()), file.size());
}

// The length comes from width × height × bytes per pixel. A null pixel pointer gives an empty
// vector, so a refused load compares equal to an expected {}.
bytes pixels_of(const ogl_image& image) {
    const size_t n = static_cast<size_t>(image.width) * image.height * image_bytes_per_pixel(image.type);
    return image.pixels ? bytes(image.pixels, image.pixels + n) : bytes();
}

// ---- PNG ----

struct png_case {
    const char* name;
    int colour_type;
    int depth;
    bytes rows;           // as written, 2 x 2 pixels
    // The expected return of load_png_bytes: 1 read, 0 refused.
    int result;
    int type;
    bytes pixels;         // expected, top row first
};

// RGB comes back as RGBA with alpha 255 (12 bytes in, 16 out). Refused rows are sized for 2 × 2:
// 16-bit RGB is 2 × 2 × 6 = 24 bytes, 16-bit grey 8, and 4- or 2-bit rows fit one byte each.
const png_case kPngCases[] = {
    {"grey 8", test_support::PNG_GREY, 8, {10, 20, 30, 40}, 1, OGL_IMAGE_GREY, {10, 20, 30, 40}},
    {"rgb 8 gets opaque alpha", test_support::PNG_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1, OGL_IMAGE_RGBA,
     {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
    {"palette 8", test_support::PNG_PALETTE, 8, {0, 1, 2, 1}, 1, OGL_IMAGE_INDEXED, {0, 1, 2, 1}},
    {"rgba 8", test_support::PNG_RGBA, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 1, OGL_IMAGE_RGBA,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    {"grey with alpha refused", test_support::PNG_GREY_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}, 0, OGL_IMAGE_NONE, {}},
    {"rgb 16 refused", test_support::PNG_RGB, 16, bytes(24, 7), 0, OGL_IMAGE_NONE, {}},
    {"grey 16 refused", test_support::PNG_GREY, 16, bytes(8, 7), 0, OGL_IMAGE_NONE, {}},
    {"grey 4 refused", test_support::PNG_GREY, 4, {0x12, 0x34}, 0, OGL_IMAGE_NONE, {}},
    {"palette 2 refused", test_support::PNG_PALETTE, 2, {0x40, 0x80}, 0, OGL_IMAGE_NONE, {}},
};

TEST(PngReader, ColourTypesAndDepths) {
    // Three 3-byte entries, which the checks below expect back as 0x00RRGGBB: {255,0,0} is
    // 0xFF0000, {0,128,0} is 0x008000 and {1,2,3} is 0x010203.
    const bytes palette = {255, 0, 0, 0, 128, 0, 1, 2, 3};
    for (const png_case& c : kPngCases) {
        SCOPED_TRACE(c.name);
        ogl_image image;
        const std::string file = fixtures::make_png(2, 2, c.colour_type, c.depth, c.rows, palette);
        EXPECT_EQ(load_png_string(&image, file), c.result);
        EXPECT_EQ(image.type, c.type);
        EXPECT_EQ(pixels_of(image), c.pixels);
        if (c.result) {
            EXPECT_EQ(image.width, 2);
            EXPECT_EQ(image.height, 2);
            EXPECT_EQ(image.bits, 8);
        } else {
            EXPECT_EQ(image.pixels, nullptr);
            EXPECT_EQ(image.palette, nullptr);
        }
        // Only indexed pictures carry a palette. Every other type, refused loads included, must
        // leave it null.
        if (c.type == OGL_IMAGE_INDEXED) {
            ASSERT_NE(image.palette, nullptr);
            EXPECT_EQ(image.palette[0], 0xFF0000u);
            EXPECT_EQ(image.palette[1], 0x008000u);
            EXPECT_EQ(image.palette[2], 0x010203u);
        } else {
            EXPECT_EQ(image.palette, nullptr);
        }
    }
}

TEST(PngReader, RgbTwoByThreeHasOpaqueAlphaTopRowFirst) {
    bytes rows;
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 2; ++x) rows.insert(rows.end(), {static_cast<unsigned char>(10 * r + x), 0, 200});
    ogl_image image;
    ASSERT_EQ(load_png_string(&image, fixtures::make_png(2, 3, test_support::PNG_RGB, 8, rows)), 1);
    EXPECT_EQ(image.type, OGL_IMAGE_RGBA);
    const bytes px = pixels_of(image);
    ASSERT_EQ(px.size(), 24u);
    // Every fourth byte, starting at 3, is the added alpha.
    for (size_t i = 3; i < px.size(); i += 4) EXPECT_EQ(px[i], 255) << i;
    EXPECT_EQ(px[0], 0);        // top row, left pixel
    // Byte 20 is the red of pixel 5, row 2, column 1: 10 × 2 + 1 = 21, which proves the rows were
    // not flipped.
    EXPECT_EQ(px[4 * 5], 21);   // bottom row, right pixel
}

// Interlaced pictures come out whole, in every accepted colour type.
TEST(PngReader, InterlacedPicturesAreDeinterlaced) {
    // Neither side is a multiple of the 8 × 8 interlace block, so some passes cover partial
    // blocks.
    const int w = 9, h = 7;
    struct interlace_case {
        int colour_type, channels, out_channels;
    };
    const interlace_case cases[] = {{test_support::PNG_GREY, 1, 1}, {test_support::PNG_PALETTE, 1, 1},
                                    {test_support::PNG_RGB, 3, 4}, {test_support::PNG_RGBA, 4, 4}};
    bytes palette;
    // 256 entries, so every index byte in the rows is valid.
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {static_cast<unsigned char>(i), 0, 0});
    for (const interlace_case& c : cases) {
        SCOPED_TRACE(c.colour_type);
        bytes rows;
        for (int i = 0; i < w * h * c.channels; ++i) rows.push_back(static_cast<unsigned char>(i * 7 % 251));
        ogl_image image;
        ASSERT_EQ(load_png_string(&image, fixtures::make_png(w, h, c.colour_type, 8, rows, palette, true)), 1);
        const bytes px = pixels_of(image);
        ASSERT_EQ(px.size(), static_cast<size_t>(w * h * c.out_channels));
        // Only the input's channels are compared. The alpha that RGB gains in its fourth output
        // channel is left unchecked here.
        for (int p = 0; p < w * h; ++p)
            for (int k = 0; k < c.channels; ++k)
                ASSERT_EQ(px[p * c.out_channels + k], rows[p * c.channels + k]) << "pixel " << p << " channel " << k;
    }
}

// Every prefix of a valid file, and files with damaged bytes, fail cleanly:
// result 0 and nothing left allocated (the sanitizer build checks the leaks).
TEST(PngReader, DamagedOrTruncatedFilesReturnZero) {
    // A 4 × 4 RGBA picture is 4 × 4 × 4 = 64 bytes of data.
    const std::string good = fixtures::make_png(4, 4, test_support::PNG_RGBA, 8, bytes(64, 99));
    for (size_t n = 0; n < good.size(); ++n) {
        ogl_image image;
        const std::string cut = good.substr(0, n);
        const int result = load_png_string(&image, cut);
        // Only the trailing IEND chunk may be missing without harm.
        if (n < good.size() - 12) {
            EXPECT_EQ(result, 0) << "prefix of " << n << " bytes";
            EXPECT_EQ(image.pixels, nullptr);
            EXPECT_EQ(image.type, OGL_IMAGE_NONE);
        }
    }
    // A flipped byte inside each chunk after the signature (CRC or data damage).
    for (size_t at : {size_t{8}, size_t{20}, good.size() / 2, good.size() - 20}) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        ogl_image image;
        EXPECT_EQ(load_png_string(&image, bad), 0) << "damage at " << at;
        EXPECT_EQ(image.pixels, nullptr);
    }
    ogl_image image;
    // A null buffer of length zero is refused as well.
    EXPECT_EQ(load_png_bytes(&image, nullptr, 0), 0);
}

// Pictures beyond the reader's 64 MiB pixel limit are refused before the
// pixel buffer is allocated: a header promising one with no data behind it,
// and a complete file just over the limit.
TEST(PngReader, OversizedPicturesAreRefused) {
    const std::string ihdr = fixtures::be32(5000) + fixtures::be32(4000) + std::string("\x08\x06\x00\x00\x00", 5);
    const std::string file = fixtures::png_signature() + fixtures::png_chunk("IHDR", ihdr) +
                             fixtures::png_chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
                             fixtures::png_chunk("IEND", "");
    ogl_image image;
    EXPECT_EQ(load_png_string(&image, file), 0);
    EXPECT_EQ(image.pixels, nullptr);

    // 4100 × 4100 × 4 = 67,240,000 bytes against 64 MiB = 67,108,864. RGB is widened to 4 bytes
    // per pixel, so the buffer size counts 4, not 3.
    const int side = 4100;  // 4100 x 4100 x 4 bytes is just over 64 MiB
    // The input rows alone are 4100 × 4100 × 3 = 50,430,000 zero bytes.
    const std::string big = fixtures::make_png(side, side, test_support::PNG_RGB, 8, bytes(size_t{side} * side * 3, 0));
    ogl_image big_image;
    EXPECT_EQ(load_png_string(&big_image, big), 0);
    EXPECT_EQ(big_image.pixels, nullptr);
}

// The cap is a setting: lowered, pictures above it are refused by both
// readers and pictures at it still read; restored, the large ones read again.
TEST(ImageByteCap, LoweredCapRefusesLargerPicturesInBothReaders) {
    // The cap is process-wide, so each case restores the default before the next case and before
    // later tests.
    ASSERT_EQ(image_byte_cap(), kDefaultImageByteCap);
    struct cap_case {
        const char* name;
        std::string file;
        uint64_t bytes;  // of its pixel buffer
    };
    fixtures::bmp_spec spec;
    spec.width = 16;
    spec.height = 16;
    const cap_case cases[] = {
        {"png rgb 16x16", fixtures::make_png(16, 16, test_support::PNG_RGB, 8, bytes(16 * 16 * 3, 9)), 16 * 16 * 4},
        {"png grey 16x16", fixtures::make_png(16, 16, test_support::PNG_GREY, 8, bytes(16 * 16, 9)), 16 * 16},
        {"bmp 16x16", fixtures::make_bmp(spec, std::vector<uint32_t>(256), bytes(16 * 16, 3)), 16 * 16},
    };
    for (const cap_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Chooses the reader by the first byte: the BMP fixture starts with 'B', a PNG with its
        // signature's first byte.
        const bool png = c.file[0] != 'B';
        auto load = [&](ogl_image* image) {
            return png ? load_png_string(image, c.file) : load_bmp_string(image, c.file);
        };
        // One byte under the buffer size (1023 for the RGB case) refuses the picture. Exactly the
        // size reads it.
        set_image_byte_cap(c.bytes - 1);
        ogl_image refused;
        EXPECT_EQ(load(&refused), 0);
        EXPECT_EQ(refused.pixels, nullptr);
        set_image_byte_cap(c.bytes);
        ogl_image at_cap;
        EXPECT_EQ(load(&at_cap), 1);
        EXPECT_NE(at_cap.pixels, nullptr);
        set_image_byte_cap(kDefaultImageByteCap);
    }
}

// ---- BMP ----

fixtures::bmp_spec bmp(int32_t w, int32_t h, uint32_t colours = 0, int64_t offset = -1, uint16_t sig = 0x4D42) {
    fixtures::bmp_spec s;
    s.width = w;
    s.height = h;
    s.colors_used = colours;
    s.data_offset = offset;
    s.signature = sig;
    return s;
}

TEST(BmpReader, FivePixelRowsSkipPaddingAndFlip) {
    // A 5-byte row is padded to the next multiple of 4, 8 bytes, hence the three 0xEE bytes per
    // row. The bottom row {1..5} comes first in the file and last in the result.
    const fixtures::bmp_spec spec = bmp(5, 2);
    // File rows bottom first, each padded with 3 bytes.
    const bytes data = {1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE, 6, 7, 8, 9, 10, 0xEE, 0xEE, 0xEE};
    std::vector<uint32_t> palette(256);
    // A grey ramp puts 0xFFFFFF at entry 255. Entry 1 is made distinct so the order of the colour
    // bytes is checked on the way back.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    palette[1] = 0x123456;
    ogl_image image;
    ASSERT_EQ(load_bmp_string(&image, fixtures::make_bmp(spec, palette, data)), 1);
    EXPECT_EQ(image.type, OGL_IMAGE_INDEXED);
    EXPECT_EQ(image.bits, 8);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bmp_header.signature, 0x4D42);
    EXPECT_EQ(image.bmp_header.planes, 1);
    // 54 header bytes plus 256 entries × 4 = 1078.
    EXPECT_EQ(image.bmp_header.data_offset, 54u + 1024u);
    EXPECT_EQ(pixels_of(image), (bytes{6, 7, 8, 9, 10, 1, 2, 3, 4, 5}));
    ASSERT_NE(image.palette, nullptr);
    EXPECT_EQ(image.palette[1], 0x123456u);
    EXPECT_EQ(image.palette[255], 0xFFFFFFu);
}

TEST(BmpReader, ColoursUsedLimitsThePalette) {
    // With 16 entries the default offset is 54 + 64, so the 4-byte row (no padding) directly
    // follows them.
    fixtures::bmp_spec spec = bmp(4, 1, 16);
    std::vector<uint32_t> palette(16, 0xABCDEF);
    ogl_image image;
    ASSERT_EQ(load_bmp_string(&image, fixtures::make_bmp(spec, palette, {15, 0, 3, 4})), 1);
    ASSERT_NE(image.palette, nullptr);
    EXPECT_EQ(image.palette[15], 0xABCDEFu);
    // Entry 16 is read although the file had only 16, so the reader's palette must hold more than
    // 16 entries.
    EXPECT_EQ(image.palette[16], 0u);  // beyond the file's entries: left zero
    EXPECT_EQ(pixels_of(image), (bytes{15, 0, 3, 4}));

    // More than 256 colours used reads 256 entries.
    spec.colors_used = 1000;
    ogl_image wide;
    ASSERT_EQ(load_bmp_string(&wide, fixtures::make_bmp(spec, std::vector<uint32_t>(256, 0x010203), {1, 2, 3, 4})), 1);
    EXPECT_EQ(wide.palette[255], 0x010203u);
}

TEST(BmpReader, CompressedDataIsNotDecoded) {
    fixtures::bmp_spec spec = bmp(4, 2);
    spec.compression = 1;
    ogl_image image;
    ASSERT_EQ(load_bmp_string(&image, fixtures::make_bmp(spec, std::vector<uint32_t>(256), {2, 9, 0, 1})), 1);
    EXPECT_EQ(image.type, OGL_IMAGE_INDEXED);
    // 4 × 2 gives 8 zero bytes, though the file holds only 4 data bytes.
    EXPECT_EQ(pixels_of(image), bytes(8, 0));
}

// A compressed file of the largest size the cap allows reads as a zeroed
// buffer without the reader writing it: its pages stay untouched (a small
// file is not worth 64 MB of memory traffic on every read).
TEST(BmpReader, CompressedLargePictureLeavesItsPagesUntouched) {
    // 8000 × 8000 = 64,000,000 bytes against the cap of 67,108,864, while the file carries just 64
    // data bytes.
    fixtures::bmp_spec spec = bmp(8000, 8000);  // 64,000,000 bytes, under the 64 MiB cap
    spec.compression = 1;
    const std::string file = fixtures::make_bmp(spec, std::vector<uint32_t>(256), bytes(64, 7));
    const size_t before = test_support::resident_bytes();
    ogl_image image;
    ASSERT_EQ(load_bmp_string(&image, file), 1);
    const size_t after = test_support::resident_bytes();
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_GT(before, 0u) << "the resident memory cannot be read";
    // after - min(after, before) is 0 when resident memory shrank, so the unsigned difference
    // cannot wrap. Growth must stay under 16 << 20 bytes, 16 MiB.
    EXPECT_LT(after - std::min(after, before), size_t{16} << 20) << "resident before " << before << ", after " << after;
    // What was promised still holds: every byte reads as zero.
    const size_t n = size_t{8000} * 8000;
    EXPECT_EQ(image.pixels[0], 0);
    EXPECT_EQ(image.pixels[n / 2], 0);
    EXPECT_EQ(image.pixels[n - 1], 0);
}

TEST(BmpReader, OtherDepthsReadWithoutPixels) {
    fixtures::bmp_spec spec = bmp(1, 1);
    spec.bit_count = 24;
    ogl_image image;
    // One 3-byte pixel padded to 4. The call succeeds with the header read, but no pixels and type
    // NONE.
    EXPECT_EQ(load_bmp_string(&image, fixtures::make_bmp(spec, {}, {1, 2, 3, 0})), 1);
    EXPECT_EQ(image.type, OGL_IMAGE_NONE);
    EXPECT_EQ(image.bits, 24);
    EXPECT_EQ(image.pixels, nullptr);
}

struct bad_bmp_case {
    const char* name;
    fixtures::bmp_spec spec;
    size_t palette_entries;
    size_t data_bytes;
    // Applied after the file is built, so it can also cut the header itself.
    size_t cut;  // bytes removed from the end of the file
};

// Headers that point outside the file give 0 without reading outside it.
const bad_bmp_case kBadBmps[] = {
    {"wrong signature", bmp(4, 1, 0, -1, 0x4D43), 256, 4, 0},
    {"truncated header", bmp(4, 1), 0, 0, 20},
    {"palette past the end", bmp(4, 1), 100, 0, 0},
    {"colours used past the end", bmp(4, 1, 200), 100, 4, 0},
    {"last row cut short", bmp(4, 2), 256, 8, 1},
    {"height past the end", bmp(4, 3), 256, 8, 0},
    {"width past the end", bmp(9, 1), 256, 8, 0},
    {"data offset past the end", bmp(4, 1, 0, 2000), 256, 0, 0},
    {"data offset at the 32-bit limit", bmp(4, 1, 0, 0xFFFFFFFF), 256, 4, 0},
    {"negative width", bmp(-4, 1), 256, 4, 0},
    {"negative height", bmp(4, -1), 256, 4, 0},
    {"zero height", bmp(4, 0), 256, 4, 0},
    {"huge size", bmp(0x7FFFFFFF, 0x7FFFFFFF), 256, 64, 0},
    {"size product overflows 32 bits", bmp(0x10000, 0x10001), 256, 64, 0},
};

TEST(BmpReader, OutOfRangeHeadersReturnZero) {
    for (const bad_bmp_case& c : kBadBmps) {
        SCOPED_TRACE(c.name);
        std::string file = fixtures::make_bmp(c.spec, std::vector<uint32_t>(c.palette_entries, 0x111111),
                                              bytes(c.data_bytes, 5));
        file.resize(file.size() - c.cut);
        // A copy of exactly the file's size, so that the sanitizer sees any overread.
        std::vector<unsigned char> exact(file.begin(), file.end());
        ogl_image image;
        EXPECT_EQ(load_bmp_bytes(&image, exact.data(), exact.size()), 0);
        EXPECT_EQ(image.type, OGL_IMAGE_NONE);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.palette, nullptr);
    }
    ogl_image image;
    EXPECT_EQ(load_bmp_bytes(&image, nullptr, 0), 0);
    // A one-byte buffer holding only the signature's first byte.
    const unsigned char one = 'B';
    EXPECT_EQ(load_bmp_bytes(&image, &one, 1), 0);
}

TEST(BmpReader, WrongSignatureIsStillStored) {
    ogl_image image;
    // The load fails, yet the header field keeps the signature as read.
    EXPECT_EQ(load_bmp_string(&image, fixtures::make_bmp(bmp(1, 1, 0, -1, 0x5A4D), {}, {0, 0, 0, 0})), 0);
    EXPECT_EQ(image.bmp_header.signature, 0x5A4D);
}

// ---- row flip ----

TEST(FlipRows, ReversesRowsAndKeepsTheMiddle) {
    struct flip_case {
        int type, width, height;
        bytes before, after;
    };
    // An odd height keeps its middle row in place. A single row, type NONE and the unknown type 7
    // leave the bytes unchanged.
    const flip_case cases[] = {
        {OGL_IMAGE_GREY, 2, 3, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
        {OGL_IMAGE_INDEXED, 1, 4, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {OGL_IMAGE_RGBA, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 1, 2, 3, 4}},
        {OGL_IMAGE_3BYTE, 1, 2, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3}},
        {OGL_IMAGE_GREY, 3, 1, {1, 2, 3}, {1, 2, 3}},
        {OGL_IMAGE_NONE, 2, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {7, 2, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const flip_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.width << "x" << c.height);
        ogl_image image;
        image.type = c.type;
        image.width = c.width;
        image.height = c.height;
        image.pixels = static_cast<unsigned char*>(std::malloc(c.before.size()));
        std::copy(c.before.begin(), c.before.end(), image.pixels);
        flip_rows(&image);
        EXPECT_EQ(bytes(image.pixels, image.pixels + c.before.size()), c.after);
    }
}

// ---- dispatch by extension through the data folder ----

class ImageFiles : public ::testing::Test {
protected:
    // Points the data folder at the temporary directory's "data" subfolder. TearDown restores the
    // saved path so later tests see the original.
    void SetUp() override {
        saved_ = platform::data_dir();
        platform::set_data_dir(dir_.path() + "/data");
        png_ = fixtures::make_png(1, 1, test_support::PNG_RGB, 8, {1, 2, 3});
        bmp_ = fixtures::make_bmp(bmp(1, 1), std::vector<uint32_t>(256), {7, 0, 0, 0});
    }
    void TearDown() override { platform::set_data_dir(saved_); }
    void put(const std::string& name, const std::string& contents) { dir_.write("data/" + name, contents); }

    test_support::temp_dir dir_;
    std::string saved_;
    std::string png_, bmp_;
};

TEST_F(ImageFiles, ExtensionDispatch) {
    put("Pic.png", png_);
    put("a.b.bmp", bmp_);
    put("noext", png_);
    put("trail.", png_);
    put("shot.jpg", png_);
    put("bmpfile.png", bmp_);  // content does not decide: the PNG reader refuses it
    put("pngfile.BMP", png_);
    put("sub/Deep.PNG", png_);
    struct dispatch_case {
        const char* name;
        int result;
        int type;
    };
    // Names match without regard to case, with either separator. The reader is chosen by the text
    // after the last dot, so "a.b.bmp" is a BMP, while names with no extension, a trailing dot or
    // ".jpg" fail. A ".." component is refused even though it leads back to the same folder.
    const dispatch_case cases[] = {
        {"DATA\\PIC.PNG", 1, OGL_IMAGE_RGBA},  {"data/pic.png", 1, OGL_IMAGE_RGBA},
        {"data\\a.b.bmp", 1, OGL_IMAGE_INDEXED}, {"data\\A.B.BMP", 1, OGL_IMAGE_INDEXED},
        {"data\\noext", 0, OGL_IMAGE_NONE},   {"data\\trail.", 0, OGL_IMAGE_NONE},
        {"data\\shot.jpg", 0, OGL_IMAGE_NONE}, {"data\\bmpfile.png", 0, OGL_IMAGE_NONE},
        {"data\\pngfile.BMP", 0, OGL_IMAGE_NONE}, {"data\\sub\\deep.png", 1, OGL_IMAGE_RGBA},
        {"data\\..\\data\\pic.png", 0, OGL_IMAGE_NONE}, {"data\\missing.bmp", 0, OGL_IMAGE_NONE},
    };
    for (const dispatch_case& c : cases) {
        SCOPED_TRACE(c.name);
        ogl_image image;
        EXPECT_EQ(load_image(&image, c.name), c.result);
        EXPECT_EQ(image.type, c.type);
    }
    ogl_image image;
    // A null name returns 0.
    EXPECT_EQ(load_image(&image, nullptr), 0);
}

TEST_F(ImageFiles, MissingPngPrintsFileNotFound) {
    ogl_image image;
    testing::internal::CaptureStdout();
    const int result = load_image(&image, "data\\nothere.png");
    // Flushed so that anything still buffered reaches the capture before it is read back.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "file not found\n");
    EXPECT_EQ(result, 0);
}

}  // namespace
