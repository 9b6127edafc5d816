// The PNG decoder on stb_image (the browser's back end of ogl/png_decode.h).
// stb_image expands palettes and ignores the colour type, so the header and
// the palette are read here first and the result is put in the same layout
// as the libpng back end gives.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <new>

#include "ogl/image.h"
#include "ogl/png_decode.h"

namespace {

uint32_t be32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The PLTE chunk's entries as 0x00RRGGBB; count 0 when there is none.
int read_palette(const unsigned char* data, size_t size, uint32_t* palette) {
    size_t pos = 8;
    while (pos + 12 <= size) {
        const uint32_t length = be32(data + pos);
        if (length > size - pos - 12) return 0;
        if (std::memcmp(data + pos + 4, "PLTE", 4) == 0) {
            const int count = static_cast<int>(length / 3 > 256 ? 256 : length / 3);
            for (int i = 0; i < count; ++i) {
                const unsigned char* e = data + pos + 8 + 3 * i;
                palette[i] = static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
            }
            return count;
        }
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0) return 0;  // PLTE comes before the data
        pos += 12 + length;
    }
    return 0;
}

}  // namespace

int decode_png_bytes(ogl_image* image, const unsigned char* data, size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size < 33 || size > 0x7fffffff || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return 0;
    const uint32_t width = be32(data + 16);
    const uint32_t height = be32(data + 20);
    const int depth = data[24];
    const int colour = data[25];
    if (depth != 8 || width == 0 || height == 0) return 0;
    int out_channels = 0;  // what stb_image is asked for
    int bytes_per_pixel = 1;
    switch (colour) {
    case 3: image->type = OGL_IMAGE_INDEXED; out_channels = 3; break;
    case 0: image->type = OGL_IMAGE_GREY; out_channels = 1; break;
    case 2: image->type = OGL_IMAGE_RGBA; out_channels = 3; bytes_per_pixel = 4; break;
    case 6: image->type = OGL_IMAGE_RGBA; out_channels = 4; bytes_per_pixel = 4; break;
    default: return 0;  // grey with alpha
    }
    const uint64_t pixels_size = static_cast<uint64_t>(width) * height * bytes_per_pixel;
    if (pixels_size > image_byte_cap()) return 0;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->bits = 8;

    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, out_channels);
    if (!decoded) return 0;
    if (static_cast<uint32_t>(w) != width || static_cast<uint32_t>(h) != height) {
        stbi_image_free(decoded);
        return 0;
    }
    image->pixels = static_cast<unsigned char*>(std::malloc(pixels_size));
    if (colour == 3) image->palette = new (std::nothrow) uint32_t[256]();
    if (!image->pixels || (colour == 3 && !image->palette)) {
        stbi_image_free(decoded);
        return 0;
    }
    const size_t count = static_cast<size_t>(width) * height;
    if (colour == 3) {
        // Back from colours to indices: the first entry of each colour, as the file's own index would show it.
        const int entries = read_palette(data, size, image->palette);
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* c = decoded + 3 * i;
            const uint32_t rgb = static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
            int index = 0;
            while (index < entries && image->palette[index] != rgb) ++index;
            image->pixels[i] = static_cast<unsigned char>(index < entries ? index : 0);
        }
    } else if (colour == 2) {
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(image->pixels + 4 * i, decoded + 3 * i, 3);
            image->pixels[4 * i + 3] = 255;
        }
    } else {
        std::memcpy(image->pixels, decoded, pixels_size);
    }
    stbi_image_free(decoded);
    return 1;
}
