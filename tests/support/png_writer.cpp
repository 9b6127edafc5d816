// A PNG writer over zlib that gives libpng's bytes for the files the tests
// make: no filter, compression level 1, the deflate window narrowed to the
// data and the zlib header's window field lowered as libpng does, and the
// compressed data split into IDAT chunks of libpng's 8 KiB buffer.
#include "support/png_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace test_support {

namespace {

int channels_of(int colour_type) {
    switch (colour_type) {
        case PNG_RGB: return 3;
        case PNG_GREY_ALPHA: return 2;
        case PNG_RGBA: return 4;
        default: return 1;
    }
}

size_t row_bytes(size_t width, int bits_per_pixel) { return (width * bits_per_pixel + 7) / 8; }

// Adam7: where each pass starts and how far it steps, across and down.
const int kPassX[7] = {0, 4, 0, 2, 0, 1, 0}, kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
const int kPassY[7] = {0, 0, 4, 0, 2, 0, 1}, kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};

int pass_extent(int size, int start, int step) { return size > start ? (size - start + step - 1) / step : 0; }

// The rows of each pass of an interlaced picture, packed as a picture of the pass's size.
void append_interlaced(std::string& out, const std::vector<unsigned char>& image, int width, int height, int bits) {
    const size_t stride = row_bytes(width, bits);
    for (int pass = 0; pass < 7; ++pass) {
        const int cols = pass_extent(width, kPassX[pass], kPassDx[pass]);
        if (cols == 0) continue;
        for (int y = kPassY[pass]; y < height; y += kPassDy[pass]) {
            const unsigned char* src = &image[y * stride];
            // The last pass takes whole rows: libpng writes them as given, unused low bits too.
            std::string row = kPassDx[pass] == 1 ? std::string(reinterpret_cast<const char*>(src), stride)
                                                 : std::string(row_bytes(cols, bits), '\0');
            for (int i = 0; i < cols && kPassDx[pass] > 1; ++i) {
                const size_t x = kPassX[pass] + static_cast<size_t>(i) * kPassDx[pass];
                if (bits >= 8) {
                    row.replace(i * bits / 8, bits / 8, reinterpret_cast<const char*>(src + x * bits / 8), bits / 8);
                } else {  // samples packed from the high bit
                    const size_t at = x * bits, to = static_cast<size_t>(i) * bits;
                    const int sample = (src[at / 8] >> (8 - bits - at % 8)) & ((1 << bits) - 1);
                    row[to / 8] = static_cast<char>(row[to / 8] | sample << (8 - bits - to % 8));
                }
            }
            out += '\0';  // filter type: none
            out += row;
        }
    }
}

// libpng's narrowing of the zlib header's window size (CINFO) to the data.
void lower_window_field(std::string& zdata, size_t data_size) {
    if (data_size > 16384 || zdata.size() < 2) return;
    unsigned cmf = static_cast<unsigned char>(zdata[0]);
    if ((cmf & 0x0f) != 8 || (cmf & 0xf0) > 0x70) return;
    unsigned cinfo = cmf >> 4, half_window = 1u << (cinfo + 7);
    if (data_size > half_window) return;
    do {
        half_window >>= 1;
        --cinfo;
    } while (cinfo > 0 && data_size <= half_window);
    cmf = (cmf & 0x0f) | (cinfo << 4);
    unsigned flg = static_cast<unsigned char>(zdata[1]) & 0xe0;
    flg += 0x1f - ((cmf << 8) + flg) % 0x1f;
    zdata[0] = static_cast<char>(cmf);
    zdata[1] = static_cast<char>(flg);
}

std::string deflate_as_libpng(const std::string& data, size_t data_size) {
    int window_bits = 15;
    if (data_size <= 16384) {  // zlib needs 262 bytes of window beyond the data
        for (unsigned half = 1u << (window_bits - 1); data_size + 262 <= half; half >>= 1) --window_bits;
    }
    if (window_bits == 8) window_bits = 9;  // zlib refuses 8
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("PNG fixture: deflateInit2 failed");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) throw std::runtime_error("PNG fixture: deflate failed");
    lower_window_field(out, data_size);
    return out;
}

}  // namespace

std::string be32(uint32_t v) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string png_signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

std::string png_chunk(const char type[4], const std::string& data) {
    std::string body = std::string(type, 4) + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
}

std::string make_png(int width, int height, int colour_type, int bit_depth, const std::vector<unsigned char>& rows,
                     const std::vector<unsigned char>& palette, bool interlaced) {
    const int bits = channels_of(colour_type) * bit_depth;
    const size_t stride = row_bytes(width, bits);
    std::vector<unsigned char> image(rows);
    image.resize(stride * height);

    std::string filtered;
    if (interlaced) {
        append_interlaced(filtered, image, width, height, bits);
    } else {
        for (int y = 0; y < height; ++y) {
            filtered += '\0';
            filtered.append(reinterpret_cast<const char*>(&image[y * stride]), stride);
        }
    }
    // What libpng takes for the data's size when choosing the window (past
    // 32767 rows or row bytes it keeps the whole window).
    const size_t data_size = stride < 32768 && height < 32768 ? filtered.size() : 0xffffffffu;
    const std::string zdata = deflate_as_libpng(filtered, data_size);

    const char header[5] = {static_cast<char>(bit_depth), static_cast<char>(colour_type), 0, 0,
                            static_cast<char>(interlaced ? 1 : 0)};
    std::string out = png_signature() +
                      png_chunk("IHDR", be32(width) + be32(height) + std::string(header, sizeof header));
    if (colour_type == PNG_PALETTE)
        out += png_chunk("PLTE", std::string(palette.begin(), palette.begin() + palette.size() / 3 * 3));
    const size_t kBuffer = 8192;  // libpng's compression buffer: one IDAT each time it fills
    for (size_t at = 0; at < zdata.size(); at += kBuffer) out += png_chunk("IDAT", zdata.substr(at, kBuffer));
    return out + png_chunk("IEND", std::string());
}

}  // namespace test_support
