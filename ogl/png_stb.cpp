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
#include "ogl/png_chunks.h"
#include "ogl/png_decode.h"

namespace {


// The PLTE chunk's entries as 0x00RRGGBB; count 0 when there is none.
int read_palette(const unsigned char* data, size_t size, uint32_t* palette) {
    size_t pos = 8;
    while (pos + 12 <= size) {
        const uint32_t length = png_be32(data + pos);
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

// What stb_image needs done to a file first, found by walking its chunks up to
// IEND as stb_image does:
// - refuse: a chunk runs past the end of the file, or the file ends before
//   IEND. stb_image fails on such a file anyway, but first allocates for an
//   IDAT as many bytes as its length field declares (up to 2 GiB). Refused
//   too: a critical chunk with a wrong CRC, which libpng refuses and
//   stb_image does not check.
// - cut [begin, end): zero-length IDATs come before the first IDAT with data.
//   stb_image passes their data to memcpy as a null pointer (its buffer is not
//   allocated yet): undefined behaviour even with a length of 0. They carry
//   nothing and are cut out of a copy of the file when IDATs with data follow
//   them directly; anything else after them is refused, as libpng refuses it
//   ("not enough image data").
enum class chunk_plan { keep, cut, refuse };

chunk_plan plan_chunks(const unsigned char* data, size_t size, size_t* begin, size_t* end) {
    size_t pos = 8;
    bool in_empty_run = false, seen_data = false, cut = false;
    while (size - pos >= 8) {
        const uint64_t length = png_be32(data + pos);
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) break;  // stb_image reads nothing after it
        if (length + 12 > size - pos) return chunk_plan::refuse;
        if (!png_chunk_crc_acceptable(data + pos, static_cast<uint32_t>(length))) return chunk_plan::refuse;
        const bool idat = std::memcmp(data + pos + 4, "IDAT", 4) == 0;
        if (in_empty_run && !idat) return chunk_plan::refuse;
        if (idat && length == 0 && !seen_data && !in_empty_run) {
            in_empty_run = true;
            *begin = pos;
        } else if (idat && length > 0) {
            if (in_empty_run) {
                *end = pos;
                in_empty_run = false;
                cut = true;
            }
            seen_data = true;
        }
        pos += 12 + length;
    }
    if (size - pos < 8 || in_empty_run) return chunk_plan::refuse;
    return cut ? chunk_plan::cut : chunk_plan::keep;
}

}  // namespace

int decode_png_bytes(ogl_image* image, const unsigned char* data, size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size < 33 || size > 0x7fffffff || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return 0;
    const uint32_t width = png_be32(data + 16);
    const uint32_t height = png_be32(data + 20);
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

    size_t cut_begin = 0, cut_end = 0;
    const chunk_plan plan = plan_chunks(data, size, &cut_begin, &cut_end);
    if (plan == chunk_plan::refuse) return 0;
    const unsigned char* input = data;
    size_t input_size = size;
    unsigned char* trimmed = nullptr;
    if (plan == chunk_plan::cut) {
        input_size = size - (cut_end - cut_begin);
        trimmed = static_cast<unsigned char*>(std::malloc(input_size));
        if (!trimmed) return 0;
        std::memcpy(trimmed, data, cut_begin);
        std::memcpy(trimmed + cut_begin, data + cut_end, size - cut_end);
        input = trimmed;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(input, static_cast<int>(input_size), &w, &h, &channels, out_channels);
    std::free(trimmed);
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
