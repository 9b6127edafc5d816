// Writes the image readers' seed corpora: small valid PNGs of every colour
// type (and the depths and layouts the reader refuses), and 8-bit BMPs with
// row padding and palette variants, one folder per reader. Given a data-pack
// folder, its PNGs small enough for the fuzz targets' picture cap join the
// PNG seeds: a real encoder's output, with every row filter and several IDATs.
#include <dirent.h>
#include <png.h>
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image_fixtures.h"

namespace {

bool write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool read_file(const std::string& path, std::string* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// A gradient of the size libpng expects for these rows.
std::vector<unsigned char> ramp(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 37 + 11);
    return v;
}

void append_bytes(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
void no_flush(png_structp) {}

// An Adam7-interlaced RGB picture: the reader asks for no interlace handling.
std::string interlaced_rgb(int width, int height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<unsigned char> rows = ramp(static_cast<size_t>(width) * 3 * height);
    for (int p = 0; p < passes; ++p)
        for (int r = 0; r < height; ++r) png_write_row(png, rows.data() + static_cast<size_t>(r) * width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool write_png_seeds(const std::string& dir) {
    struct {
        const char* name;
        int width, height, colour, depth, channels;
    } cases[] = {
        {"grey_3x2.png", 3, 2, PNG_COLOR_TYPE_GRAY, 8, 1},
        {"rgb_2x3.png", 2, 3, PNG_COLOR_TYPE_RGB, 8, 3},
        {"palette_5x3.png", 5, 3, PNG_COLOR_TYPE_PALETTE, 8, 1},
        {"rgba_4x4.png", 4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4},
        {"grey_alpha_2x2.png", 2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2},
        {"rgb16_2x2.png", 2, 2, PNG_COLOR_TYPE_RGB, 16, 6},
        {"palette4_7x2.png", 7, 2, PNG_COLOR_TYPE_PALETTE, 4, 1},
        {"grey1_9x1.png", 9, 1, PNG_COLOR_TYPE_GRAY, 1, 1},
    };
    for (const auto& c : cases) {
        const size_t row_bytes = (static_cast<size_t>(c.width) * c.channels * c.depth + 7) / 8;
        std::string png = fixtures::make_png(c.width, c.height, c.colour, c.depth, ramp(row_bytes * c.height),
                                             c.colour == PNG_COLOR_TYPE_PALETTE ? ramp(3 << c.depth) : std::vector<unsigned char>{});
        if (!write_file(dir + "/" + c.name, png)) return false;
    }
    // Hand-made chunks: a header alone, and a palette picture with no palette chunk.
    const std::string ihdr = fixtures::be32(2) + fixtures::be32(2) + std::string("\x08\x03\x00\x00\x00", 5);
    if (!write_file(dir + "/header_only.png", fixtures::png_signature() + fixtures::png_chunk("IHDR", ihdr) +
                                                  fixtures::png_chunk("IEND", std::string())))
        return false;
    // A small file declaring a picture far beyond any cap, with a little data.
    const std::string huge = fixtures::be32(5000) + fixtures::be32(4000) + std::string("\x08\x06\x00\x00\x00", 5);
    if (!write_file(dir + "/huge_header.png",
                    fixtures::png_signature() + fixtures::png_chunk("IHDR", huge) +
                        fixtures::png_chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
                        fixtures::png_chunk("IEND", std::string())))
        return false;
    // A zero-length IDAT before the data (stb_image once passed it to memcpy as a null pointer).
    const std::string grey = fixtures::make_png(3, 2, PNG_COLOR_TYPE_GRAY, 8, ramp(6));
    if (!write_file(dir + "/empty_idat_first.png",
                    fixtures::insert_before_first_idat(grey, fixtures::png_chunk("IDAT", std::string()))))
        return false;
    // An IDAT declaring 2 GiB in a small file (stb_image once allocated that much before reading it).
    std::string overlong = grey;
    overlong.replace(overlong.find("IDAT") - 4, 4, fixtures::be32(0x7fffff00));
    if (!write_file(dir + "/idat_longer_than_file.png", overlong)) return false;
    return write_file(dir + "/interlaced_rgb_5x5.png", interlaced_rgb(5, 5));
}

// The data pack's PNGs whose picture, as RGBA, fits in cap bytes.
bool copy_data_pack_pngs(const std::string& data_dir, const std::string& dir, uint64_t cap) {
    DIR* d = opendir(data_dir.c_str());
    if (!d) {
        std::fprintf(stderr, "cannot read the folder %s\n", data_dir.c_str());
        return false;
    }
    bool ok = true;
    int copied = 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".png") != 0) continue;
        std::string bytes;
        if (!read_file(data_dir + "/" + name, &bytes)) {
            std::fprintf(stderr, "cannot read %s/%s\n", data_dir.c_str(), name.c_str());
            ok = false;
            continue;
        }
        if (bytes.size() < 24) continue;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const uint64_t width = static_cast<uint64_t>(p[16]) << 24 | p[17] << 16 | p[18] << 8 | p[19];
        const uint64_t height = static_cast<uint64_t>(p[20]) << 24 | p[21] << 16 | p[22] << 8 | p[23];
        if (width * height * 4 > cap) continue;
        if (!write_file(dir + "/data_" + name, bytes)) ok = false;
        ++copied;
    }
    closedir(d);
    std::printf("%d data-pack PNGs copied from %s\n", copied, data_dir.c_str());
    return ok;
}

bool write_bmp_seeds(const std::string& dir) {
    std::vector<uint32_t> palette16, palette256;
    for (uint32_t i = 0; i < 16; ++i) palette16.push_back(i * 0x0F0F0F);
    for (uint32_t i = 0; i < 256; ++i) palette256.push_back(i * 0x010203);
    struct {
        const char* name;
        fixtures::bmp_spec spec;
        const std::vector<uint32_t>* palette;
    } cases[] = {
        // Widths 1 to 5 give every row padding, 3 to 0 bytes.
        {"w1_h2.bmp", {0x4D42, 1, 2, 8, 0, 16, -1}, &palette16},
        {"w2_h2.bmp", {0x4D42, 2, 2, 8, 0, 16, -1}, &palette16},
        {"w3_h3.bmp", {0x4D42, 3, 3, 8, 0, 16, -1}, &palette16},
        {"w4_h1.bmp", {0x4D42, 4, 1, 8, 0, 16, -1}, &palette16},
        {"w5_h3.bmp", {0x4D42, 5, 3, 8, 0, 16, -1}, &palette16},
        {"full_palette.bmp", {0x4D42, 6, 2, 8, 0, 0, -1}, &palette256},     // colours used 0: 256 entries
        {"oversized_count.bmp", {0x4D42, 3, 2, 8, 0, 300, -1}, &palette256}, // more than 256 claimed
        {"gap_before_pixels.bmp", {0x4D42, 4, 2, 8, 0, 16, 200}, &palette16},
        {"compressed.bmp", {0x4D42, 4, 2, 8, 1, 16, -1}, &palette16},
        {"compressed_large.bmp", {0x4D42, 4000, 4000, 8, 1, 16, -1}, &palette16},  // rows never read
        {"bits24.bmp", {0x4D42, 2, 2, 24, 0, 0, 54}, nullptr},
        {"top_down.bmp", {0x4D42, 4, -2, 8, 0, 16, -1}, &palette16},
    };
    for (const auto& c : cases) {
        const int rows = c.spec.height < 0 ? -c.spec.height : c.spec.height;
        const size_t stride = c.spec.bit_count == 8 ? (static_cast<size_t>(c.spec.width) + 3) / 4 * 4
                                                    : (static_cast<size_t>(c.spec.width) * 3 + 3) / 4 * 4;
        const size_t data_rows = c.spec.compression ? 1 : rows;
        std::vector<unsigned char> data = ramp(stride * data_rows + (c.spec.data_offset > 54 ? 200 : 0));
        static const std::vector<uint32_t> none;
        if (!write_file(dir + "/" + c.name, fixtures::make_bmp(c.spec, c.palette ? *c.palette : none, data)))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s PNG_CORPUS_DIR BMP_CORPUS_DIR [DATA_PACK_DIR]\n", argv[0]);
        return 2;
    }
    if (!write_png_seeds(argv[1]) || !write_bmp_seeds(argv[2])) return 1;
    // The image fuzz targets' cap (set_image_byte_cap in their LLVMFuzzerInitialize).
    return argc == 4 && !copy_data_pack_pngs(argv[3], argv[1], 64 * 1024) ? 1 : 0;
}
