// The PNG decoder on libpng (the desktop's back end of ogl/png_decode.h).
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <new>

#include "ogl/image.h"
#include "ogl/png_decode.h"

namespace {

// The bytes libpng reads from; the read callback stops at the end.
struct png_source {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t n) {
    png_source* src = static_cast<png_source*>(png_get_io_ptr(png));
    if (n > src->size - src->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

// State of one PNG load that must survive a longjmp out of libpng: it lives
// in the caller's frame, never in the frame that holds the recovery point.
struct png_load {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end_info = nullptr;
    png_bytep* rows = nullptr;
    png_source source{nullptr, 0, 0};
};

// The decoding proper. An error raised inside libpng comes back here through
// the recovery point and ends the load with 0; the caller releases everything.
int decode_png(png_load& s, ogl_image* image) {
    if (setjmp(png_jmpbuf(s.png))) return 0;

    png_set_read_fn(s.png, &s.source, read_from_memory);
    png_read_info(s.png, s.info);
    const png_uint_32 width = png_get_image_width(s.png, s.info);
    const png_uint_32 height = png_get_image_height(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);
    const int colour = png_get_color_type(s.png, s.info);
    if (depth != 8) return 0;
    // Interlaced files are read whole by png_read_image; libpng wants to know
    // before the row layout is settled.
    png_set_interlace_handling(s.png);

    int bytes_per_pixel = 1;
    switch (colour) {
    case PNG_COLOR_TYPE_PALETTE:
        image->type = OGL_IMAGE_INDEXED;
        break;
    case PNG_COLOR_TYPE_GRAY:
        image->type = OGL_IMAGE_GREY;
        break;
    case PNG_COLOR_TYPE_RGB:
        image->type = OGL_IMAGE_RGBA;
        bytes_per_pixel = 4;
        png_set_filler(s.png, 255, PNG_FILLER_AFTER);
        png_read_update_info(s.png, s.info);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        image->type = OGL_IMAGE_RGBA;
        bytes_per_pixel = 4;
        png_read_update_info(s.png, s.info);
        break;
    default:  // grey with alpha
        return 0;
    }
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->bits = 8;

    const uint64_t row_bytes = static_cast<uint64_t>(width) * bytes_per_pixel;
    if (row_bytes * height > image_byte_cap()) return 0;
    // The row pointers below assume exactly this layout.
    if (png_get_rowbytes(s.png, s.info) != row_bytes) return 0;

    if (colour == PNG_COLOR_TYPE_PALETTE) {
        image->palette = new (std::nothrow) uint32_t[256]();
        if (!image->palette) return 0;
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(s.png, s.info, &entries, &count) & PNG_INFO_PLTE) {
            if (count > 256) count = 256;
            for (int i = 0; i < count; ++i)
                image->palette[i] = static_cast<uint32_t>(entries[i].red) << 16 |
                                    static_cast<uint32_t>(entries[i].green) << 8 | entries[i].blue;
        }
    }

    image->pixels = static_cast<unsigned char*>(std::malloc(row_bytes * height));
    s.rows = new (std::nothrow) png_bytep[height];
    if (!image->pixels || !s.rows) return 0;
    for (png_uint_32 r = 0; r < height; ++r) s.rows[r] = image->pixels + r * row_bytes;
    png_read_image(s.png, s.rows);
    png_read_end(s.png, s.end_info);
    return 1;
}

}  // namespace

int decode_png_bytes(ogl_image* image, const unsigned char* data, size_t size) {
    png_load s;
    s.source = png_source{data, size, 0};
    // Checked against the version of the libpng we were compiled with.
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png) {
        printf("png read structure cannot be created\n");
        return 0;
    }
    s.info = png_create_info_struct(s.png);
    if (!s.info) {
        printf("png info structure cannot be created\n");
        png_destroy_read_struct(&s.png, nullptr, nullptr);
        return 0;
    }
    s.end_info = png_create_info_struct(s.png);
    if (!s.end_info) {
        png_destroy_read_struct(&s.png, &s.info, nullptr);
        return 0;
    }
    const int ok = decode_png(s, image);
    png_destroy_read_struct(&s.png, &s.info, &s.end_info);
    delete[] s.rows;
    return ok;
}
