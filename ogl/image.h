// Pictures decoded for upload: the PNG reader and the 8-bit BMP reader, both
// working on bytes in memory, plus the data-file wrappers.
#pragma once
#include <cstddef>
#include <cstdint>

// Header fields of a BMP file as stored (file offset in brackets).
struct ogl_bmp_header {
    uint16_t signature = 0;         // [0] 0x4D42, "BM"
    uint32_t file_size = 0;         // [2]
    uint16_t reserved1 = 0;         // [6]
    uint16_t reserved2 = 0;         // [8]
    uint32_t data_offset = 0;       // [10] pixel data
    uint32_t info_size = 0;         // [14]
    int32_t width = 0;              // [18]
    int32_t height = 0;             // [22]
    uint16_t planes = 0;            // [26]
    uint16_t bit_count = 0;         // [28]
    uint32_t compression = 0;       // [30]
    uint32_t image_size = 0;        // [34]
    int32_t x_resolution = 0;       // [38]
    int32_t y_resolution = 0;       // [42]
    uint32_t colors_used = 0;       // [46]
    uint32_t colors_important = 0;  // [50]
};

// Pixel layouts of ogl_image::type.
enum {
    OGL_IMAGE_NONE = 0,     // nothing loaded
    OGL_IMAGE_RGBA = 1,     // 4 bytes: red, green, blue, alpha (the only uploadable layout)
    OGL_IMAGE_4BYTE = 2,    // reserved
    OGL_IMAGE_3BYTE = 3,    // reserved
    OGL_IMAGE_INDEXED = 4,  // 1 byte: palette index
    OGL_IMAGE_GREY = 5,     // 1 byte: grey
};

// Working record of one load. Rows are stored top row first.
struct ogl_image {
    ogl_bmp_header bmp_header;        // filled by the BMP reader only
    uint32_t* palette = nullptr;      // 256 entries 0x00RRGGBB, or null
    // height rows of width pixels, or null; from std::malloc or std::calloc,
    // released with std::free
    unsigned char* pixels = nullptr;
    int height = 0;
    int width = 0;
    int bits = 0;  // bits per pixel as read
    int type = OGL_IMAGE_NONE;

    ogl_image() = default;
    ~ogl_image();
    ogl_image(const ogl_image&) = delete;
    ogl_image& operator=(const ogl_image&) = delete;
};

// Largest pixel buffer the readers allocate, in bytes; headers asking for
// more are refused before any allocation. The default (64 MiB, a 4096 x 4096
// RGBA picture) is what the show runs with; the fuzz targets set it low so
// that small files declaring huge pictures stay cheap to read.
constexpr uint64_t kDefaultImageByteCap = 64ull * 1024 * 1024;
void set_image_byte_cap(uint64_t bytes);
uint64_t image_byte_cap();

// Bytes per pixel of a type (1..5), 0 for any other.
int image_bytes_per_pixel(int type);

// Reads a data file by its extension (text after the last "."): "bmp" or
// "png" in any case. 1 = read, 0 = not read (no or unknown extension too).
int load_image(ogl_image* image, const char* path);
int load_png(ogl_image* image, const char* path);
int load_bmp(ogl_image* image, const char* path);

// The readers proper, on a file's bytes. They never read outside
// [data, data + size); on 0 the image holds no pixels or palette.
int load_png_bytes(ogl_image* image, const unsigned char* data, size_t size);
int load_bmp_bytes(ogl_image* image, const unsigned char* data, size_t size);

// Reverses the order of the rows in place (types 1..5; others untouched).
void flip_rows(ogl_image* image);
