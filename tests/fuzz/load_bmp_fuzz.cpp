// libFuzzer target: arbitrary bytes through the 8-bit BMP reader's byte entry,
// and the row flip that runs before every upload on what it produced.
#include <cstddef>
#include <cstdint>

#include "ogl/image.h"

// Pictures up to 64 KiB: above that a read only allocates and touches more
// memory along the same code paths, and a small file declaring a huge picture
// would otherwise cost up to 64 MiB per run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_image_byte_cap(64 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ogl_image image;
    if (load_bmp_bytes(&image, data, size)) {
        if (image.type == OGL_IMAGE_INDEXED) {
            // Every pixel and palette entry the read claims must be there. The
            // rows of compressed data are never filled (only allocated, up to
            // the reader's cap), so only the first and last pixel are touched.
            const size_t bytes = static_cast<size_t>(image.width) * image.height;
            volatile unsigned char sink = image.pixels[0] ^ image.pixels[bytes - 1];
            if (image.bmp_header.compression == 0)
                for (size_t i = 0; i < bytes; ++i) sink = sink ^ image.pixels[i];
            for (int i = 0; i < 256; ++i) sink = sink ^ static_cast<unsigned char>(image.palette[i]);
        } else if (image.pixels) {
            __builtin_trap();  // only 8-bit files are decoded
        }
        flip_rows(&image);
    } else if (image.pixels || image.palette || image.type != OGL_IMAGE_NONE) {
        __builtin_trap();  // a failed read leaves nothing behind
    }
    return 0;
}
