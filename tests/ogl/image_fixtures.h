// Small picture files written by the tests: PNGs of every kind, hand-made
// PNG chunks, and 8-bit BMPs with every header field under the test's control.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/png_writer.h"

namespace fixtures {

// The PNG writer (support/png_writer.h): the same files on every platform.
using test_support::be32;
using test_support::make_png;
using test_support::png_chunk;
using test_support::png_signature;

// A PNG file with `chunks` (whole chunks, as png_chunk makes them) put in
// front of its first IDAT chunk; unchanged when it has none.
std::string insert_before_first_idat(const std::string& png, const std::string& chunks);

// A named test file.
struct named_bytes {
    std::string name;
    std::string bytes;
};

// PNGs of every kind a decoder meets, as the PNG back ends must agree on
// them: each colour type at 8 bits, interlaced, with a tRNS chunk, the depths
// and types the show refuses, each whole and cut in half, and a few that are
// no picture at all. Names are file-name safe.
std::vector<named_bytes> png_kinds();
// n bytes of a varied ramp: picture rows that every filter treats differently.
std::vector<unsigned char> ramp(size_t n);
// The first of them with a wrong CRC on its picture data (the data intact):
// libpng refuses it; stb_image checks no CRC, so our stb back end must.
named_bytes png_with_bad_data_crc();

// Header fields of a hand-made BMP; defaults describe a valid 8-bit file.
struct bmp_spec {
    uint16_t signature = 0x4D42;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bit_count = 8;
    uint32_t compression = 0;
    uint32_t colors_used = 0;
    int64_t data_offset = -1;  // as stored; -1: right after the palette (the data always follows it)
};

// Header, palette entries (0x00RRGGBB, stored as blue, green, red, 0) and
// the pixel bytes exactly as given (the caller adds the padding).
std::string make_bmp(const bmp_spec& spec, const std::vector<uint32_t>& palette, const std::vector<unsigned char>& data);

}  // namespace fixtures
