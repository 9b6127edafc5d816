// Image loading: extension dispatch, the PNG reader (its decoder is a back end
// of its own, ogl/png_decode.h) and the 8-bit BMP reader, both on bytes in
// memory, and the row flip before upload.
#include "ogl/image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "ogl/png_decode.h"
#include "platform/data_files.h"
#include "scene/bytes_le.h"

namespace {

uint64_t g_image_byte_cap = kDefaultImageByteCap;

// Drops everything a failed load may have left behind.
void clear_image(ogl_image* image) {
    delete[] image->palette;
    std::free(image->pixels);
    image->palette = nullptr;
    image->pixels = nullptr;
    image->width = 0;
    image->height = 0;
    image->bits = 0;
    image->type = OGL_IMAGE_NONE;
}

// ---- BMP ----

using bytes_le::u16;
using bytes_le::u32;

constexpr size_t kBmpHeaderSize = 54;  // file header (14) + info header (40)

// Palette and pixel rows of an 8-bit BMP; 0 when they do not lie inside the file.
int decode_bmp8(ogl_image* image, const unsigned char* data, size_t size) {
    const ogl_bmp_header& h = image->bmp_header;
    if (h.width <= 0 || h.height <= 0) return 0;
    const uint64_t width = static_cast<uint64_t>(h.width);
    const uint64_t height = static_cast<uint64_t>(h.height);
    if (width * height > g_image_byte_cap) return 0;

    uint64_t entries = h.colors_used == 0 ? 256 : h.colors_used;
    if (entries > 256) entries = 256;
    if (kBmpHeaderSize + 4 * entries > size) return 0;

    const uint64_t stride = (width + 3) & ~uint64_t{3};
    // Uncompressed rows must all lie in the file (the last one without its padding).
    if (h.compression == 0 && static_cast<uint64_t>(h.data_offset) + stride * (height - 1) + width > size)
        return 0;

    image->type = OGL_IMAGE_INDEXED;
    image->palette = new (std::nothrow) uint32_t[256]();
    // Zeroed by calloc: a large buffer comes straight from fresh pages, which
    // the system zeroes only when they are first touched, so a compressed
    // file (whose rows are never written) costs no more than its header.
    image->pixels = static_cast<unsigned char*>(std::calloc(width * height, 1));
    if (!image->palette || !image->pixels) return 0;
    for (uint64_t i = 0; i < entries; ++i) {
        const unsigned char* e = data + kBmpHeaderSize + 4 * i;  // blue, green, red, reserved
        image->palette[i] = static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[0];
    }
    // Compressed data is not decoded: the pixels stay zero.
    if (h.compression == 0) {
        for (uint64_t i = 0; i < height; ++i)  // bottom row first in the file
            std::memcpy(image->pixels + (height - 1 - i) * width, data + h.data_offset + i * stride, width);
    }
    return 1;
}

// Extension of a path: the text after its last ".", or null when there is none.
const char* extension_of(const char* path) {
    const char* dot = std::strrchr(path, '.');
    if (!dot || dot[1] == '\0') return nullptr;
    return dot + 1;
}

}  // namespace

ogl_image::~ogl_image() {
    delete[] palette;
    std::free(pixels);
}

void set_image_byte_cap(uint64_t bytes) { g_image_byte_cap = bytes; }
uint64_t image_byte_cap() { return g_image_byte_cap; }

int image_bytes_per_pixel(int type) {
    switch (type) {
    case OGL_IMAGE_RGBA:
    case OGL_IMAGE_4BYTE:
        return 4;
    case OGL_IMAGE_3BYTE:
        return 3;
    case OGL_IMAGE_INDEXED:
    case OGL_IMAGE_GREY:
        return 1;
    default:
        return 0;
    }
}

int load_png_bytes(ogl_image* image, const unsigned char* data, size_t size) {
    const int ok = data ? decode_png_bytes(image, data, size) : 0;
    if (!ok) clear_image(image);
    return ok;
}

int load_bmp_bytes(ogl_image* image, const unsigned char* data, size_t size) {
    if (!data || size < 2) return 0;
    ogl_bmp_header& h = image->bmp_header;
    h.signature = u16(data);
    if (h.signature != 0x4D42) return 0;
    if (size < kBmpHeaderSize) return 0;
    h.file_size = u32(data + 2);
    h.reserved1 = u16(data + 6);
    h.reserved2 = u16(data + 8);
    h.data_offset = u32(data + 10);
    h.info_size = u32(data + 14);
    h.width = static_cast<int32_t>(u32(data + 18));
    h.height = static_cast<int32_t>(u32(data + 22));
    h.planes = u16(data + 26);
    h.bit_count = u16(data + 28);
    h.compression = u32(data + 30);
    h.image_size = u32(data + 34);
    h.x_resolution = static_cast<int32_t>(u32(data + 38));
    h.y_resolution = static_cast<int32_t>(u32(data + 42));
    h.colors_used = u32(data + 46);
    h.colors_important = u32(data + 50);
    image->width = h.width;
    image->height = h.height;
    image->bits = h.bit_count;
    if (h.bit_count != 8) return 1;  // read, but nothing decoded (type 0)
    if (!decode_bmp8(image, data, size)) {
        clear_image(image);
        return 0;
    }
    return 1;
}

namespace {

// Reads a data file and hands its bytes to a reader; missing_message (or
// nothing) is printed when the file cannot be read.
int load_data_file(ogl_image* image, const char* path, int (*reader)(ogl_image*, const unsigned char*, size_t),
                   const char* missing_message) {
    std::string bytes;
    if (!path || !platform::read_data_file(path, bytes)) {
        if (missing_message) printf("%s", missing_message);
        return 0;
    }
    return reader(image, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

int load_png(ogl_image* image, const char* path) {
    return load_data_file(image, path, load_png_bytes, "file not found\n");
}

int load_bmp(ogl_image* image, const char* path) { return load_data_file(image, path, load_bmp_bytes, nullptr); }

int load_image(ogl_image* image, const char* path) {
    if (!path) return 0;
    const char* ext = extension_of(path);
    if (!ext) return 0;
    if (strcasecmp(ext, "bmp") == 0) return load_bmp(image, path);
    if (strcasecmp(ext, "png") == 0) return load_png(image, path);
    return 0;
}

void flip_rows(ogl_image* image) {
    const int bpp = image_bytes_per_pixel(image->type);
    if (bpp == 0 || !image->pixels || image->width <= 0 || image->height <= 0) return;
    const size_t row = static_cast<size_t>(image->width) * bpp;
    unsigned char* top = image->pixels;
    unsigned char* bottom = image->pixels + (static_cast<size_t>(image->height) - 1) * row;
    for (int r = 0; r < image->height / 2; ++r, top += row, bottom -= row)
        std::swap_ranges(top, top + row, bottom);
}
