// PNG files written by the tests without libpng (which MinGW does not have),
// over zlib alone, so the same fixtures serve every platform's build.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// PNG colour types, as the IHDR chunk stores them.
enum png_colour_type { PNG_GREY = 0, PNG_RGB = 2, PNG_PALETTE = 3, PNG_GREY_ALPHA = 4, PNG_RGBA = 6 };

// A PNG of the given colour type and depth, the same bytes libpng writes for
// it with no filter and compression level 1. rows are packed (bytes per row =
// width * channels * depth / 8, rounded up; short data is padded with zeros);
// palette: RGB triples, written for colour type 3 only.
std::string make_png(int width, int height, int colour_type, int bit_depth, const std::vector<unsigned char>& rows,
                     const std::vector<unsigned char>& palette = {}, bool interlaced = false);

// One PNG chunk with its length and CRC.
std::string png_chunk(const char type[4], const std::string& data);
// The 8-byte PNG signature.
std::string png_signature();
std::string be32(uint32_t v);

}  // namespace test_support
